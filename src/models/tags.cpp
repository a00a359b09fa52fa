/*
 * Cleans a tag list: trims each tag, drops empty ones and exact repeats, then sorts ignoring case.
 */
#include "models/tags.h"

#include <QSet>
#include <algorithm>

namespace tags {

bool lessThan(const QString& a, const QString& b) {
    return a.toLower() < b.toLower();
}

QStringList normalized(const QStringList& raw) {
    QStringList result;
    result.reserve(raw.size());
    QSet<QString> seen;
    for (const QString& tag : raw) {
        const QString trimmed = tag.trimmed();
        // Repeats are matched case-sensitively, so "Art" and "art" both stay; the stable sort
        // keeps their input order.
        if (trimmed.isEmpty() || seen.contains(trimmed))
            continue;
        seen.insert(trimmed);
        result.append(trimmed);
    }
    std::stable_sort(result.begin(), result.end(), lessThan);
    return result;
}

} // namespace tags
