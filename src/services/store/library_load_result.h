#pragma once

#include "models/zarn_map.h"

#include <QByteArray>
#include <QList>

// The library as read from disk: the maps that read, in file order, and the original JSON text of
// every map element that did not, so that the next save writes them back instead of dropping them.
struct LibraryLoadResult {
    QList<ZarnMap> maps;
    QList<QByteArray> unreadableMaps;
};
