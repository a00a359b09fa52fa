// Construction, derived state, the commit step and the saving policy.
#include "state/zarn_map_controller.h"

#include "l10n/app_localizations.h"
#include "models/iso_date.h"
#include "services/store/storage_service.h"
#include "state/change_diff.h"
#include "state/map_tree.h"

#include <algorithm>

// The autosaver's save callback calls saveLibrary. Its failure callback emits saveFailed with a
// localised message, using "?" when the reason is empty. A missing clock falls back to
// iso_date::now so that now() always has something to call.
ZarnMapController::ZarnMapController(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)),
      m_autoSaver(new AutoSaver([this] { saveLibrary(); },
                                [this](const QString& reason) {
                                    Q_EMIT saveFailed(systemL10n().librarySaveFailed(
                                        reason.isEmpty() ? QStringLiteral("?") : reason));
                                },
                                this)) {
    Q_ASSERT(m_services.storage);
    if (!m_services.clock)
        m_services.clock = &iso_date::now;
}

ZarnMapController::~ZarnMapController() {
    // Storage work still running reports to continuations bound to this object; they must be queued
    // while it lives (its end drops them), not invoked on a destroyed one.
    if (m_services.storage)
        m_services.storage->waitForPendingWork();
}

QList<ZarnMap> ZarnMapController::maps() const {
    QList<ZarnMap> result;
    for (const ZarnMap& map : m_library) {
        if (!map.isTrashed())
            result.append(map);
    }
    return result;
}

QList<ZarnMap> ZarnMapController::trashedMaps() const {
    QList<ZarnMap> result;
    for (const ZarnMap& map : m_library) {
        if (map.isTrashed())
            result.append(map);
    }
    return result;
}

// A trashed map with the selected id counts as none open, even though the id stays set.
std::optional<ZarnMap> ZarnMapController::selectedMap() const {
    if (!m_selectedMapId)
        return std::nullopt;
    for (const ZarnMap& map : m_library) {
        if (map.id() == *m_selectedMapId && !map.isTrashed())
            return map;
    }
    return std::nullopt;
}

qsizetype ZarnMapController::indexOfMap(const QString& mapId) const {
    for (qsizetype i = 0; i < m_library.size(); ++i) {
        if (m_library[i].id() == mapId)
            return i;
    }
    return -1;
}

// The undo step must record the entry before it is overwritten, which is why record comes before
// the assignment. updatedAt is stamped for every kind, quiet and dragStep included. Those two
// kinds skip resortEntry, so the entry may sit out of order until a later commit places it.
void ZarnMapController::replaceSelectedMap(const ZarnMap& map, CommitKind kind) {
    const qsizetype index = indexOfMap(map.id());
    if (index < 0)
        return;
    if (kind == CommitKind::edit)
        m_histories[map.id()].record(m_library[index]);
    const ZarnMap committed = map.copyWith({.updatedAt = now()});
    m_library[index] = committed;
    if (kind == CommitKind::edit || kind == CommitKind::restore || kind == CommitKind::stamp)
        resortEntry(index);
    // Tagging or renaming another map from the library must leave the open map's selection alone.
    if (m_selectedMapId == committed.id()) {
        ensureSelectedNodeExists(committed);
        ensureSelectedReferenceDocumentExists(committed);
    }
    // quiet leaves notifying to its caller. Only edit and restore schedule an autosave; a stamp's
    // caller writes at once.
    if (kind != CommitKind::quiet)
        notify();
    if (kind == CommitKind::edit || kind == CommitKind::restore)
        m_autoSaver->schedule();
}

void ZarnMapController::sortMaps() {
    m_library = map_sort::sorted(m_library, m_sortOption);
}

void ZarnMapController::resortEntry(qsizetype index) {
    map_sort::reposition(m_library, index, m_sortOption);
}

// A selected node that is gone from the map falls back to the map's root.
void ZarnMapController::ensureSelectedNodeExists(const ZarnMap& committed) {
    if (!m_selectedNodeId)
        return;
    if (!committed.findNode(*m_selectedNodeId)) {
        m_selectedNodeId = committed.rootNodeId();
        return;
    }
    // An undone or redone fold may hide the selection; it moves to the fold that is shown, the
    // outermost one above it, so keys and menus never act on a node nobody sees.
    const QList<ZarnNode>& nodes = committed.nodes();
    if (std::none_of(nodes.cbegin(), nodes.cend(), [](const ZarnNode& node) { return node.isCollapsed(); }))
        return;
    const QList<QString> folds = map_tree::collapsedAncestorsOf(committed, *m_selectedNodeId);
    // Folds are listed nearest first, so last() is the outermost. For example, if C sits under a
    // folded B, which sits under a folded A, the list is [B, A] and the selection moves to A.
    if (!folds.isEmpty())
        m_selectedNodeId = folds.last();
}

// A selection that still names a document is kept. Otherwise the first document is selected, or
// none when the map has no documents.
void ZarnMapController::ensureSelectedReferenceDocumentExists(const ZarnMap& committed) {
    const QList<ReferenceDocument>& documents = committed.referenceDocuments();
    if (m_selectedReferenceDocumentId) {
        for (const ReferenceDocument& document : documents) {
            if (document.id() == *m_selectedReferenceDocumentId)
                return;
        }
    }
    m_selectedReferenceDocumentId =
        documents.isEmpty() ? std::nullopt : std::optional<QString>(documents.first().id());
}

void ZarnMapController::forgetHistories(const QSet<QString>& mapIds) {
    for (const QString& id : mapIds)
        m_histories.remove(id);
}

// Only the map and node selection are cleared; the document selection is left as it is.
void ZarnMapController::closeIfOpen(const QSet<QString>& mapIds) {
    if (m_selectedMapId && mapIds.contains(*m_selectedMapId)) {
        m_selectedMapId.reset();
        m_selectedNodeId.reset();
    }
}

// --- Notifying ----------------------------------------------------------------------------------

ZarnMapController::ViewState ZarnMapController::viewState() const {
    return {.library = m_library,
            .mapId = m_selectedMapId,
            .nodeId = m_selectedNodeId,
            .documentId = m_selectedReferenceDocumentId,
            .isLoading = m_isLoading,
            .showOutline = m_showOutline,
            .showReferenceDocuments = m_showReferenceDocuments,
            .sortOption = m_sortOption,
            .preferences = m_preferences};
}

namespace {

// The first entry with the id decides; a trashed one counts as not open.
const ZarnMap* openMapIn(const QList<ZarnMap>& library, const std::optional<QString>& mapId) {
    if (!mapId)
        return nullptr;
    for (const ZarnMap& map : library) {
        if (map.id() == *mapId)
            return map.isTrashed() ? nullptr : &map;
    }
    return nullptr;
}

} // namespace

ControllerChange ZarnMapController::describeChange(const ViewState& before, const ViewState& after,
                                                   bool everything) const {
    ControllerChange change;
    change.everything = false;
    change.previousSelectedNodeId = before.nodeId;
    change.selectedNodeId = after.nodeId;
    // The library diff fills the added, changed and removed map sets and the order flag that
    // everything below reads.
    change_diff::diffLibrary(before.library, after.library, change);
    change.settingsChanged = before.sortOption != after.sortOption || before.preferences != after.preferences;

    const bool openMapTouched =
        after.mapId && (change.mapsChanged.contains(*after.mapId) ||
                        change.mapsAdded.contains(*after.mapId) || change.mapsRemoved.contains(*after.mapId));
    const ZarnMap* open = openMapIn(after.library, after.mapId);
    // When the open map's entry did not change, the same map serves as both before and after,
    // which saves a lookup in the old list.
    const ZarnMap* wasOpen = openMapTouched ? openMapIn(before.library, before.mapId) : open;
    if (open)
        change.mapId = open->id();
    // Another map on the canvas, or none: there is nothing to compare it with.
    if (everything || before.isLoading != after.isLoading || before.mapId != after.mapId ||
        (open == nullptr) != (wasOpen == nullptr)) {
        change.everything = true;
        return change;
    }
    // When diffMap gives false, views are told to rebuild everything.
    if (open && openMapTouched && !change_diff::diffMap(*wasOpen, *open, change))
        change.everything = true;

    const bool contentChanged = !change.mapsAdded.isEmpty() || !change.mapsChanged.isEmpty() ||
                                !change.mapsRemoved.isEmpty() || change.libraryOrderChanged ||
                                change.settingsChanged;
    // A change counts as selection only when no map, order or setting changed.
    change.selectionOnly =
        !contentChanged && (before.nodeId != after.nodeId || before.documentId != after.documentId ||
                            before.showOutline != after.showOutline ||
                            before.showReferenceDocuments != after.showReferenceDocuments);
    return change;
}

// lastChange is set before the signal, so slots can read it. m_notified becomes the base that the
// next notification is compared against.
void ZarnMapController::notify(bool everything) {
    ViewState state = viewState();
    m_lastChange = describeChange(m_notified, state, everything);
    m_notified = std::move(state);
    Q_EMIT changed();
}

// --- Saving --------------------------------------------------------------------------------------

bool ZarnMapController::hasPendingAutoSave() const {
    return m_autoSaver->isPending();
}

// Before the library is read, a save is only noted in m_saveWhenRead, and a ready future is
// returned. The unreadable maps are passed along so that they are written back as they were.
QFuture<void> ZarnMapController::saveLibrary() {
    if (!m_libraryRead) {
        // Written together with what is on disk once loading has read it.
        m_saveWhenRead = true;
        return QtFuture::makeReadyFuture();
    }
    Q_EMIT savingLibrary();
    // The list is an implicitly shared snapshot: later edits do not touch what the store writes.
    return m_autoSaver->watch(m_services.storage->saveAllMaps(m_library, m_unreadableMaps));
}

// The stamp commit re-sorts and notifies but schedules no autosave, because the write follows
// directly.
QFuture<void> ZarnMapController::saveSelectedMap() {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open)
        return QtFuture::makeReadyFuture();
    replaceSelectedMap(*open, CommitKind::stamp);
    return saveLibrary();
}

// An empty library is never written by a flush, and the pending autosave is cancelled either way.
QFuture<void> ZarnMapController::flushPendingChanges() {
    m_autoSaver->cancel();
    if (m_library.isEmpty())
        return QtFuture::makeReadyFuture();
    return saveLibrary();
}

// Removes every receiver of the three signals. Pending storage work is still waited for by the
// destructor.
void ZarnMapController::dispose() {
    m_autoSaver->cancel();
    disconnect(this, &ZarnMapController::changed, nullptr, nullptr);
    disconnect(this, &ZarnMapController::savingLibrary, nullptr, nullptr);
    disconnect(this, &ZarnMapController::saveFailed, nullptr, nullptr);
}
