#pragma once

#include "services/pdf/pdf_render_client.h"
#include "widgets/documents/pdf_page_layout.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QSet>

class QTimer;

// The pages of a document in one scrolling column, fitted to the width until zoomed. It only draws:
// pictures of the pages come from outside, asked for through `wanted` as pages come into sight or
// change size. Pages without a picture yet are drawn blank.
class PdfPageView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit PdfPageView(QWidget* parent = nullptr);

    void setPages(const QList<QSizeF>& pointSizes);
    void clear();
    int pageCount() const { return int(m_sizes.size()); }
    int currentPage() const;
    // The width in pixels the first page will be asked at if it is the widest page and the pages
    // overflow the view, fitted to its width; 0 when it cannot be told before the pages are known.
    int firstPageWidthGuess() const;
    bool isFitToWidth() const { return m_fit; }
    double scale() const { return m_scale; }
    // Multiplies the shown size, keeping the page at the top of the view in place.
    void zoomBy(double factor);
    void showPicture(int page, const QImage& image);
    void markUnreadable(int page);
    bool hasPicture(int page) const { return m_pictures.contains(page); }
    QRect pageRect(int page) const { return m_layout.pages.value(page); }

Q_SIGNALS:
    void wanted(const QList<PdfRenderClient::PageRequest>& pages);
    void currentPageChanged(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void relayout();
    void askForPictures();
    void dropFarPictures(int first, int last);
    void noteCurrentPage();

    QList<QSizeF> m_sizes;
    pdf_page_layout::Layout m_layout;
    bool m_fit = true;
    double m_scale = pdf_page_layout::kPixelsPerPointAt100;
    QHash<int, QImage> m_pictures;
    QSet<int> m_unreadable;
    QTimer* m_ask = nullptr;
    int m_current = -1;
};
