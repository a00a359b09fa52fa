// The global tag catalogue and the tags of each map.
#include "models/tags.h"
#include "services/store/storage_service.h"
#include "state/zarn_map_controller.h"
#include "state/zarn_map_tag_catalog.h"

#include <QSet>
#include <algorithm>

QStringList ZarnMapController::allTags() const {
    QStringList result;
    QSet<QString> seen;
    const auto add = [&](const QString& tag) {
        if (!seen.contains(tag)) {
            seen.insert(tag);
            result.append(tag);
        }
    };
    for (const QString& tag : m_preferences.tagCatalog)
        add(tag);
    for (const ZarnMap& map : m_library) {
        if (map.isTrashed())
            continue;
        for (const QString& tag : map.tags())
            add(tag);
    }
    std::stable_sort(result.begin(), result.end(), tags::lessThan);
    return result;
}

int ZarnMapController::tagUsageCount(const QString& tag) const {
    const QString key = tag.toLower();
    int count = 0;
    for (const ZarnMap& map : m_library) {
        if (map.isTrashed())
            continue;
        const QStringList& mapTags = map.tags();
        if (std::any_of(mapTags.begin(), mapTags.end(),
                        [&key](const QString& t) { return t.toLower() == key; }))
            ++count;
    }
    return count;
}

void ZarnMapController::updateMapTags(const QString& mapId, const QStringList& newTags) {
    const qsizetype index = indexOfMap(mapId);
    if (index < 0)
        return;
    const QStringList normalized = tags::normalized(newTags);
    m_preferences.tagCatalog = tag_catalog::merged(m_preferences.tagCatalog, normalized);
    // Nobody waits for the catalogue: a failed write is caught up by the next one.
    savePreferences();
    replaceSelectedMap(m_library[index].copyWith({.tags = normalized}));
}

QFuture<void> ZarnMapController::addGlobalTag(const QString& tag) {
    const QString trimmed = tag.trimmed();
    if (trimmed.isEmpty())
        return QtFuture::makeReadyFuture();
    m_preferences.tagCatalog = tag_catalog::merged(m_preferences.tagCatalog, {trimmed});
    notify();
    return savePreferences();
}

QFuture<void> ZarnMapController::deleteGlobalTag(const QString& tag) {
    const QString trimmed = tag.trimmed();
    if (trimmed.isEmpty())
        return QtFuture::makeReadyFuture();
    const QString key = trimmed.toLower();
    const auto matches = [&key](const QString& t) { return t.toLower() == key; };

    m_preferences.tagCatalog.removeIf(matches);
    const QDateTime stamp = now();
    bool mapsChanged = false;
    for (ZarnMap& map : m_library) {
        QStringList remaining = map.tags();
        if (remaining.removeIf(matches) == 0)
            continue;
        // No undo step: the tag is gone from every map at once, not edited in one.
        map = map.copyWith({.updatedAt = stamp, .tags = remaining});
        mapsChanged = true;
    }
    sortMaps();
    notify();
    return saveCatalogAndLibrary(mapsChanged);
}

QFuture<void> ZarnMapController::saveCatalogAndLibrary(bool library) {
    QList<QFuture<void>> saves = {savePreferences()};
    // Both are asked for at once, so a failed catalogue write cannot keep the maps from the disk.
    if (library)
        saves.append(saveLibrary());
    return QtFuture::whenAll(saves.begin(), saves.end()).then([](const QList<QFuture<void>>& done) {
        for (const QFuture<void>& save : done)
            QFuture<void>(save).waitForFinished(); // rethrows the write's error
    });
}
