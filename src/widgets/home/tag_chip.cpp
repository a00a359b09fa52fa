/*
 * Builds checkable tag chips and the style sheet that draws them. Each chip sets a "chip"
 * property, and the sheet's selectors match only buttons that have it. The sheet therefore reaches
 * the chips when it is set on an ancestor, and leaves other buttons alone.
 */
#include "widgets/home/tag_chip.h"

#include "widgets/theme/color_scheme.h"

#include <QFontMetrics>

namespace {
constexpr int kMaxChipTextWidth = 260;
}

TagChip::TagChip(const QString& tag, bool selected, QWidget* parent) : QPushButton(parent), m_tag(tag) {
    setProperty("chip", true);
    setCheckable(true);
    setChecked(selected);
    setAutoDefault(false);
    // The shown text is elided to 260 px in the button's own font. The full tag stays in the
    // accessible name, and a tooltip is added only when the text was cut.
    setText(fontMetrics().elidedText(tag, Qt::ElideRight, kMaxChipTextWidth));
    setAccessibleName(tag);
    if (text() != tag)
        setToolTip(tag);
    setCursor(Qt::PointingHandCursor);
}

QString tagChipStyleSheet(const ColorScheme& scheme) {
    QColor accent = scheme.primary;
    // This accent outlines checked chips; it is written as HexArgb so the 0.42 alpha survives in
    // the sheet, while focus uses the opaque primary.
    accent.setAlphaF(0.42);
    return QStringLiteral(
               "QPushButton[chip=\"true\"] { border: 1px solid %1; border-radius: 8px; padding: 5px 12px;"
               " background: transparent; color: %2; min-height: 20px; }"
               "QPushButton[chip=\"true\"]:hover { background: %3; }"
               "QPushButton[chip=\"true\"]:focus { border: 2px solid %5; }"
               "QPushButton[chip=\"true\"]:checked { border: 1px solid %4; background: %6; color: %7; }"
               "QPushButton[chip=\"true\"]:checked:focus { border: 2px solid %5; }")
        .arg(scheme.outline.name(), scheme.onSurfaceVariant.name(), scheme.surfaceContainerHighest.name(),
             accent.name(QColor::HexArgb), scheme.primary.name(), scheme.secondaryContainer.name(),
             scheme.onSecondaryContainer.name());
}
