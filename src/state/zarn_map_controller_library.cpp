// The library: loading, creating, opening, renaming and the trash.
#include "l10n/app_localizations.h"
#include "models/ids.h"
#include "services/store/storage_service.h"
#include "state/zarn_map_controller.h"

#include <QPointer>
#include <memory>

namespace {

// The fixed position given to the root node of every new map.
constexpr double kNewRootX = 1900;
constexpr double kNewRootY = 1400;

QSet<QString> idsOf(const QList<ZarnMap>& maps) {
    QSet<QString> ids;
    for (const ZarnMap& map : maps)
        ids.insert(map.id());
    return ids;
}

} // namespace

// Marks the controller as loading and starts both store reads together. whenAll waits for both
// before anything is applied, so views never see a library without its preferences.
QFuture<void> ZarnMapController::loadMaps() {
    m_isLoading = true;
    notify(true);

    StorageService& storage = *m_services.storage;
    // The store answers in the order asked; everything is applied at once when both have answered.
    const QFuture<LibraryLoadResult> libraryRead = storage.loadAllMaps();
    const QFuture<Preferences> preferencesRead = storage.loadPreferences();
    QList<QFuture<void>> all = {QFuture<void>(libraryRead), QFuture<void>(preferencesRead)};
    return QtFuture::whenAll(all.begin(), all.end())
        .then(this, [this, libraryRead, preferencesRead](const QList<QFuture<void>>&) {
            LibraryLoadResult library = libraryRead.result();
            // Only on the first read are maps created in memory during loading added to the stored
            // ones. If an id exists in both, the stored map wins. Later reloads replace the
            // library with the stored maps alone.
            if (!m_libraryRead) {
                // Maps made while the first load was running are kept beside the stored ones.
                const QSet<QString> storedIds = idsOf(library.maps);
                for (const ZarnMap& map : std::as_const(m_library)) {
                    if (!storedIds.contains(map.id()))
                        library.maps.append(map);
                }
            }
            m_library = std::move(library.maps);
            m_unreadableMaps = std::move(library.unreadableMaps);
            m_preferences = preferencesRead.result();
            m_preferencesRead = true;
            // The sort option is decoded from the freshly read preferences before sortMaps, so the
            // library is ordered by the stored choice.
            m_sortOption = map_sort::decode(m_preferences.homeSortOption);
            sortMaps();
            m_isLoading = false;
            // Captured before m_libraryRead is set, since setting it would hide that this was the
            // first read.
            const bool firstRead = !m_libraryRead;
            m_libraryRead = true;
            notify(true);
            // A save requested before the library was first read runs once here. Its future is not
            // returned to the caller of loadMaps.
            if (firstRead && m_saveWhenRead) {
                m_saveWhenRead = false;
                saveLibrary();
            }
        });
}

// Builds a map with a single root node and one timestamp for both creation and update. It is
// prepended, then resortEntry moves it to its sorted place. The map and its root are selected, and
// the returned future yields the map once the save finishes.
QFuture<ZarnMap> ZarnMapController::createNewMap() {
    const AppLocalizations& l10n = systemL10n();
    const QDateTime createdAt = now();
    const ZarnNode root(
        {.id = newZarnId(), .text = l10n.newMapRootText(), .positionX = kNewRootX, .positionY = kNewRootY});
    const ZarnMap map({.id = newZarnId(),
                       .title = l10n.newMapTitle(),
                       .createdAt = createdAt,
                       .updatedAt = createdAt,
                       .nodes = {root},
                       .rootNodeId = root.id()});
    m_library.prepend(map);
    resortEntry(0);
    m_selectedMapId = map.id();
    m_selectedNodeId = root.id();
    notify();
    return saveLibrary().then([map] { return map; });
}

void ZarnMapController::openMap(const QString& mapId) {
    m_selectedMapId = mapId;
    const std::optional<ZarnMap> open = selectedMap();
    // When no map is found for the id, the node and document selections are cleared, but the map
    // id itself stays set.
    m_selectedNodeId = open ? std::optional<QString>(open->rootNodeId()) : std::nullopt;
    m_selectedReferenceDocumentId = open && !open->referenceDocuments().isEmpty()
                                        ? std::optional<QString>(open->referenceDocuments().first().id())
                                        : std::nullopt;
    notify();
}

void ZarnMapController::renameMap(const QString& mapId, const QString& title) {
    const qsizetype index = indexOfMap(mapId);
    if (index < 0)
        return;
    // A title that is empty or only whitespace becomes the localized untitled text; for example "
    // Plan " becomes "Plan" and "   " becomes untitled.
    const QString trimmed = title.trimmed();
    replaceSelectedMap(
        m_library[index].copyWith({.title = trimmed.isEmpty() ? systemL10n().untitled() : trimmed}));
}

void ZarnMapController::renameSelectedMap(const QString& title) {
    if (const std::optional<ZarnMap> open = selectedMap())
        renameMap(open->id(), title);
}

// Moves a map to the trash rather than removing it: deletedAt and updatedAt get the same
// timestamp, its undo histories are dropped, and it is closed if open. An unknown id returns a
// finished future without saving.
QFuture<void> ZarnMapController::deleteMap(const QString& mapId) {
    const qsizetype index = indexOfMap(mapId);
    if (index < 0)
        return QtFuture::makeReadyFuture();
    const QDateTime deletedAt = now();
    m_library[index] = m_library[index].copyWith({.updatedAt = deletedAt, .deletedAt = deletedAt});
    resortEntry(index);
    forgetHistories({mapId});
    closeIfOpen({mapId});
    notify();
    return saveLibrary();
}

QFuture<void> ZarnMapController::restoreMap(const QString& mapId) {
    const qsizetype index = indexOfMap(mapId);
    if (index < 0)
        return QtFuture::makeReadyFuture();
    // Clears deletedAt and updates the timestamp. Undo histories dropped by deleteMap do not come
    // back.
    m_library[index] = m_library[index].copyWith({.updatedAt = now(), .clearDeletedAt = true});
    resortEntry(index);
    notify();
    return saveLibrary();
}

QFuture<void> ZarnMapController::permanentlyDeleteMap(const QString& mapId) {
    // removeIf returns the number removed, so zero means the id was unknown and no save is
    // started.
    const qsizetype removed = m_library.removeIf([&mapId](const ZarnMap& map) { return map.id() == mapId; });
    if (removed == 0)
        return QtFuture::makeReadyFuture();
    forgetHistories({mapId});
    closeIfOpen({mapId});
    notify();
    return saveLibrary();
}

QFuture<void> ZarnMapController::emptyTrash() {
    // The trashed ids are collected before removal, so histories and selection can still be
    // cleared once the entries are gone.
    const QSet<QString> trashedIds = idsOf(trashedMaps());
    if (trashedIds.isEmpty())
        return QtFuture::makeReadyFuture();
    m_library.removeIf([](const ZarnMap& map) { return map.isTrashed(); });
    forgetHistories(trashedIds);
    closeIfOpen(trashedIds);
    notify();
    return saveLibrary();
}
