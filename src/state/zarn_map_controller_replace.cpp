// Find and replace over the open map.
#include "state/zarn_map_controller.h"
#include "utils/text_replace.h"

namespace {

// Returns 0 without committing when no map is open, when the query is empty, or when nothing
// matched. An empty nodeId means the whole map, which replaceAll relies on.
int replaceIn(const std::optional<ZarnMap>& open, const QString& query, const QString& replacement,
              const text_replace::Options& options, const QString& nodeId,
              const std::function<void(const ZarnMap&)>& commit) {
    if (!open || query.isEmpty())
        return 0;
    const text_replace::MapResult result =
        text_replace::replaceInMap(*open, query, replacement, options, nodeId);
    if (result.count > 0)
        commit(result.map);
    return result.count;
}

} // namespace

int ZarnMapController::replaceInNode(const QString& nodeId, const QString& query, const QString& replacement,
                                     const text_replace::Options& options) {
    // The empty-id guard keeps a request for one node from becoming a replace over the whole map.
    if (nodeId.isEmpty())
        return 0;
    return replaceIn(selectedMap(), query, replacement, options, nodeId,
                     [this](const ZarnMap& map) { replaceSelectedMap(autoArranged(map)); });
}

int ZarnMapController::replaceAll(const QString& query, const QString& replacement,
                                  const text_replace::Options& options) {
    return replaceIn(selectedMap(), query, replacement, options, {},
                     [this](const ZarnMap& map) { replaceSelectedMap(autoArranged(map)); });
}
