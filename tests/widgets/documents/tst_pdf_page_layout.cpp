/*
 * Tests the pure geometry of pdf_page_layout: scaling that fits the widest page to a width within
 * the zoom limits, stacking pages in a centred column with margins and spacing, finding the
 * visible and current pages for a scroll range, and limiting render sizes to what the PDF helper
 * accepts.
 */
#include "services/pdf/pdf_render_protocol.h"
#include "widgets/documents/pdf_page_layout.h"

#include <QTest>

using namespace pdf_page_layout;

class TestPdfPageLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pagesStackInACentredColumn() {
        const QList<QSizeF> pages{{600, 800}, {300, 400}, {600, 800}};
        // The widest page is 600 points and the width is 616, so scale 1 leaves 8 on each side.
        const double scale = fitWidthScale(pages, 616);
        QCOMPARE(scale, 1.0);
        const Layout l = layout(pages, scale, 616);
        QCOMPARE(l.pages[0], QRect(kMargin, kMargin, 600, 800));
        // Narrower pages are centred: (616 − 300) / 2 = 158.
        QCOMPARE(l.pages[1], QRect(158, kMargin + 800 + kSpacing, 300, 400));
        QCOMPARE(l.content, QSize(616, kMargin + 800 + kSpacing + 400 + kSpacing + 800 + kMargin));
        QCOMPARE(visiblePages(l, 0, 100), std::make_pair(0, 0));
        // Range 805–900 covers the end of page 0 and the top of page 1, so both indexes are
        // returned.
        QCOMPARE(visiblePages(l, 805, 900), std::make_pair(0, 1));
        // Past the content there is no visible page, which is shown as last < first.
        QCOMPARE(visiblePages(l, 5000, 6000), std::make_pair(0, -1));
        QCOMPARE(currentPage(l, 1000, 200), 1);
        // A scroll far beyond the end gives the last page.
        QCOMPARE(currentPage(l, 99999, 200), 2);
    }

    void fitStaysWithinTheZoomLimits() {
        // A tiny page in a wide view would need a huge scale, so the result is held to the maximum
        // zoom.
        QCOMPARE(fitWidthScale({{10, 10}}, 5000), kMaxZoom * kPixelsPerPointAt100);
        QCOMPARE(fitWidthScale({{100000, 10}}, 400), kMinZoom * kPixelsPerPointAt100);
    }

    // A document may claim pages no scroll range could hold: the column is shown smaller instead
    // of overflowing.
    void hugeClaimsStayInRange() {
        // 20000 pages of 900000 points each would overflow a plain stack.
        const QList<QSizeF> pages(20000, QSizeF(900000, 900000));
        const Layout l = layout(pages, 8.0, 400);
        // Content height must stay positive and below 2^30, yet pages must still go down in order.
        QVERIFY(l.content.height() > 0 && l.content.height() < (1 << 30));
        QVERIFY(l.pages.last().top() > l.pages.first().top());
    }

    void renderSizesStayWithinTheHelpersLimits_data() {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("as shown") << QSize(400, 566) << 1.0 << QSize(400, 566);
        QTest::newRow("high density") << QSize(400, 566) << 2.0 << QSize(800, 1132);
        QTest::newRow("cut to the pixel budget") << QSize(8000, 8000) << 1.0 << QSize(4096, 4096);
        // Longest side is held to 16384, and the width is scaled with it: 100 × 16384 / 40000 =
        // 40.96, giving 40.
        QTest::newRow("cut to the longest side") << QSize(100, 40000) << 1.0 << QSize(40, 16384);
        // A page with no width gives an empty size, which the last check accepts.
        QTest::newRow("empty") << QSize(0, 10) << 1.0 << QSize();
    }

    void renderSizesStayWithinTheHelpersLimits() {
        QFETCH(QSize, page);
        QFETCH(double, ratio);
        QFETCH(QSize, pixels);
        const QSize got = renderPixels(page, ratio);
        QCOMPARE(got, pixels);
        QVERIFY(got.isEmpty() || pdf_render::isAcceptedPageSize(got));
    }
};

QTEST_MAIN(TestPdfPageLayout)
#include "tst_pdf_page_layout.moc"
