#pragma once

#include "models/zarn_map.h"
#include "models/zarn_text_style_range.h"

#include <QList>
#include <QString>
#include <QStringList>

// Find and replace in node texts and notes. Matching is the find bar's (accents and, unless
// `matchCase`, case ignored); offsets are in the original text, so style ranges follow the edit.
namespace text_replace {

struct Options {
    bool matchCase = false;
    bool texts = true; // node texts
    bool notes = true; // node notes
};

struct Match {
    int start = 0;
    int length = 0;
    bool operator==(const Match&) const = default;
};

// Non-overlapping matches of `query` in `text`, left to right; none for an empty query.
QList<Match> findAll(const QString& text, const QString& query, bool matchCase);

struct StyledText {
    QString text;
    QList<ZarnTextStyleRange> styles;
    int count = 0; // replacements made
};

// Every match replaced. A style range keeps covering what it covered around each replaced part:
// one that covered the old part (or part of it) covers the whole new one; ranges after it shift.
StyledText replaceAll(const QString& text, const QList<ZarnTextStyleRange>& styles, const QString& query,
                      const QString& replacement, bool matchCase);

struct MapResult {
    ZarnMap map;
    int count = 0;            // replacements made
    QStringList changedNodes; // ids, in node order
};

// Every match in the chosen fields of one node (`nodeId`), or of every node when `nodeId` is empty.
// Notes left blank are removed.
MapResult replaceInMap(const ZarnMap& map, const QString& query, const QString& replacement,
                       const Options& options, const QString& nodeId = {});

// Whether the node's chosen fields contain `query`.
bool nodeContains(const ZarnNode& node, const QString& query, const Options& options);

} // namespace text_replace
