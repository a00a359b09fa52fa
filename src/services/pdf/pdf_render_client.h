#pragma once

#include "services/pdf/pdf_render_protocol.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QSize>
#include <QStringList>
#include <optional>

class QTimer;

// Shows attached PDFs through the helper program zarnmap-pdf-render, which runs beside the editor
// with resource limits and without the network: a document that crashes or hangs the PDF library
// costs the helper, never the editor. One document at a time, one request in flight; the helper is
// started on the first need and kept until stop(). When it crashes, does not answer in time or
// breaks the protocol, it is killed, the document in hand fails, and the next document or request
// starts a fresh one.
class PdfRenderClient : public QObject {
    Q_OBJECT

public:
    struct PageRequest {
        int page = 0;
        QSize pixels;
        bool operator==(const PageRequest&) const = default;
    };

    static constexpr int kDefaultReplyTimeoutMs = 5000;
    static constexpr const char* kProgramName = "zarnmap-pdf-render";

    explicit PdfRenderClient(QObject* parent = nullptr);
    ~PdfRenderClient() override;

    // The helper beside the application's executable, unless another path was set (tests and
    // benchmarks run from other folders).
    static QString programPath();
    static void setProgramPath(const QString& path);
    // Only what the helper needs: nothing of the user's environment reaches it.
    static QProcessEnvironment helperEnvironment();

    void setArguments(const QStringList& arguments) { m_arguments = arguments; }
    void setReplyTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    // Starts the helper now so that the first document does not wait for it.
    void warmUp();
    // Shows `bytes` from now on; `opened` or `failed` follows. Drops the earlier document's work.
    // With a first page width, the first page is drawn that wide (firstPagePixels()) without being
    // asked; asking for it at that size then waits for the same picture.
    void open(const QByteArray& bytes, int firstPageWidth = 0);
    // Forgets the document; the helper stays.
    void close();
    // The pages still wanted, most urgent first; replaces the earlier list. Each is answered by
    // `pageRendered` or `pageFailed`, unless a later list leaves it out first.
    void request(const QList<PageRequest>& pages);
    // Ends the helper (the panel closed). The document is sent again to a new one when needed.
    void stop();
    // Carries on with what stop() interrupted (the panel opened again).
    void resume();

    bool isRunning() const { return m_process != nullptr; }
    bool isOpen() const { return m_state == State::open; }
    // Nothing asked for is still to come.
    bool isIdle() const { return !m_inFlight && m_queue.isEmpty(); }
    // How many helpers were started so far; tests see restarts through it.
    int startCount() const { return m_starts; }
    // The last failed document asked for a password (the helper itself was fine).
    bool lastFailureLocked() const { return m_failureLocked; }

Q_SIGNALS:
    void opened(const QList<QSizeF>& pageSizes);
    // The document cannot be shown: unreadable, or the helper failed on it.
    void failed();
    void pageRendered(int page, const QImage& image);
    // That page could not be drawn; the rest of the document still can.
    void pageFailed(int page);

private:
    enum class State { none, opening, open, failed };
    struct InFlight {
        bool open = false;
        quint32 document = 0;
        PageRequest page;
        int firstPageWidth = 0; // of an open request
    };

    void pump();
    void startProcess();
    void send(const pdf_render::Message& message);
    void onOutput();
    void onReply(pdf_render::Message reply);
    enum class Ending { ended, retired, notStarted };
    void onProcessEnded(Ending ending);
    // The helper broke down (crash, hang, nonsense): it goes, and so does the document in hand.
    void breakDown();
    void discardProcess();
    void fail();

    QStringList m_arguments;
    int m_timeoutMs = kDefaultReplyTimeoutMs;
    QProcess* m_process = nullptr;
    QTimer* m_timer = nullptr;
    pdf_render::FrameReader m_reader{pdf_render::kMaxReplyBody};
    int m_starts = 0;

    State m_state = State::none;
    QByteArray m_bytes;
    int m_firstPageWidth = 0;
    quint32 m_document = 0;
    // The document the running helper holds.
    quint32 m_sentDocument = 0;
    bool m_retried = false;
    bool m_failureLocked = false;
    std::optional<InFlight> m_inFlight;
    QList<PageRequest> m_queue;
};
