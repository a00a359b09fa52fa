/*
 * Shows the attached canvas's scale as a localised percentage, refreshing on each view change. A
 * click zooms the canvas to actual size, and the button reserves the width of the widest
 * percentage.
 */
#include "widgets/zoom_level_button.h"

#include "l10n/app_localizations.h"
#include "widgets/canvas/mind_map_canvas.h"

#include <algorithm>
#include <cmath>

ZoomLevelButton::ZoomLevelButton(QWidget* parent) : QToolButton(parent) {
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setCursor(Qt::PointingHandCursor);
}

void ZoomLevelButton::attach(MindMapCanvas* canvas) {
    // Drops the previous canvas's signals to this button, so a replaced canvas stops updating it.
    if (m_canvas)
        disconnect(m_canvas, nullptr, this, nullptr);
    m_canvas = canvas;
    connect(canvas, &MindMapCanvas::viewChanged, this, &ZoomLevelButton::refresh);
    // UniqueConnection keeps a repeated attach of the same canvas from zooming twice per click.
    connect(this, &QToolButton::clicked, canvas, &MindMapCanvas::zoomToActualSize, Qt::UniqueConnection);
    refresh();
}

void ZoomLevelButton::setLocalizations(const AppLocalizations& l10n) {
    m_l10n = &l10n;
    setToolTip(l10n.zoomLevelTip());
    setText(QString()); // the language may change the decimal separator
    refresh();
}

QString ZoomLevelButton::percentText(double scale, const AppLocalizations& l10n) {
    // Zero, negative, NaN or infinite scales show as 100 %.
    const double percent = std::isfinite(scale) && scale > 0 ? scale * 100 : 100;
    QString number;
    // 9.95 is where one-decimal rounding would reach 10.0, so whole numbers start there. A scale
    // of 0.0996 gives 9.96, shown as "10"; a scale of 0.05 gives "5.0".
    if (percent >= 9.95) {
        number = QString::number(std::llround(percent));
    } else {
        // The floor of 0.1 keeps very small scales from showing 0.0.
        number = QString::number(std::max(0.1, std::round(percent * 10) / 10), 'f', 1);
        if (l10n.isFrench())
            number.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    return l10n.zoomLevel(number);
}

void ZoomLevelButton::refresh() {
    if (!m_l10n)
        return;
    // Shows 100 % when no canvas is attached or the canvas was destroyed, since the QPointer is
    // then null.
    const QString text = percentText(m_canvas ? m_canvas->safeCurrentScale() : 1, *m_l10n);
    // Every frame of a pan asks; only a new percentage costs a repaint.
    if (text == this->text())
        return;
    setText(text);
    setAccessibleName(m_l10n->zoomLevelName(text));
}

QSize ZoomLevelButton::sizeHint() const {
    QSize hint = QToolButton::sizeHint();
    // Before localisations are set there is no percentage text to measure.
    if (!m_l10n)
        return hint;
    // As wide as the widest percentage, whatever the font the style sheet gives.
    const QFontMetrics metrics = fontMetrics();
    const auto width = [&metrics](const QString& text) {
        return metrics.size(Qt::TextShowMnemonic, text).width();
    };
    // Adds the width the current text lacks against a three-digit sample. A current text that is
    // already wider adds nothing.
    hint.rwidth() += std::max(0, width(m_l10n->zoomLevel(QStringLiteral("888"))) - width(text()));
    return hint;
}
