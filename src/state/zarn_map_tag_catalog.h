#pragma once

#include <QStringList>

namespace tag_catalog {

// The catalogue with the additions merged in: one written form per tag ignoring case (the
// catalogue's form wins over a new one, a later catalogue entry over an earlier one), entries
// trimmed, empty ones dropped, sorted in tag order.
QStringList merged(const QStringList& catalog, const QStringList& additions);

} // namespace tag_catalog
