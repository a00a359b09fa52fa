/*
 * Drives a PDF helper process with one request at a time. open() records the bytes under a new
 * document number. pump() starts the process when needed and sends Open whenever the helper does
 * not hold the current document, and otherwise the next queued Render, arming the single-shot
 * timer each time. Output is split into frames by m_reader and decoded, and onReply() checks that
 * each reply answers the request in flight before it signals and pumps again. A mismatch, a bad
 * frame, a timeout or a process end goes through breakDown() or onProcessEnded(), which discard
 * the process and then either fail the current document or pump again later.
 */
#include "services/pdf/pdf_render_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <algorithm>

using namespace pdf_render;

namespace {
// One path shared by every client, set through setProgramPath(); an empty path means the helper
// beside the executable.
QString& programOverride() {
    static QString path;
    return path;
}
// Must match the helper's RenderServer::kRetiredExitCode.
constexpr int kRetiredExitCode = 3;
} // namespace

PdfRenderClient::PdfRenderClient(QObject* parent) : QObject(parent) {
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    // A request not answered within m_timeoutMs counts as a broken helper.
    connect(m_timer, &QTimer::timeout, this, &PdfRenderClient::breakDown);
}

PdfRenderClient::~PdfRenderClient() {
    discardProcess();
}

QString PdfRenderClient::programPath() {
    if (!programOverride().isEmpty())
        return programOverride();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kProgramName));
}

void PdfRenderClient::setProgramPath(const QString& path) {
    programOverride() = path;
}

QProcessEnvironment PdfRenderClient::helperEnvironment() {
    QProcessEnvironment environment; // empty: nothing is inherited
    // The offscreen platform lets the helper run without a display; LC_ALL fixes its locale.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return environment;
}

void PdfRenderClient::warmUp() {
    if (!m_process)
        startProcess();
}

void PdfRenderClient::open(const QByteArray& bytes, int firstPageWidth) {
    m_bytes = bytes;
    // Negative widths become 0, which means no first page is drawn unasked.
    m_firstPageWidth = std::clamp(firstPageWidth, 0, kMaxPageSide);
    // A new number makes every reply and every queued callback for the earlier document fall
    // through the document checks.
    ++m_document;
    m_queue.clear();
    m_retried = false;
    if (bytes.isEmpty() || bytes.size() > kMaxDocumentBytes) {
        m_state = State::failed;
        m_failureLocked = false;
        m_bytes.clear();
        // Reported from the event loop, as every other outcome is.
        const quint32 document = m_document;
        // The lambda compares the number again, so an open() made before the event loop runs
        // silences this failure.
        QTimer::singleShot(0, this, [this, document] {
            if (document == m_document)
                Q_EMIT failed();
        });
        return;
    }
    m_state = State::opening;
    m_failureLocked = false;
    pump();
}

void PdfRenderClient::close() {
    // The state none keeps pump() idle and fail() silent; a reply already on its way is still
    // accepted, then dropped.
    ++m_document;
    m_state = State::none;
    m_bytes.clear();
    m_queue.clear();
}

void PdfRenderClient::request(const QList<PageRequest>& pages) {
    m_queue = pages;
    // An equal request already in flight for this document is taken out of the list, since its
    // answer is coming; the same page at another size stays queued.
    if (m_inFlight && !m_inFlight->open && m_inFlight->document == m_document)
        m_queue.removeAll(m_inFlight->page);
    pump();
}

void PdfRenderClient::stop() {
    // What was asked stays asked: resume() sends the document and the pages to a new helper.
    if (m_inFlight && !m_inFlight->open && m_inFlight->document == m_document)
        m_queue.prepend(m_inFlight->page);
    // An Open in flight is not queued again: discardProcess() resets m_sentDocument, so pump()
    // sends Open again.
    discardProcess();
    m_inFlight.reset();
    m_timer->stop();
}

void PdfRenderClient::resume() {
    pump();
}

void PdfRenderClient::pump() {
    if (m_inFlight || (m_state != State::opening && m_state != State::open))
        return;
    if (m_state == State::open && m_queue.isEmpty())
        return; // nothing to draw: a stopped helper stays stopped
    if (!m_process)
        startProcess();
    // True after a new helper starts (m_sentDocument is 0) or after open(); Render requests then
    // wait until Open is answered, because the slot in flight is taken.
    if (m_sentDocument != m_document) {
        m_inFlight = InFlight{.open = true, .document = m_document, .firstPageWidth = m_firstPageWidth};
        m_sentDocument = m_document;
        send(Open{m_document, m_bytes, m_firstPageWidth});
    } else {
        const PageRequest next = m_queue.takeFirst();
        m_inFlight = InFlight{.open = false, .document = m_document, .page = next};
        send(Render{m_document, next.page, next.pixels});
    }
    m_timer->start(m_timeoutMs);
}

void PdfRenderClient::startProcess() {
    m_process = new QProcess(this);
    m_process->setProgram(programPath());
    m_process->setArguments(m_arguments);
    m_process->setProcessEnvironment(helperEnvironment());
    m_process->setWorkingDirectory(QDir::rootPath());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    // A new helper starts with an empty frame buffer and holds no document.
    m_reader.clear();
    m_sentDocument = 0;
    ++m_starts;
    connect(m_process, &QProcess::readyReadStandardOutput, this, &PdfRenderClient::onOutput);
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        onProcessEnded(status == QProcess::NormalExit && code == kRetiredExitCode ? Ending::retired
                                                                                  : Ending::ended);
    });
    // Only a failed start is handled here; a crash reaches the finished handler above.
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onProcessEnded(Ending::notStarted);
    });
    m_process->start(QIODevice::ReadWrite);
}

void PdfRenderClient::send(const Message& message) {
    m_process->write(encode(message));
    // QProcess writes from the event loop, after whatever the window paints first: the request
    // goes out now, and the helper works while the window paints.
    m_process->waitForBytesWritten(0);
}

void PdfRenderClient::onOutput() {
    if (!m_process)
        return;
    m_reader.append(m_process->readAllStandardOutput());
    // A reply can discard the process through breakDown(); the loop then stops and the rest of the
    // bytes are dropped.
    while (m_process) {
        std::optional<QByteArray> body = m_reader.next();
        if (!body)
            break;
        std::optional<Message> reply = decode(std::move(*body));
        if (!reply) {
            breakDown();
            return;
        }
        onReply(std::move(*reply));
    }
    // A frame length of 0 or over kMaxReplyBody marks the reader broken.
    if (m_reader.broken())
        breakDown();
}

void PdfRenderClient::onReply(Message reply) {
    // Exactly one answer per request, to the request in flight.
    const bool forOpen = std::holds_alternative<Opened>(reply) || std::holds_alternative<OpenFailed>(reply);
    const Page* page = std::get_if<Page>(&reply);
    const PageFailed* pageFailure = std::get_if<PageFailed>(&reply);
    const int answeredPage = page ? page->page : pageFailure ? pageFailure->page : -1;
    const quint32 document = std::visit([](const auto& m) { return m.document; }, reply);
    // A reply of the wrong kind, document or page, an image that is not exactly the requested
    // size, or a request message coming from the helper breaks the protocol.
    if (!m_inFlight || m_inFlight->open != forOpen || m_inFlight->document != document ||
        (!forOpen && answeredPage != m_inFlight->page.page) ||
        (page && page->image.size() != m_inFlight->page.pixels) || std::holds_alternative<Open>(reply) ||
        std::holds_alternative<Render>(reply)) {
        breakDown();
        return;
    }
    const InFlight answered = *m_inFlight;
    m_inFlight.reset();
    m_timer->stop();
    // The helper goes on with the first page it was told about, for this document or an older one.
    if (const auto* sizes = std::get_if<Opened>(&reply)) {
        // pageSizes is never empty, since decoding refuses a count of 0. For a first page of 595 ×
        // 842 points and a width of 800, the scale is about 1.345 and the page in flight becomes
        // 800 × 1132 pixels.
        const QSize firstPage = firstPagePixels(sizes->pageSizes.first(), answered.firstPageWidth);
        if (!firstPage.isEmpty()) {
            m_inFlight = InFlight{.open = false, .document = answered.document, .page = {0, firstPage}};
            m_queue.removeAll(m_inFlight->page); // asked again by a helper restarted after a stop
            m_timer->start(m_timeoutMs);
        }
    }

    if (answered.document == m_document) {
        if (const auto* sizes = std::get_if<Opened>(&reply)) {
            // opened fires once per document; an Opened from a helper restarted after stop() only
            // lets the queued pages go out.
            if (m_state == State::opening) {
                m_state = State::open;
                Q_EMIT opened(sizes->pageSizes);
            }
        } else if (const auto* refused = std::get_if<OpenFailed>(&reply)) {
            // The helper does not hold a document it refused.
            m_sentDocument = 0;
            m_failureLocked = refused->locked;
            fail();
        } else if (page) {
            Q_EMIT pageRendered(page->page, page->image);
        } else {
            Q_EMIT pageFailed(answeredPage);
        }
    }
    pump();
}

void PdfRenderClient::onProcessEnded(Ending ending) {
    const std::optional<InFlight> inFlight = m_inFlight;
    discardProcess();
    m_inFlight.reset();
    m_timer->stop();
    // A helper that cannot start fails every document; trying again would only loop.
    if (ending == Ending::notStarted) {
        fail();
        return;
    }
    if (!inFlight || inFlight->document != m_document) {
        // It went away idle, or busy with a document no longer shown: the next one starts when needed.
        QTimer::singleShot(0, this, &PdfRenderClient::pump);
        return;
    }
    // A helper that spent its CPU time hands over once to a fresh one.
    if (ending == Ending::retired && inFlight->open && !m_retried) {
        m_retried = true;
        QTimer::singleShot(0, this, &PdfRenderClient::pump);
        return;
    }
    fail();
}

void PdfRenderClient::breakDown() {
    // Only a request for the shown document makes it fail; otherwise pump() runs later from the
    // event loop and starts a fresh helper if work remains.
    const bool wasBusy = m_inFlight.has_value() && m_inFlight->document == m_document;
    discardProcess();
    m_inFlight.reset();
    m_timer->stop();
    if (wasBusy)
        fail();
    else
        QTimer::singleShot(0, this, &PdfRenderClient::pump);
}

void PdfRenderClient::discardProcess() {
    if (!m_process)
        return;
    // m_process is already null during the kill, and disconnecting keeps the kill's finished
    // signal from reaching onProcessEnded().
    QProcess* process = std::exchange(m_process, nullptr);
    m_sentDocument = 0;
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(1000);
    }
    // Deleted from the event loop, so a call still inside one of its signals does not see it
    // freed.
    process->deleteLater();
}

void PdfRenderClient::fail() {
    // Failing a document that has already failed or been closed emits nothing.
    if (m_state == State::failed || m_state == State::none)
        return;
    m_state = State::failed;
    // With the bytes gone, no later helper is sent the document again; only a new open() brings
    // bytes back.
    m_queue.clear();
    m_bytes.clear();
    Q_EMIT failed();
}
