#include "widgets/documents/document_preview_probe.h"

#include "services/pdf/pdf_render_client.h"

#include <QEventLoop>
#include <QTimer>

namespace {
// The helper answers or is given up within its own reply timeout; this only bounds a start that
// never reports at all.
constexpr int kProbeLimitMs = 4 * PdfRenderClient::kDefaultReplyTimeoutMs;
} // namespace

DocumentState documentPreviewState(const ReferenceDocument& document) {
    const DocumentState light = PreflightCheck::lightDocumentState(document);
    if (!PreflightCheck::isPdf(document) || light != DocumentState::readable)
        return light;
    QByteArray base64 = document.data();
    base64.removeIf([](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return DocumentState::damaged;

    // Opened by the render helper, as the panel shows it: a PDF never reaches the PDF library in
    // this process. A worker thread runs its own loop for the helper's answer.
    PdfRenderClient client;
    QEventLoop loop;
    DocumentState state = DocumentState::damaged;
    QObject::connect(&client, &PdfRenderClient::opened, &loop, [&](const QList<QSizeF>& pages) {
        state = pages.isEmpty() ? DocumentState::damaged : DocumentState::readable;
        loop.quit();
    });
    QObject::connect(&client, &PdfRenderClient::failed, &loop, [&] {
        state = client.lastFailureLocked() ? DocumentState::encrypted : DocumentState::damaged;
        loop.quit();
    });
    QTimer::singleShot(kProbeLimitMs, &loop, &QEventLoop::quit);
    client.open(decoded.decoded);
    loop.exec();
    client.stop();
    return state;
}
