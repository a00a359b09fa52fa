/*
 * Merges a catalogue with new tags, folding entries that differ only in case or surrounding
 * whitespace onto one written form. A hash from lower-cased key to form picks the spelling, while
 * a key list keeps first-seen order, which the stable sort keeps among tags::lessThan ties.
 */
#include "state/zarn_map_tag_catalog.h"

#include "models/tags.h"

#include <QHash>
#include <algorithm>

namespace tag_catalog {

QStringList merged(const QStringList& catalog, const QStringList& additions) {
    QHash<QString, QString> formByKey;
    QStringList keys;
    for (const QString& entry : catalog) {
        const QString form = entry.trimmed();
        if (form.isEmpty())
            continue;
        const QString key = form.toLower();
        // A repeated key keeps its first position while its form is replaced.
        if (!formByKey.contains(key))
            keys.append(key);
        formByKey.insert(key, form);
    }
    for (const QString& addition : additions) {
        const QString form = addition.trimmed();
        if (form.isEmpty())
            continue;
        const QString key = form.toLower();
        if (formByKey.contains(key))
            continue;
        keys.append(key);
        formByKey.insert(key, form);
    }
    QStringList result;
    result.reserve(keys.size());
    for (const QString& key : std::as_const(keys))
        result.append(formByKey.value(key));
    std::stable_sort(result.begin(), result.end(), tags::lessThan);
    return result;
}

} // namespace tag_catalog
