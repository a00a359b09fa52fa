#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <utility>

// Where the pages of a PDF go in the preview: one column, centred, in logical pixels. Page sizes are
// in points; `scale` is logical pixels per point.
namespace pdf_page_layout {

inline constexpr int kMargin = 8;
inline constexpr int kSpacing = 8;
// Zoom limits, as multiples of the page's size on a 96 dpi screen.
inline constexpr double kMinZoom = 0.25;
inline constexpr double kMaxZoom = 6.0;
inline constexpr double kPixelsPerPointAt100 = 96.0 / 72.0;

struct Layout {
    QList<QRect> pages;
    QSize content;
};

// The scale at which the widest page fills `viewportWidth` between the margins, within the zoom limits.
double fitWidthScale(const QList<QSizeF>& pages, int viewportWidth);
double clampedScale(double scale);
Layout layout(const QList<QSizeF>& pages, double scale, int viewportWidth);
// The first and last page that meet the rows [top, bottom); {0, -1} when none does.
std::pair<int, int> visiblePages(const Layout& layout, int top, int bottom);
// The page that holds the middle of the view, or the nearest one.
int currentPage(const Layout& layout, int top, int height);
// The pixels to draw `page` in at `devicePixelRatio`, cut down proportionally to what the helper
// accepts; empty for an empty page.
QSize renderPixels(QSize page, double devicePixelRatio);

} // namespace pdf_page_layout
