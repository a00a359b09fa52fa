/*
 * Scrolls and paints a column of PDF page pictures that it receives from outside. `setPages`
 * stores the point sizes, lays them out and asks for pictures at once. Scrolling, resizing and
 * zooming restart a zero-interval single-shot timer, so several changes in one event-loop turn
 * lead to a single `askForPictures`. That call emits `wanted` for the pages in sight plus one page
 * ahead, skipping any page whose picture already has the right size. `showPicture` and
 * `markUnreadable` bring results back; the pictures are kept per page and trimmed to a byte
 * budget, dropping first those farthest from sight.
 */
#include "widgets/documents/pdf_page_view.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <cmath>

namespace {
// Pictures kept for pages out of sight, so that scrolling back shows them at once.
constexpr qsizetype kPictureBudgetBytes = 192 * 1024 * 1024;
} // namespace

PdfPageView::PdfPageView(QWidget* parent) : QAbstractScrollArea(parent) {
    // A zero interval runs the request after the pending events, and restarting it while it waits
    // merges repeated requests into one.
    m_ask = new QTimer(this);
    m_ask->setSingleShot(true);
    m_ask->setInterval(0);
    connect(m_ask, &QTimer::timeout, this, &PdfPageView::askForPictures);
    verticalScrollBar()->setSingleStep(24);
    horizontalScrollBar()->setSingleStep(24);
    viewport()->setAutoFillBackground(false);
}

void PdfPageView::setPages(const QList<QSizeF>& pointSizes) {
    m_sizes = pointSizes;
    m_pictures.clear();
    m_unreadable.clear();
    // A new document goes back to fitting the width, and pictures and failures from the previous
    // one are forgotten.
    m_fit = true;
    // -1 makes `noteCurrentPage` below always emit for the new document, even when it lands on
    // page 0 as the last one did.
    m_current = -1;
    relayout();
    // The scroll bars show or hide in a queued call: settled now, the pages asked for below have
    // their final size.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    noteCurrentPage();
    viewport()->update();
    // Asked at once, not after the next paint: the helper draws while the empty pages are shown.
    askForPictures();
}

void PdfPageView::clear() {
    m_sizes.clear();
    m_pictures.clear();
    m_unreadable.clear();
    m_current = -1;
    relayout();
    viewport()->update();
}

int PdfPageView::currentPage() const {
    return pdf_page_layout::currentPage(m_layout, verticalScrollBar()->value(), viewport()->height());
}

int PdfPageView::firstPageWidthGuess() const {
    // At other ratios the picture's size is rounded twice, from points to the view and to pixels.
    if (viewport()->devicePixelRatioF() != 1.0)
        return 0;
    // Before any page is known the vertical bar is hidden, but it appears once the pages overflow
    // and takes its width from the viewport, so that width is taken off in advance, along with the
    // margins that `fitWidthScale` removes.
    int width = viewport()->width();
    const QScrollBar* bar = verticalScrollBar();
    if (!bar->isVisibleTo(this) && verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        width -= bar->sizeHint().width();
    return std::max(0, width - 2 * pdf_page_layout::kMargin);
}

void PdfPageView::zoomBy(double factor) {
    if (m_sizes.isEmpty())
        return;
    // The point of the document at the top of the view stays there.
    const int page = pdf_page_layout::visiblePages(m_layout, verticalScrollBar()->value(),
                                                   verticalScrollBar()->value() + 1)
                         .first;
    const QRect before = m_layout.pages.value(page);
    // The top row's position as a fraction of its page. Example: top 500 on a page at 400 with
    // height 200 gives 0.5; after ×1.25 that page sits at 500 with height 250, so the view scrolls
    // to 500 + 125 = 625.
    const double within =
        before.height() > 0 ? double(verticalScrollBar()->value() - before.top()) / before.height() : 0.0;
    // Once zoomed, resizes keep the chosen scale instead of refitting to the width.
    m_fit = false;
    m_scale = pdf_page_layout::clampedScale(m_scale * factor);
    relayout();
    const QRect after = m_layout.pages.value(page);
    verticalScrollBar()->setValue(after.top() + int(std::lround(within * after.height())));
    viewport()->update();
    m_ask->start();
}

void PdfPageView::showPicture(int page, const QImage& image) {
    // Pages outside the current document and null images are ignored; only the changed page's
    // rectangle, moved into viewport coordinates, is repainted.
    if (page < 0 || page >= m_sizes.size() || image.isNull())
        return;
    m_pictures.insert(page, image);
    m_unreadable.remove(page);
    viewport()->update(m_layout.pages.value(page).translated(-horizontalScrollBar()->value(),
                                                             -verticalScrollBar()->value()));
}

void PdfPageView::markUnreadable(int page) {
    // `askForPictures` skips this page until a picture for it arrives or `setPages`/`clear` resets
    // the set.
    m_unreadable.insert(page);
}

void PdfPageView::relayout() {
    // In fit mode the scale follows every change of viewport width.
    if (m_fit)
        m_scale = pdf_page_layout::fitWidthScale(m_sizes, viewport()->width());
    m_layout = pdf_page_layout::layout(m_sizes, m_scale, viewport()->width());
    const QSize view = viewport()->size();
    // The scroll ranges are the content size minus the view, never negative, and a page step is
    // one full view.
    verticalScrollBar()->setRange(0, std::max(0, m_layout.content.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setRange(0, std::max(0, m_layout.content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
}

void PdfPageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
    m_ask->start();
}

void PdfPageView::scrollContentsBy(int, int) {
    // `paintEvent` places everything from the scroll values, so the whole viewport is repainted
    // instead of being scrolled.
    viewport()->update();
    noteCurrentPage();
    m_ask->start();
}

void PdfPageView::noteCurrentPage() {
    const int page = currentPage();
    if (page != m_current) {
        m_current = page;
        Q_EMIT currentPageChanged(page);
    }
}

void PdfPageView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Mid));
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRect shown = event->rect().translated(offset);
    // `visiblePages` takes a half-open range, hence bottom() + 1.
    const auto [first, last] = pdf_page_layout::visiblePages(m_layout, shown.top(), shown.bottom() + 1);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int page = first; page <= last; ++page) {
        const QRect target = m_layout.pages[page].translated(-offset);
        // Pages are filled white first, so a page without a picture shows blank. A picture is
        // stretched to the page's current rectangle, so after a zoom the old picture stays
        // visible, scaled, until the new one arrives.
        painter.fillRect(target, Qt::white);
        const auto picture = m_pictures.constFind(page);
        if (picture != m_pictures.constEnd())
            painter.drawImage(target, *picture);
    }
}

void PdfPageView::askForPictures() {
    if (m_sizes.isEmpty())
        return;
    const int top = verticalScrollBar()->value();
    auto [first, last] =
        pdf_page_layout::visiblePages(m_layout, top, top + std::max(1, viewport()->height()));
    // Nothing is in sight, for example when the viewport has no height or shows only the margin.
    if (last < first)
        return;
    const double ratio = viewport()->devicePixelRatioF();
    QList<PdfRenderClient::PageRequest> pages;
    // The pages in sight, then the next one, so that scrolling down finds it drawn.
    const int ahead = std::min(last + 1, int(m_sizes.size()) - 1);
    for (int page = first; page <= ahead; ++page) {
        const QSize pixels = pdf_page_layout::renderPixels(m_layout.pages[page].size(), ratio);
        if (pixels.isEmpty() || m_unreadable.contains(page))
            continue;
        const auto picture = m_pictures.constFind(page);
        // Pages are asked for again when the stored picture has a different pixel size, as happens
        // after a zoom, a resize in fit mode, or a change of device pixel ratio.
        if (picture == m_pictures.constEnd() || picture->size() != pixels)
            pages.append({page, pixels});
    }
    // Trimming keeps the range that was just requested, first to ahead, so pages in sight are
    // never dropped.
    dropFarPictures(first, ahead);
    Q_EMIT wanted(pages);
}

void PdfPageView::dropFarPictures(int first, int last) {
    qsizetype bytes = 0;
    for (const QImage& picture : std::as_const(m_pictures))
        bytes += picture.sizeInBytes();
    // Each round drops the page farthest outside [first, last], measured in pages; on a tie,
    // whichever comes first in the hash's order goes. The loop ends under budget or when only
    // pages inside the range remain.
    while (bytes > kPictureBudgetBytes) {
        int farthest = -1, distance = 0;
        for (auto it = m_pictures.cbegin(); it != m_pictures.cend(); ++it) {
            const int page = it.key();
            const int away = page < first ? first - page : page > last ? page - last : 0;
            if (away > distance) {
                distance = away;
                farthest = page;
            }
        }
        if (farthest < 0)
            return; // only pages in sight are left
        bytes -= m_pictures.take(farthest).sizeInBytes();
    }
}
