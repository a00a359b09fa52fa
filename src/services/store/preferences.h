#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The user's settings as one value: read once when the library loads, written whole on a change.
// A new preference is a field here and a row in the key table of preferences.cpp
// (the file's JSON: preferences_json.h).
struct Preferences {
    // The library order as stored; the state layer decodes it. Unset: never chosen (or not text).
    std::optional<QString> homeSortOption;
    bool autoOpenNodeLinks = false;
    bool autoArrangeNodes = true;
    bool preventNodeOverlap = true;
    bool rightAngleEdges = false;
    bool showCanvasGrid = false;
    bool useSystemThemeInStage = false;
    // Normalised (tags::normalized).
    QStringList tagCatalog;

    bool operator==(const Preferences&) const = default;
};
