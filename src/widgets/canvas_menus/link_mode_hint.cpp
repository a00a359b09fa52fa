#include "widgets/canvas_menus/link_mode_hint.h"

#include "widgets/theme/color_scheme.h"

#include <QAccessible>
#include <algorithm>

namespace {
constexpr int kTopMargin = 12;
constexpr int kSideMargin = 16;
} // namespace

LinkModeHint::LinkModeHint(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("linkModeHint"));
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);
    // Clicks go through to the canvas: the node to click may lie under the hint.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void LinkModeHint::setLook(const ColorScheme& scheme) {
    // The inverse surface stands out from the canvas in both themes.
    setStyleSheet(QStringLiteral("QLabel#linkModeHint { background: %1; color: %2; border-radius: 14px;"
                                 " padding: 8px 16px; font-size: 14px; font-weight: 600; }")
                      .arg(scheme.inverseSurface.name(), scheme.onInverseSurface.name()));
}

void LinkModeHint::placeWithin(const QRect& area) {
    const int available = std::max(0, area.width() - 2 * kSideMargin);
    // One line when the canvas is wide enough (padding and a little slack beside the text).
    const int natural = fontMetrics().horizontalAdvance(text()) + 2 * 16 + 4;
    const int width = std::min(available, natural);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry(area.left() + (area.width() - width) / 2, area.top() + kTopMargin, width, height);
}
