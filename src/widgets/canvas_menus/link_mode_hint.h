#pragma once

#include <QLabel>

struct ColorScheme;

// The line over the top of the canvas that says what link mode waits for and how to leave it.
class LinkModeHint : public QLabel {
    Q_OBJECT

public:
    explicit LinkModeHint(QWidget* parent = nullptr);

    void setLook(const ColorScheme& scheme);
    // Centred near the top of `area`, as wide as its text (wrapped when the canvas is narrow).
    void placeWithin(const QRect& area);
};
