#pragma once

#include "widgets/icons/icon_set.h"

#include <QFrame>

class QLabel;
class QVBoxLayout;
struct ColorScheme;

// A bordered card of the settings: icon, bold title, one-line description, then its content.
class SettingsSection : public QFrame {
    Q_OBJECT

public:
    SettingsSection(Glyph icon, QWidget* content, QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& description);
    void setScheme(const ColorScheme& scheme);
    QString title() const;

private:
    Glyph m_iconName;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_description;
};
