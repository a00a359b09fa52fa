#pragma once

#include "models/zarn_node.h"

#include <QWidget>
#include <functional>

class AppLocalizations;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
struct ColorScheme;

// The card that shows the presenter the whole of one node: its text, a button for its link and
// its notes, which scroll when they are long.
class StageNodePanel : public QWidget {
    Q_OBJECT

public:
    // From this window width on the card sits at the right; below it, across the bottom.
    static constexpr int kSideBySideWidth = 900;

    explicit StageNodePanel(QWidget* parent = nullptr);

    void setLook(const AppLocalizations& l10n, const ColorScheme& scheme);
    void setNode(const ZarnNode& node, double fontScale);
    // Places the card inside an area of this size (the stage's window).
    void placeIn(QSize area);
    // The card's rectangle in an area of this size, given the height its content needs at a width.
    static QRect placement(QSize area, const std::function<int(int)>& contentHeightForWidth);

    QString link() const { return m_link; }
    QLabel* textLabel() const { return m_text; }
    QLabel* notesLabel() const { return m_notes; }
    QPushButton* openLinkButton() const { return m_openLink; }
    QToolButton* closeButton() const { return m_close; }
    bool showsNotes() const;

Q_SIGNALS:
    void closeRequested();
    void openLinkRequested(const QString& link);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int contentHeightForWidth(int width) const;
    void applyText();

    QLabel* m_text;
    QToolButton* m_close;
    QPushButton* m_openLink;
    QWidget* m_linkGap;
    QFrame* m_divider;
    QWidget* m_notesGap;
    QScrollArea* m_notesArea;
    QLabel* m_notes;
    const AppLocalizations* m_l10n = nullptr;
    QString m_link;
    QString m_rawText;
    QString m_rawNotes;
    double m_fontScale = 1;
    QColor m_fill, m_border, m_textColor;
};
