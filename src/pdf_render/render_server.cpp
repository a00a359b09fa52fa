/*
 * Serves the editor one request at a time over two file descriptors. run reads bytes in 1 MiB
 * chunks, hands them to a FrameReader, decodes each complete body and dispatches it to open or
 * render, whose answers go back through send and write. open replaces the single loaded document
 * and keeps its bytes in m_bytes behind m_buffer. Any handler that returns false stops the loop,
 * and m_exitCode says why: 0 when the pipe closes, 1 on a read or write failure, 2 on a malformed
 * stream, and kRetiredExitCode when the CPU budget is spent.
 */
#include "pdf_render/render_server.h"

#include "pdf_render/sandbox.h"

#include <QPdfDocument>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace pdf_render;

RenderServer::RenderServer(int in, int out, bool simulateFaults)
    : m_in(in), m_out(out), m_simulateFaults(simulateFaults),
      // One document object for the process: the PDF library starts with the first one and stops
      // with the last, and its start (fonts found on the system) costs more than opening a document.
      m_document(std::make_unique<QPdfDocument>()) {}

RenderServer::~RenderServer() = default;

int RenderServer::run() {
    FrameReader reader;
    std::vector<char> chunk(1 << 20);
    for (;;) {
        const ssize_t count = ::read(m_in, chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR)
            continue;
        // Zero bytes means the editor closed the pipe, which is a normal end.
        if (count <= 0)
            return count == 0 ? 0 : 1;
        reader.append(QByteArrayView(chunk.data(), count));
        // One read may carry several frames or only part of one, so every complete frame is
        // handled before the next read.
        while (std::optional<QByteArray> body = reader.next()) {
            std::optional<Message> message = decode(std::move(*body));
            if (!message)
                return 2;
            if (!handle(std::move(*message)))
                return m_exitCode;
        }
        if (reader.broken())
            return 2;
    }
}

bool RenderServer::handle(Message message) {
    if (auto* request = std::get_if<Open>(&message))
        return open(std::move(*request));
    if (auto* request = std::get_if<Render>(&message))
        return render(*request);
    m_exitCode = 2; // answers are never requests
    return false;
}

bool RenderServer::open(Open request) {
    // The CPU budget is granted before anything touches the bytes. When the total is used up, the
    // process ends with the exit code that asks for a fresh helper.
    if (!sandbox::grantCpuSeconds(kCpuSecondsPerDocument)) {
        m_exitCode = kRetiredExitCode;
        return false;
    }
    // m_buffer reads from m_bytes, so the document and the buffer are closed before m_bytes is
    // replaced.
    m_document->close();
    m_open = false;
    m_buffer.close();
    m_documentId = request.document;
    m_bytes = std::move(request.bytes);
    m_fault = Fault::none;
    if (m_simulateFaults)
        takeFault(m_bytes);
    act(Phase::open);

    m_buffer.setBuffer(&m_bytes);
    m_buffer.open(QIODevice::ReadOnly);
    m_document->load(&m_buffer);
    QList<QSizeF> sizes;
    if (m_document->status() == QPdfDocument::Status::Ready) {
        const int count = m_document->pageCount();
        // Zero pages or more than kMaxPages leaves sizes empty, which is answered with OpenFailed.
        if (count > 0 && count <= kMaxPages) {
            sizes.reserve(count);
            for (int page = 0; page < count; ++page) {
                const QSizeF size = m_document->pagePointSize(page);
                // A page without a usable size is shown as a letter page, blank if it cannot be drawn.
                sizes.append(size.width() > 0 && size.height() > 0 && size.width() < 1e6 &&
                                     size.height() < 1e6
                                 ? size
                                 : QSizeF(612, 792));
            }
        }
    }
    if (sizes.isEmpty()) {
        const QPdfDocument::Error error = m_document->error();
        m_document->close();
        // The flag is set only for a wrong password or an unsupported security scheme.
        return send(OpenFailed{m_documentId, error == QPdfDocument::Error::IncorrectPassword ||
                                                 error == QPdfDocument::Error::UnsupportedSecurityScheme});
    }
    m_open = true;
    if (!send(Opened{m_documentId, sizes}))
        return false;
    const QSize firstPage = firstPagePixels(sizes.first(), request.firstPageWidth);
    // An empty first-page size skips the render; otherwise open returns whatever the render
    // returns.
    return firstPage.isEmpty() || render(Render{m_documentId, 0, firstPage});
}

bool RenderServer::render(const Render& request) {
    // A stale document id or an out-of-range page is answered with PageFailed, and the server
    // keeps running.
    if (!m_open || request.document != m_documentId || request.page >= m_document->pageCount())
        return send(PageFailed{request.document, request.page});
    act(Phase::render);
    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    QImage image = m_document->render(request.page, request.pixels, options);
    if (image.isNull() || image.size() != request.pixels)
        return send(PageFailed{request.document, request.page});
    // The library draws straight ARGB: premultiplied where it lies, then written from there.
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    // Rows with padding go through the ordinary encoded Page message. Packed rows are sent as a
    // header frame followed by the pixel memory itself.
    if (image.bytesPerLine() != qsizetype(image.width()) * 4)
        return send(Page{request.document, request.page, image});
    return write(pageFrameHead(request.document, request.page, image.size())) &&
           write(QByteArrayView(image.constBits(), image.sizeInBytes()));
}

bool RenderServer::send(const Message& message) {
    return write(encode(message));
}

bool RenderServer::write(QByteArrayView frame) {
    qsizetype written = 0;
    while (written < frame.size()) {
        // A short write is continued from where it stopped. A return of zero, or an error other
        // than EINTR, ends the server.
        const ssize_t count = ::write(m_out, frame.data() + written, size_t(frame.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            m_exitCode = 1; // the editor is gone
            return false;
        }
        written += count;
    }
    return true;
}

void RenderServer::takeFault(QByteArray& bytes) {
    static const QByteArray marker("%ZARNMAP-FAULT ");
    if (!bytes.startsWith(marker))
        return;
    const qsizetype end = bytes.indexOf('\n');
    // Example: "%ZARNMAP-FAULT hang render\n..." gives Fault::hang in Phase::render, and the line
    // is removed before the PDF is loaded. An unknown kind gives Fault::none, and any phase word
    // other than "render" means open.
    const QList<QByteArray> words = bytes.mid(marker.size(), end - marker.size()).split(' ');
    const QByteArray kind = words.value(0);
    m_fault = kind == "crash"    ? Fault::crash
              : kind == "hang"   ? Fault::hang
              : kind == "memory" ? Fault::memory
                                 : Fault::none;
    m_faultPhase = words.value(1) == "render" ? Phase::render : Phase::open;
    bytes.remove(0, end < 0 ? bytes.size() : end + 1);
}

void RenderServer::act(Phase phase) {
    if (m_fault == Fault::none || phase != m_faultPhase)
        return;
    switch (m_fault) {
    case Fault::crash:
        std::abort();
    case Fault::hang:
        // volatile keeps the loop from being optimized out, so it spins until the CPU limit or the
        // editor ends the process.
        for (volatile unsigned spin = 0;;)
            spin = spin + 1u;
    case Fault::memory: {
        // Reserves far more than the address-space limit allows, without touching it, so that
        // a missing limit costs no memory and shows as a document that opens.
        std::vector<std::unique_ptr<char[]>> blocks;
        // 96 blocks of 64 MiB make 6 GiB, three times the 2 GiB address-space limit that main
        // sets.
        for (int i = 0; i < 96; ++i) {
            blocks.emplace_back(new char[64 << 20]);
            *static_cast<volatile char*>(blocks.back().get()) = 1;
        }
        break;
    }
    case Fault::none:
        break;
    }
}
