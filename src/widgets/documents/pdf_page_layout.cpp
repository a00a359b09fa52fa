/*
 * Works out where PDF pages sit in the preview's single scrolling column and how many pixels each
 * page is drawn at. `fitWidthScale` and `clampedScale` choose a scale in logical pixels per point.
 * `layout` turns the point sizes into centred rectangles and a content size. `visiblePages` and
 * `currentPage` search those rectangles by binary partition, which relies on `layout` placing them
 * strictly top to bottom. `renderPixels` turns one rectangle into device pixels within the render
 * helper's limits; none of the functions keeps state between calls.
 */
#include "widgets/documents/pdf_page_layout.h"

#include "services/pdf/pdf_render_protocol.h"

#include <algorithm>
#include <cmath>

namespace pdf_page_layout {

double clampedScale(double scale) {
    return std::clamp(scale, kMinZoom * kPixelsPerPointAt100, kMaxZoom * kPixelsPerPointAt100);
}

// Example: pages 612 pt wide in an 800 px viewport give (800 − 16) / 612 ≈ 1.28, which is inside
// the limits; with no pages, or only zero-width ones, the scale falls back to 100%.
double fitWidthScale(const QList<QSizeF>& pages, int viewportWidth) {
    double widest = 0;
    for (const QSizeF& page : pages)
        widest = std::max(widest, page.width());
    if (widest <= 0)
        return kPixelsPerPointAt100;
    // The max(1, …) keeps a viewport narrower than both margins from giving a zero or negative
    // scale; the clamp then lifts it to the minimum zoom.
    return clampedScale(std::max(1, viewportWidth - 2 * kMargin) / widest);
}

Layout layout(const QList<QSizeF>& pages, double scale, int viewportWidth) {
    Layout result;
    result.pages.reserve(pages.size());
    // A document can claim pages whose column would not fit in the scroll range: it is shown smaller.
    double column = 0, widestPoints = 0;
    for (const QSizeF& page : pages) {
        column += page.height();
        widestPoints = std::max(widestPoints, page.width());
    }
    // 1 << 29 caps the longest pixel extent, either the whole column or the widest page; past it,
    // the scale is lowered so that the longer of the two comes out at exactly that length.
    constexpr double kLongest = 1 << 29;
    if (column * scale > kLongest || widestPoints * scale > kLongest)
        scale = kLongest / std::max(column, widestPoints);
    int widest = 0;
    for (const QSizeF& page : pages)
        widest = std::max(widest, int(std::lround(page.width() * scale)));
    // The column is at least as wide as the viewport, so narrower pages centre in the view; a
    // wider page makes the content wider than the viewport and the view scrolls sideways.
    const int columnWidth = std::max(widest + 2 * kMargin, viewportWidth);
    int y = kMargin;
    for (const QSizeF& page : pages) {
        // Each page is at least 1 × 1 px, so a page claiming zero size still gets a rectangle and
        // the next page still moves down.
        const QSize size(std::max(1, int(std::lround(page.width() * scale))),
                         std::max(1, int(std::lround(page.height() * scale))));
        result.pages.append(QRect(QPoint((columnWidth - size.width()) / 2, y), size));
        y += size.height() + kSpacing;
    }
    // Example: two pages 100 px high put y at 8, then 116, then 224; the height is 224 − 8 + 8 =
    // 224, which is margin, page, spacing, page, margin.
    result.content = QSize(widest + 2 * kMargin, pages.isEmpty() ? 0 : y - kSpacing + kMargin);
    return result;
}

std::pair<int, int> visiblePages(const Layout& layout, int top, int bottom) {
    const QList<QRect>& pages = layout.pages;
    // Pages are in one column from top to bottom.
    const auto first = std::partition_point(pages.begin(), pages.end(),
                                            [top](const QRect& page) { return page.bottom() < top; });
    const auto last =
        std::partition_point(first, pages.end(), [bottom](const QRect& page) { return page.top() < bottom; });
    // {0, -1} makes a loop from first to last run zero times.
    if (first == last)
        return {0, -1};
    return {int(first - pages.begin()), int(last - pages.begin()) - 1};
}

int currentPage(const Layout& layout, int top, int height) {
    if (layout.pages.isEmpty())
        return 0;
    // When the middle falls in the spacing between two pages, the lower page counts as current;
    // below the last page, the last page is returned.
    const int middle = top + height / 2;
    const auto after = std::partition_point(layout.pages.begin(), layout.pages.end(),
                                            [middle](const QRect& page) { return page.bottom() < middle; });
    return std::min(int(after - layout.pages.begin()), int(layout.pages.size()) - 1);
}

// Example: a 400 × 500 page at ratio 2 asks for 800 × 1000 device pixels. It shrinks only when it
// exceeds the helper's area or side limits. The area factor is a square root, so both sides shrink
// alike, and floor keeps the result at or under the limit.
QSize renderPixels(QSize page, double devicePixelRatio) {
    QSize pixels(int(std::lround(page.width() * devicePixelRatio)),
                 int(std::lround(page.height() * devicePixelRatio)));
    if (pixels.isEmpty())
        return {};
    const double area = double(pixels.width()) * pixels.height();
    double shrink = std::min(1.0, std::sqrt(double(pdf_render::kMaxPagePixels) / area));
    shrink = std::min({shrink, double(pdf_render::kMaxPageSide) / pixels.width(),
                       double(pdf_render::kMaxPageSide) / pixels.height()});
    if (shrink < 1.0)
        pixels = QSize(std::max(1, int(std::floor(pixels.width() * shrink))),
                       std::max(1, int(std::floor(pixels.height() * shrink))));
    return pixels;
}

} // namespace pdf_page_layout
