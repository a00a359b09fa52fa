#pragma once

#include <QStringList>

namespace tags {

// The tag-sort order: lower-case forms compared UTF-16 code unit by code unit, shorter first.
bool lessThan(const QString& a, const QString& b);

// Trims, drops empty values and exact duplicates, and sorts by the tag-sort order.
QStringList normalized(const QStringList& raw);

} // namespace tags
