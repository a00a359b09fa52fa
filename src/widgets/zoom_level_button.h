#pragma once

#include <QPointer>
#include <QToolButton>

class AppLocalizations;
class MindMapCanvas;

// The canvas's zoom as a percentage ("35 %"), for a toolbar. Clicking it goes to 100 % around the
// selected node (or the root). Its width is that of the widest percentage, so the toolbar never
// shifts as the view zooms.
class ZoomLevelButton : public QToolButton {
    Q_OBJECT

public:
    explicit ZoomLevelButton(QWidget* parent = nullptr);

    // Follows this canvas's view and zooms it when clicked.
    void attach(MindMapCanvas* canvas);
    void setLocalizations(const AppLocalizations& l10n);

    // "35 %", "0.6 %" ("0,6 %" in French): whole percents from 10 % on, one decimal below.
    static QString percentText(double scale, const AppLocalizations& l10n);

    QSize sizeHint() const override;

private:
    void refresh();

    QPointer<MindMapCanvas> m_canvas;
    const AppLocalizations* m_l10n = nullptr;
};
