#pragma once

#include "models/zarn_map.h"
#include "models/zarn_text_style_range.h"
#include "services/store/preferences.h"
#include "state/auto_saver.h"
#include "services/formats/interchange_service.h"
#include "state/controller_change.h"
#include "state/map_history.h"
#include "state/map_sort_option.h"
#include "state/maps_archive_import_mode.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class FileDialogs;
namespace map_edits {
struct Edit;
}
struct MapFragment;
class DocxOutlineImportService;
class ExportImportService;
class OpmlImportService;
class StorageService;
namespace text_replace {
struct Options;
}

// How the controller's commit step treats one change of a map.
enum class CommitKind {
    edit,     // an undo step; re-sorted, notified and autosaved
    restore,  // undo or redo: the history already moved; re-sorted, notified and autosaved
    dragStep, // one move of a drag: notified only (the drag's end records, sorts and saves once)
    stamp,    // a save asked for: re-sorted and notified; the caller writes at once
    quiet,    // part of a step the caller records, sorts, notifies and saves itself
};

// The one application-wide state object: the library, the selection, the settings and the saving
// policy. Screens read it after every `changed()` and call its operations; nothing else changes the
// library. Operations returning a QFuture complete after their file work; the in-memory change and
// the notification have happened when they return.
//
// The class is split by concern over several zarn_map_controller_*.cpp files.
class ZarnMapController : public QObject {
    Q_OBJECT

public:
    // What the controller is built with; kept for its lifetime.
    struct Services {
        StorageService* storage = nullptr;
        // Asked for the file of a new reference document; without it nothing can be attached.
        FileDialogs* fileDialogs = nullptr;
        // The current local time; tests pin it.
        std::function<QDateTime()> clock;
        // Map files and backup archives, OPML and Word outlines; needed by the imports and exports.
        ExportImportService* exportImport = nullptr;
        OpmlImportService* opml = nullptr;
        DocxOutlineImportService* docx = nullptr;
        // Other editors' files in and out.
        InterchangeService* interchange = nullptr;
    };

    static constexpr int kAutoSaveDelayMs = AutoSaver::kDelayMs;
    static constexpr int kMaxUndoSnapshots = MapHistory::kMaxSteps;

    explicit ZarnMapController(Services services, QObject* parent = nullptr);
    ~ZarnMapController() override;

    // --- State ---------------------------------------------------------------------------------

    // Every map, trashed ones included, in the order of `sortOption()`.
    const QList<ZarnMap>& library() const { return m_library; }
    // Maps of the library file that could not be read, kept as their original JSON text so that
    // every save writes them back.
    const QList<QByteArray>& unreadableMaps() const { return m_unreadableMaps; }
    // Maps not in the trash, in library order.
    QList<ZarnMap> maps() const;
    // Maps in the trash, in library order.
    QList<ZarnMap> trashedMaps() const;
    // The open map: nullopt when none is open or the id names a trashed or missing map.
    std::optional<ZarnMap> selectedMap() const;

    const std::optional<QString>& selectedMapId() const { return m_selectedMapId; }
    const std::optional<QString>& selectedNodeId() const { return m_selectedNodeId; }
    const std::optional<QString>& selectedReferenceDocumentId() const {
        return m_selectedReferenceDocumentId;
    }
    const QStringList& tagCatalog() const { return m_preferences.tagCatalog; }

    bool isLoading() const { return m_isLoading; }
    bool showOutline() const { return m_showOutline; }
    bool showReferenceDocuments() const { return m_showReferenceDocuments; }
    MapSortOption sortOption() const { return m_sortOption; }

    bool autoOpenNodeLinks() const { return m_preferences.autoOpenNodeLinks; }
    bool autoArrangeNodes() const { return m_preferences.autoArrangeNodes; }
    bool preventNodeOverlap() const { return m_preferences.preventNodeOverlap; }
    bool rightAngleEdges() const { return m_preferences.rightAngleEdges; }
    bool showCanvasGrid() const { return m_preferences.showCanvasGrid; }
    bool useSystemThemeInStage() const { return m_preferences.useSystemThemeInStage; }

    // Earlier values of a map, oldest first.
    QList<ZarnMap> undoHistoryOf(const QString& mapId) const { return historyOf(mapId).undoSteps(); }
    QList<ZarnMap> redoHistoryOf(const QString& mapId) const { return historyOf(mapId).redoSteps(); }

    // True while an autosave is waiting for its timer.
    bool hasPendingAutoSave() const;

    // What the last `changed()` was about; valid inside its slots and until the next one.
    const ControllerChange& lastChange() const { return m_lastChange; }

    // --- Library -------------------------------------------------------------------------------

    // Reads the library, the tag catalogue and the preferences; `isLoading` until it finishes.
    QFuture<void> loadMaps();
    // A new map with its root, opened and saved; the future gives the map.
    QFuture<ZarnMap> createNewMap();
    // Opens a map (no check that it exists) and selects its root and first document.
    void openMap(const QString& mapId);
    void renameMap(const QString& mapId, const QString& title);
    void renameSelectedMap(const QString& title);
    // Moves a map to the trash.
    QFuture<void> deleteMap(const QString& mapId);
    QFuture<void> restoreMap(const QString& mapId);
    QFuture<void> permanentlyDeleteMap(const QString& mapId);
    QFuture<void> emptyTrash();

    // --- Saving --------------------------------------------------------------------------------

    // Stamps the open map and writes the library at once.
    QFuture<void> saveSelectedMap();
    // Drops the pending autosave and writes the library at once (nothing when it is empty).
    QFuture<void> flushPendingChanges();
    // Drops a pending autosave and disconnects every listener.
    void dispose();

    // --- Settings ------------------------------------------------------------------------------

    QFuture<void> setSortOption(MapSortOption option);
    QFuture<void> setAutoOpenNodeLinks(bool value);
    QFuture<void> setAutoArrangeNodes(bool value);
    QFuture<void> setPreventNodeOverlap(bool value);
    QFuture<void> setRightAngleEdges(bool value);
    QFuture<void> setShowCanvasGrid(bool value);
    QFuture<void> setUseSystemThemeInStage(bool value);
    void toggleOutline();

    // --- Nodes and undo ------------------------------------------------------------------------
    // All of these work on the open map and do nothing when none is open. Ids that name no node
    // change nothing.

    // Notifies only when the selection changes; no check that the node exists.
    void selectNode(const std::optional<QString>& nodeId);
    // A new child of `parentId`, selected; at `position` when arrangement is off and one is given.
    std::optional<QString> addChild(const QString& parentId, std::optional<QPointF> position = std::nullopt);
    std::optional<QString> addChildToSelected();
    std::optional<QString> addChildToSelectedAt(double x, double y);
    // A new node just after `nodeId` among its siblings (on its side, right below it), selected. A
    // node without a parent (the root, a free-standing node) gets a child instead.
    std::optional<QString> addSiblingOf(const QString& nodeId);
    // A new node between the selected node and its parent; it becomes the root in place of a root.
    std::optional<QString> addParentToSelected();
    std::optional<QString> addStandaloneNode(double x, double y);
    // Nothing when `imageData` is blank.
    std::optional<QString> addStandaloneImageNode(double x, double y, const QByteArray& imageData,
                                                  const QString& imageMimeType, const QString& imageName);
    // The root is never deleted. `keepChildren` hands the children to the node's parent.
    void deleteNode(const QString& nodeId, bool keepChildren);

    // A drag: begin stores the map as it was, moves commit without undo step or autosave, and end
    // records the whole drag as one undo step and saves at once.
    void beginNodeMove(const QString& nodeId);
    // `x`, `y`: the node's requested top-left corner.
    void moveNode(const QString& nodeId, double x, double y);
    void endNodeMove(const QString& nodeId);

    // Explicit size, clamped to the resize limits.
    void resizeNode(const QString& nodeId, double width, double height);
    // Plain text: removes every styled range.
    void updateNodeText(const QString& nodeId, const QString& text);
    // Trims the text and keeps only the ranges that style something inside it.
    void updateNodeRichText(const QString& nodeId, const QString& text,
                            const QList<ZarnTextStyleRange>& styles);
    void setNodeColor(const QString& nodeId, int colorIndex);
    // Blank notes, links or pictures remove the field.
    void updateNodeNotes(const QString& nodeId, const QString& notes);
    void updateNodeLink(const QString& nodeId, const QString& link);
    void updateNodeImage(const QString& nodeId, const QByteArray& imageData, const QString& imageMimeType,
                         const QString& imageName);
    void clearNodeImage(const QString& nodeId);
    // Refused for the root, for the node itself, its current parent and its descendants.
    void linkNodeToParent(const QString& nodeId, const QString& newParentId);
    // Makes the node free-standing with its branch; refused for the root and free nodes.
    void unlinkNode(const QString& nodeId);

    // Folds or unfolds the node's branch; a node without children has nothing to fold. A selection
    // that the fold hides moves to the folded node.
    void toggleCollapsed(const QString& nodeId);
    // Unfolds every folded branch of the open map; nothing when none is folded.
    void unfoldAll();
    // Unfolds the folded branches that hide the node (one undo step when any), then selects it.
    void revealNode(const QString& nodeId);

    bool undo();
    bool redo();
    bool canUndo() const;
    bool canRedo() const;

    // The nodes outside collapsed branches (a collapsed node itself stays), in node order.
    static QList<ZarnNode> visibleNodes(const ZarnMap& map);
    // The edges whose two ends are visible, in edge order.
    static QList<ZarnEdge> visibleEdges(const ZarnMap& map);
    // Ranges clamped into `text`, without empty or unstyled ones, in their order.
    static QList<ZarnTextStyleRange> normalizedTextStyles(const QString& text,
                                                          const QList<ZarnTextStyleRange>& styles);

    static constexpr double kMinNodeWidth = 132;
    static constexpr double kMaxNodeWidth = 560;
    static constexpr double kMinNodeHeight = 64;
    static constexpr double kMaxNodeHeight = 900;

    // Adds the fragment's branches under `parentId` with new ids as one undo step, placed like new
    // children (arranged, or beside the parent in free placement), and selects the first of them.
    // Nothing for an unknown parent or an empty fragment.
    std::optional<QString> pasteFragment(const QString& parentId, const MapFragment& fragment);

    // Replaces `query` in the open map's texts and notes as one undo step and gives how many parts
    // were replaced (0 changes nothing): in one node, or in every node.
    int replaceInNode(const QString& nodeId, const QString& query, const QString& replacement,
                      const text_replace::Options& options);
    int replaceAll(const QString& query, const QString& replacement, const text_replace::Options& options);

    // --- References and documents --------------------------------------------------------------

    // Nothing for missing nodes, a node to itself, or a pair (from, to) that already has an arrow.
    void addReferenceEdge(const QString& fromNodeId, const QString& toNodeId);
    // Reference edges only: a hierarchy edge with the id stays.
    void deleteReferenceEdge(const QString& edgeId);
    void updateEdgeLabel(const QString& edgeId, const QString& label);
    // Bends the arrow further by (dx, dy) canvas units.
    void moveReferenceEdgeControl(const QString& edgeId, double dx, double dy);
    // Asks for a PDF or Word file and attaches it to the open map, selected and shown. Gives nullopt
    // when cancelled or when no map is open; fails with LocalizedError when the file cannot be read.
    QFuture<std::optional<ReferenceDocument>> addReferenceDocument();
    void deleteReferenceDocument(const QString& documentId);
    // No check that the document exists.
    void selectReferenceDocument(const std::optional<QString>& documentId);
    void toggleReferenceDocuments();
    // The MIME type given to a document from its file name.
    static QString referenceDocumentMimeType(const QString& fileName);
    // Larger files are refused: the whole library is held in memory and written on every save.
    static constexpr qint64 kMaxReferenceDocumentBytes = 100 * 1024 * 1024;

    // --- Tags, imports and exports ---------------------------------------------------------------

    // The catalogue and the tags of the maps outside the trash, without exact duplicates, in tag
    // order (case variants may both appear).
    QStringList allTags() const;
    // How many maps outside the trash carry the tag, ignoring case.
    int tagUsageCount(const QString& tag) const;
    // Gives a map (trashed ones too) its tags, normalised, and adds them to the catalogue.
    void updateMapTags(const QString& mapId, const QStringList& tags);
    QFuture<void> addGlobalTag(const QString& tag);
    // Removes the tag, ignoring case, from the catalogue and from every map.
    QFuture<void> deleteGlobalTag(const QString& tag);

    // Imports put the new map first and save the library; a cancelled dialog gives nullopt and a
    // failing service its error, both with the library untouched. All but `importMap` open the map.
    QFuture<std::optional<ZarnMap>> importMap();
    QFuture<ZarnMap> importMapFromPath(const QString& path);
    QFuture<std::optional<ZarnMap>> importOpmlOutline();
    QFuture<std::optional<ZarnMap>> importOfficialDocxOutline();
    // The number of maps in the archive the user picked, or nullopt when cancelled.
    QFuture<std::optional<int>> importAllMaps(MapsArchiveImportMode mode);
    QFuture<void> importAllMapsFromArchive(const QList<ZarnMap>& archiveMaps, MapsArchiveImportMode mode);
    // The path written, or nullopt when cancelled; the controller's state is not touched.
    QFuture<std::optional<QString>> exportMap(const ZarnMap& map);
    // A backup archive of the maps outside the trash.
    QFuture<std::optional<QString>> exportAllMaps();

    // --- Other editors' files (zarn_map_controller_interchange.cpp) ---------------------------------
    // Placed and opened as the OPML import is; the result holds the map as placed.
    QFuture<std::optional<ImportedMaps>> importFromOtherEditor();
    // Any importable file handed over by the desktop (outlines, other editors' files, backups, map
    // files); opens the (first) map it brings.
    QFuture<ImportedMaps> importFileFromPath(const QString& path);
    // Further maps of one file (other sheets), placed without opening them.
    QFuture<void> addImportedMaps(const QList<ZarnMap>& maps);
    QFuture<std::optional<QString>> exportMapAs(const ZarnMap& map, InterchangeService::ExportFormat format);

Q_SIGNALS:
    // Something changed; emitted synchronously, once per operation.
    void changed();
    // The library was just handed to the store to be written (for a saving indicator).
    void savingLibrary();
    // A library write failed; `message` is localised and meant for a transient notice. The maps
    // stay in memory and the next change or flush writes them again.
    void saveFailed(const QString& message);

private:
    friend struct ZarnMapControllerTestAccess;

    // The commit step every edit ends in: records an undo snapshot, stamps `updatedAt`, puts the
    // map in place of the library entry with its id, re-sorts, repairs the selection, notifies and
    // schedules the autosave. Does nothing when no entry has the map's id.
    void replaceSelectedMap(const ZarnMap& map, CommitKind kind = CommitKind::edit);
    // Writes the whole library now; the future fails with the store's error.
    QFuture<void> saveLibrary();
    void sortMaps();
    // Puts the library entry at `index`, the only one that changed, back in order.
    void resortEntry(qsizetype index);
    void ensureSelectedNodeExists(const ZarnMap& committed);
    void ensureSelectedReferenceDocumentExists(const ZarnMap& committed);
    // Drops undo, redo and drag state of maps that left the library or went to the trash.
    void forgetHistories(const QSet<QString>& mapIds);
    void closeIfOpen(const QSet<QString>& mapIds);
    qsizetype indexOfMap(const QString& mapId) const;
    // Puts an imported map first (with new ids if its id is taken meanwhile), opens it when asked,
    // notifies and saves; the future gives the map as placed.
    QFuture<ZarnMap> placeImportedMap(ZarnMap map, bool open);
    // Opens a map: its root and first document become the selection.
    void selectMapAndRoot(const std::optional<ZarnMap>& map);
    // Writes the catalogue and the library together; fails when either write fails.
    QFuture<void> saveCatalogAndLibrary(bool library);
    QDateTime now() const { return m_services.clock(); }
    // Describes the change since the last notification in `lastChange()` and emits changed().
    // `everything` when views must rebuild whatever the comparison finds (a load finished).
    void notify(bool everything = false);
    // Node editing: the map passed through the tree arrangement when it is on.
    ZarnMap autoArranged(const ZarnMap& map) const;
    void commitArranged(const ZarnMap& map);
    // Replaces the first node with the id by `edit(node)` and commits; nothing for an unknown id.
    void editNode(const QString& nodeId, const std::function<ZarnNode(const ZarnNode&)>& edit, bool arrange);
    // Commits a pure edit (map_edits) arranged, with its selection; gives the node it selects.
    std::optional<QString> commitEdit(const std::optional<map_edits::Edit>& edit);
    std::optional<QString> addFreeNode(double x, double y, const ZarnNodeChanges& extra);
    void commitMove(const ZarnMap& moved);
    // Re-arranges the open map when automatic arrangement is switched on; false with no map open.
    bool rearrangeOpenMapForAutoArrange();
    // References: replaces the reference edge with the id by `edit(edge)`; false when there is none.
    bool editReferenceEdge(const QString& edgeId, const std::function<ZarnEdge(const ZarnEdge&)>& edit);
    std::optional<ReferenceDocument> attachReferenceDocument(const QString& mapId, const QString& name,
                                                             const QString& path, const QByteArray& bytes);
    // Sets one boolean preference and writes them all; nothing when it already has the value.
    QFuture<void> setPreference(bool Preferences::*field, bool value);
    // Writes every preference; nothing before they have been read (the read replaces them).
    QFuture<void> savePreferences();

    Services m_services;

    QList<ZarnMap> m_library;
    QList<QByteArray> m_unreadableMaps;
    // Nothing is written before the library has been read once, so a save can never replace maps
    // that are still only on disk.
    bool m_libraryRead = false;
    bool m_saveWhenRead = false;

    std::optional<QString> m_selectedMapId;
    std::optional<QString> m_selectedNodeId;
    std::optional<QString> m_selectedReferenceDocumentId;
    bool m_isLoading = true;
    bool m_showOutline = false;
    bool m_showReferenceDocuments = false;
    // The tag catalogue too; the sort option as stored (decoded in m_sortOption).
    Preferences m_preferences;
    bool m_preferencesRead = false;
    MapSortOption m_sortOption = MapSortOption::updatedAtDesc;

    // By map id; a map without steps or drag may have none.
    QHash<QString, MapHistory> m_histories;
    const MapHistory& historyOf(const QString& mapId) const;

    // What views were last told about; the next notification is described against it. The list is
    // an implicitly shared copy, so keeping it costs nothing until the library changes.
    struct ViewState {
        QList<ZarnMap> library;
        std::optional<QString> mapId;
        std::optional<QString> nodeId;
        std::optional<QString> documentId;
        bool isLoading = true;
        bool showOutline = false;
        bool showReferenceDocuments = false;
        MapSortOption sortOption = MapSortOption::updatedAtDesc;
        Preferences preferences;
    };
    ViewState viewState() const;
    ControllerChange describeChange(const ViewState& before, const ViewState& after, bool everything) const;
    ViewState m_notified;

    AutoSaver* m_autoSaver;
    ControllerChange m_lastChange;
};
