#include "widgets/icons/icon_set.h"
#include "widgets/theme/color_scheme.h"

#include <QHash>
#include <QImage>
#include <QTest>

namespace {

QImage render(Glyph glyph, const QColor& ink, int size, qreal ratio) {
    return glyphPixmap(glyph, ink, size, ratio).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The ink of an image, summed over its pixels.
qint64 totalAlpha(const QImage& image) {
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y));
    return sum;
}

QList<QColor> inks() {
    return {ColorScheme::fromSeed(ColorScheme::appSeed(), false).onSurface,
            ColorScheme::fromSeed(ColorScheme::appSeed(), true).onSurface,
            ColorScheme::fromSeed(ColorScheme::stageSeed(), true).primary};
}

} // namespace

class TestIconSet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every glyph paints something, at the size asked, in the ink and nothing else: a glyph that
    // falls through its switch or keeps a drawing's own colour shows here.
    void everyGlyphPaintsInItsInk() {
        for (int i = 0; i < kGlyphCount; ++i)
            for (const QColor& ink : inks())
                for (int size : {20, 48})
                    for (qreal ratio : {1.0, 2.0}) {
                        const auto glyph = Glyph(i);
                        const QPixmap pixmap = glyphPixmap(glyph, ink, size, ratio);
                        QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(size, size));
                        const QImage image = render(glyph, ink, size, ratio);
                        int painted = 0;
                        for (int y = 0; y < image.height(); ++y)
                            for (int x = 0; x < image.width(); ++x) {
                                const QRgb pixel = image.pixel(x, y);
                                if (qAlpha(pixel) < 160)
                                    continue;
                                ++painted;
                                if (std::abs(qRed(pixel) - ink.red()) > 3 ||
                                    std::abs(qGreen(pixel) - ink.green()) > 3 ||
                                    std::abs(qBlue(pixel) - ink.blue()) > 3)
                                    QFAIL(qPrintable(QStringLiteral("glyph %1 paints %2 in %3")
                                                         .arg(i)
                                                         .arg(QColor(pixel).name(), ink.name())));
                            }
                        QVERIFY2(painted > 0, qPrintable(QString::number(i)));
                    }
    }

    // Each glyph is drawn once: two entries that look the same are one glyph under two names.
    void noTwoGlyphsLookAlike() {
        QHash<QByteArray, int> seen;
        for (int i = 0; i < kGlyphCount; ++i) {
            const QImage image = render(Glyph(i), Qt::black, 48, 1.0);
            const QByteArray key(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
            QVERIFY2(!seen.contains(key),
                     qPrintable(QStringLiteral("glyphs %1 and %2").arg(seen.value(key)).arg(i)));
            seen.insert(key, i);
        }
    }

    // A disabled icon is the same drawing, dimmed.
    void disabledIconsAreDimmed() {
        const QColor ink = inks().first();
        for (int i = 0; i < kGlyphCount; ++i) {
            const QIcon icon = glyphIcon(Glyph(i), ink);
            const auto alpha = [&](QIcon::Mode mode) {
                return totalAlpha(
                    icon.pixmap(QSize(24, 24), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32));
            };
            QVERIFY2(alpha(QIcon::Disabled) < alpha(QIcon::Normal) * 0.6, qPrintable(QString::number(i)));
        }
    }

    // The scalable icon draws what the pixmap draws, and the stage's fixed pixmaps are the same drawing.
    void iconsMatchThePixmaps() {
        const QColor ink = inks().first();
        for (int i = 0; i < kGlyphCount; ++i) {
            const QImage expected = render(Glyph(i), ink, 48, 1.0);
            const auto asImage = [](const QIcon& icon) {
                return icon.pixmap(QSize(48, 48), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
            };
            QCOMPARE(asImage(glyphIcon(Glyph(i), ink)), expected);
            QCOMPARE(asImage(glyphPixmapIcon(Glyph(i), ink)), expected);
        }
    }
};

QTEST_MAIN(TestIconSet)
#include "tst_icon_set.moc"
