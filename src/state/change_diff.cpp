#include "state/change_diff.h"

#include <QHash>

namespace {

// Compares two id-keyed lists. `same(a, b)` tells whether two entries with one id hold the same
// values. Returns false when entries present in both lists changed their relative order.
template <typename T, typename Same>
bool diffById(const QList<T>& before, const QList<T>& after, Same same, QSet<QString>& added,
              QSet<QString>& changed, QSet<QString>& removed) {
    if (before.constData() == after.constData() && before.size() == after.size())
        return true;
    // Most edits keep every entry in place: walk both lists side by side while the ids line up.
    const qsizetype common = std::min(before.size(), after.size());
    qsizetype i = 0;
    for (; i < common; ++i) {
        const T& a = before[i];
        const T& b = after[i];
        if (a.id() != b.id())
            break;
        if (!same(a, b))
            changed.insert(b.id());
    }
    if (i == before.size()) {
        for (qsizetype j = i; j < after.size(); ++j)
            added.insert(after[j].id());
        return true;
    }
    // The rest by id.
    QHash<QString, qsizetype> oldIndex;
    oldIndex.reserve(before.size() - i);
    for (qsizetype j = i; j < before.size(); ++j)
        oldIndex.insert(before[j].id(), j);
    bool inOrder = true;
    qsizetype lastOld = -1;
    for (qsizetype j = i; j < after.size(); ++j) {
        const T& b = after[j];
        const auto found = oldIndex.find(b.id());
        if (found == oldIndex.end()) {
            added.insert(b.id());
            continue;
        }
        const qsizetype k = found.value();
        oldIndex.erase(found);
        if (k < lastOld)
            inOrder = false;
        lastOld = k;
        if (!same(before[k], b))
            changed.insert(b.id());
    }
    for (auto it = oldIndex.cbegin(); it != oldIndex.cend(); ++it)
        removed.insert(it.key());
    return inOrder;
}

bool sameDocuments(const QList<ReferenceDocument>& a, const QList<ReferenceDocument>& b) {
    if (a.constData() == b.constData() && a.size() == b.size())
        return true;
    if (a.size() != b.size())
        return false;
    // Documents are only ever added or removed, never edited in place.
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].id() != b[i].id() || a[i].data().constData() != b[i].data().constData())
            return false;
    }
    return true;
}

} // namespace

namespace change_diff {

void diffLibrary(const QList<ZarnMap>& before, const QList<ZarnMap>& after, ControllerChange& change) {
    const bool inOrder = diffById(
        before, after, [](const ZarnMap& a, const ZarnMap& b) { return a.isSameAs(b); }, change.mapsAdded,
        change.mapsChanged, change.mapsRemoved);
    change.libraryOrderChanged = !inOrder;
}

bool diffMap(const ZarnMap& before, const ZarnMap& after, ControllerChange& change) {
    if (before.isSameAs(after))
        return true;
    const bool nodesInOrder = diffById(
        before.nodes(), after.nodes(),
        [](const ZarnNode& a, const ZarnNode& b) { return a.hasSameFields(b); }, change.nodesAdded,
        change.nodesChanged, change.nodesRemoved);
    diffById(
        before.edges(), after.edges(), [](const ZarnEdge& a, const ZarnEdge& b) { return a == b; },
        change.edgesAdded, change.edgesChanged, change.edgesRemoved);
    // The update stamp is left out: it changes with every edit and no view draws it from the map.
    change.mapFieldsChanged = before.title() != after.title() || before.tags() != after.tags() ||
                              before.rootNodeId() != after.rootNodeId() ||
                              before.createdAt() != after.createdAt() ||
                              before.deletedAt() != after.deletedAt() ||
                              !sameDocuments(before.referenceDocuments(), after.referenceDocuments());
    return nodesInOrder;
}

} // namespace change_diff
