#pragma once

#include "services/pdf/pdf_render_protocol.h"

#include <QBuffer>
#include <QByteArray>
#include <memory>

class QPdfDocument;

// The helper's side of the protocol: reads requests from one file descriptor and answers on another,
// one at a time, until the editor closes the pipe.
class RenderServer {
public:
    // The exit code that asks the editor for a fresh helper: this one has spent its CPU time.
    static constexpr int kRetiredExitCode = 3;
    // CPU seconds one document may use; the editor's own timeout is much shorter.
    static constexpr int kCpuSecondsPerDocument = 30;

    RenderServer(int in, int out, bool simulateFaults);
    ~RenderServer();

    // The process's exit code: 0 when the editor closed the pipe.
    int run();

private:
    enum class Phase { open, render };
    enum class Fault { none, crash, hang, memory };

    // False when the process should end with `m_exitCode`.
    bool handle(pdf_render::Message message);
    bool open(pdf_render::Open request);
    bool render(const pdf_render::Render& request);
    bool send(const pdf_render::Message& message);
    // Writes all of it; false once the editor is gone.
    bool write(QByteArrayView bytes);
    // Test builds of the editor ask for these with a first line "%ZARNMAP-FAULT kind phase".
    void takeFault(QByteArray& bytes);
    void act(Phase phase);

    int m_in;
    int m_out;
    bool m_simulateFaults;
    int m_exitCode = 0;
    quint32 m_documentId = 0;
    QByteArray m_bytes;
    QBuffer m_buffer;
    std::unique_ptr<QPdfDocument> m_document;
    bool m_open = false;
    Fault m_fault = Fault::none;
    Phase m_faultPhase = Phase::open;
};
