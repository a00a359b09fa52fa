#pragma once

#include "widgets/inline_editor/text_style_ranges.h"
#include "widgets/theme/color_scheme.h"

#include <QWidget>

class QHBoxLayout;
class QMenu;
class QToolButton;

// The row of format buttons shown above a node being edited. Neither it nor its buttons ever take the
// keyboard focus, so the text field keeps its selection. Reports when the pointer is on it (or its
// size menu is open) so that the editor does not close meanwhile.
class NodeFormatToolbar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBandHeight = 46;
    // The sizes offered besides "Auto".
    static QList<double> fontSizes() { return {14, 16, 18, 22, 26}; }

    explicit NodeFormatToolbar(QWidget* parent = nullptr);

    void setScheme(const ColorScheme& scheme);
    QMenu* sizeMenu() const { return m_sizeMenu; }
    QToolButton* button(text_style_ranges::StyleCommand command) const;
    QToolButton* bulletsButton() const { return m_bullets; }

Q_SIGNALS:
    void styleRequested(text_style_ranges::StyleCommand command, double fontSize);
    void bulletsRequested();
    void interactionBegan();
    void interactionEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QToolButton* addButton(const QString& tip);

    QWidget* m_panel = nullptr;
    QHBoxLayout* m_row = nullptr;
    QToolButton* m_size = nullptr;
    QToolButton* m_bold = nullptr;
    QToolButton* m_italic = nullptr;
    QToolButton* m_underline = nullptr;
    QToolButton* m_bullets = nullptr;
    QMenu* m_sizeMenu = nullptr;
    ColorScheme m_scheme;
};
