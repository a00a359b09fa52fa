// Reference arrows between nodes and the documents attached to the open map.
#include "l10n/app_localizations.h"
#include "models/ids.h"
#include "services/file_dialogs.h"
#include "services/localized_error.h"
#include "state/zarn_map_controller.h"

#include <QFileInfo>
#include <QPointer>

#include <cmath>

// --- Reference edges -----------------------------------------------------------------------------

void ZarnMapController::addReferenceEdge(const QString& fromNodeId, const QString& toNodeId) {
    // Ignores self-links, endpoints that are missing from the map, and a second reference with the
    // same from and to. The reverse direction counts as a different reference, so A→B and B→A can
    // both exist.
    const std::optional<ZarnMap> open = selectedMap();
    if (!open || fromNodeId == toNodeId || !open->findNode(fromNodeId) || !open->findNode(toNodeId))
        return;
    for (const ZarnEdge& edge : open->edges()) {
        if (edge.isReference() && edge.fromNodeId() == fromNodeId && edge.toNodeId() == toNodeId)
            return;
    }
    QList<ZarnEdge> edges = open->edges();
    // The true flag creates a reference edge, which the duplicate check above looks for. No layout
    // is applied.
    edges.append(ZarnEdge(newZarnId(), fromNodeId, toNodeId, true));
    replaceSelectedMap(open->copyWith({.edges = edges}));
}

void ZarnMapController::deleteReferenceEdge(const QString& edgeId) {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open)
        return;
    QList<ZarnEdge> edges = open->edges();
    // Only reference edges can be removed by id. When nothing matches, the map is not committed.
    if (edges.removeIf([&](const ZarnEdge& e) { return e.isReference() && e.id() == edgeId; }) == 0)
        return;
    replaceSelectedMap(open->copyWith({.edges = edges}));
}

// Applies edit to every reference edge with this id and commits once. Returns false, with no
// commit, when no reference edge matched.
bool ZarnMapController::editReferenceEdge(const QString& edgeId,
                                          const std::function<ZarnEdge(const ZarnEdge&)>& edit) {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open)
        return false;
    QList<ZarnEdge> edges = open->edges();
    bool found = false;
    for (ZarnEdge& edge : edges) {
        if (edge.isReference() && edge.id() == edgeId) {
            edge = edit(edge);
            found = true;
        }
    }
    if (found)
        replaceSelectedMap(open->copyWith({.edges = edges}));
    return found;
}

void ZarnMapController::updateEdgeLabel(const QString& edgeId, const QString& label) {
    // A blank label is stored as an empty string, not removed.
    const QString trimmed = label.trimmed();
    editReferenceEdge(edgeId, [&](const ZarnEdge& e) { return e.copyWith({.label = trimmed}); });
}

void ZarnMapController::moveReferenceEdgeControl(const QString& edgeId, double dx, double dy) {
    // A zero or non-finite step is ignored. Steps add up: an offset of (5, -2) moved by (3, 4)
    // becomes (8, 2).
    if ((dx == 0 && dy == 0) || !std::isfinite(dx) || !std::isfinite(dy))
        return;
    editReferenceEdge(edgeId, [&](const ZarnEdge& e) {
        return e.copyWith(
            {.controlOffsetX = e.controlOffsetX() + dx, .controlOffsetY = e.controlOffsetY() + dy});
    });
}

// --- Reference documents -------------------------------------------------------------------------

QString ZarnMapController::referenceDocumentMimeType(const QString& fileName) {
    // The type is chosen from the lowercased extension. For example, "Report.PDF" gives
    // application/pdf, and any unlisted extension gives application/octet-stream.
    const QString name = fileName.toLower();
    if (name.endsWith(QLatin1String(".pdf")))
        return QStringLiteral("application/pdf");
    if (name.endsWith(QLatin1String(".docx")))
        return QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    if (name.endsWith(QLatin1String(".doc")))
        return QStringLiteral("application/msword");
    return QStringLiteral("application/octet-stream");
}

namespace {

// Carries the file read on the worker thread to the continuation that attaches it on the
// controller's thread.
struct PickedDocument {
    QString name;
    QString path;
    QByteArray bytes;
};

// Runs off the interface thread.
std::optional<PickedDocument> readPickedDocument(const std::optional<OpenedFile>& file) {
    // A missing file or an empty path yields nullopt. The size limit is checked only when the file
    // exists. The thrown LocalizedError travels through the QFuture chain to the caller, and the
    // message gives the limit in whole MiB by integer division.
    if (!file || file->path.isEmpty())
        return std::nullopt;
    const QFileInfo info(file->path);
    if (info.exists() && info.size() > ZarnMapController::kMaxReferenceDocumentBytes)
        throw LocalizedError(systemL10n().referenceDocumentTooLarge(
            info.fileName(), QString::number(ZarnMapController::kMaxReferenceDocumentBytes / (1024 * 1024))));
    return PickedDocument{file->name, file->path, readWholeFile(file->path)};
}

} // namespace

// Returns a ready empty future when no map is open or no file dialog service is present. The chain
// runs as follows: the dialog opens, the file is read off the interface thread (Launch::Async),
// and the continuation returns to this object's thread to attach it. mapId and the QPointer let
// the continuation see whether the same map and the controller still exist.
QFuture<std::optional<ReferenceDocument>> ZarnMapController::addReferenceDocument() {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open || !m_services.fileDialogs)
        return QtFuture::makeReadyFuture(std::optional<ReferenceDocument>());
    const QString mapId = open->id();
    const QStringList extensions = {QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx")};
    QPointer<ZarnMapController> self(this);
    return m_services.fileDialogs->openFile(systemL10n().dialogChooseReferenceDocument(), extensions, false)
        .then(QtFuture::Launch::Async, &readPickedDocument)
        .then(this,
              [self, mapId](const std::optional<PickedDocument>& picked) -> std::optional<ReferenceDocument> {
                  if (!picked || !self)
                      return std::nullopt;
                  return self->attachReferenceDocument(mapId, picked->name, picked->path, picked->bytes);
              });
}

std::optional<ReferenceDocument> ZarnMapController::attachReferenceDocument(const QString& mapId,
                                                                            const QString& name,
                                                                            const QString& path,
                                                                            const QByteArray& bytes) {
    // The map may have been closed or trashed while the dialog was open.
    const std::optional<ZarnMap> open = selectedMap();
    if (!open || open->id() != mapId)
        return std::nullopt;
    // When the given name is blank, the file name from the path is used. The MIME type then comes
    // from that fallback name's extension.
    QString documentName = name.trimmed();
    if (documentName.isEmpty())
        documentName = QFileInfo(path).fileName();
    const ReferenceDocument document({.id = newZarnId(),
                                      .name = documentName,
                                      .mimeType = referenceDocumentMimeType(documentName),
                                      .data = bytes.toBase64(),
                                      .addedAt = now()});
    // The new document becomes selected and the document panel is shown.
    m_selectedReferenceDocumentId = document.id();
    m_showReferenceDocuments = true;
    QList<ReferenceDocument> documents = open->referenceDocuments();
    documents.append(document);
    replaceSelectedMap(open->copyWith({.referenceDocuments = documents}));
    return document;
}

void ZarnMapController::deleteReferenceDocument(const QString& documentId) {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open)
        return;
    QList<ReferenceDocument> documents = open->referenceDocuments();
    // An unknown id causes no commit.
    if (documents.removeIf([&](const ReferenceDocument& d) { return d.id() == documentId; }) == 0)
        return;
    // The commit step moves a selection that named the removed document to the first remaining one.
    replaceSelectedMap(open->copyWith({.referenceDocuments = documents}));
}

// The id is stored without checking that a document with it exists, and a notify is always sent.
void ZarnMapController::selectReferenceDocument(const std::optional<QString>& documentId) {
    m_selectedReferenceDocumentId = documentId;
    notify();
}

void ZarnMapController::toggleReferenceDocuments() {
    m_showReferenceDocuments = !m_showReferenceDocuments;
    // Only showing the panel checks the selection. Hiding it leaves the selection as it is. With
    // no open map, the selection is cleared.
    if (m_showReferenceDocuments) {
        if (const std::optional<ZarnMap> open = selectedMap())
            ensureSelectedReferenceDocumentExists(*open);
        else
            m_selectedReferenceDocumentId.reset();
    }
    notify();
}
