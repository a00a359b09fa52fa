#pragma once

#include <QPushButton>

struct ColorScheme;

// A selectable chip showing one tag; styled by `tagChipStyleSheet` set on an ancestor.
class TagChip : public QPushButton {
    Q_OBJECT

public:
    TagChip(const QString& tag, bool selected, QWidget* parent = nullptr);
    const QString& tag() const { return m_tag; }

private:
    QString m_tag;
};

// Selected chips get an accent outline at 42 % opacity, the others the ordinary outline.
QString tagChipStyleSheet(const ColorScheme& scheme);
