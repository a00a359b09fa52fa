#pragma once

#include <QString>

// The font a node label is measured and drawn with. Sizes are in logical pixels.
struct NodeTextStyle {
    QString family = QStringLiteral("Liberation Sans"); // bundled, so sizes agree on every machine
    double fontSize = 16;
    int weight = 700;         // CSS-style weight: 400 normal, 700 bold
    double lineHeight = 1.18; // line box height as a multiple of the font size
    bool italic = false;

    bool operator==(const NodeTextStyle&) const = default;
};
