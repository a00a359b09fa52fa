// Walks every screen and dialog in both themes and both languages at 700 pixels wide and looks at
// what is drawn: each visible text reaches 4.5:1 against its own background and each check box 3:1,
// and no button, chip or label text is cut (elided or clipped) unless a tooltip holds all of it.
// With ZARNMAP_SHOTS_DIR set, `shots` also writes a picture of every stop there, in every look and
// at 700 and 1,600 pixels wide (scripts/shots.sh).
#include "interface_tour.h"

#include "widgets/theme/color_scheme.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

// Result of measuring one rectangle of a grabbed picture; contrast starts at 1, so an area of a
// single colour measures exactly 1 and fails every threshold used below.
struct Crop {
    QColor background;   // the colour most pixels have
    double contrast = 1; // the strongest contrast of any pixel against it
};

// Counts every colour in the area, clipped to the picture, and takes the commonest one as the
// background. For example, 700 white, 250 black and 50 grey pixels give a white background, and
// the contrast is the highest ratio any of the three colours reaches against white.
Crop measure(const QImage& image, const QRect& area) {
    const QRect rect = area.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        // Reading whole scan lines as QRgb depends on the picture being 32 bits per pixel; audit
        // converts its grab to Format_RGB32 before measuring.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // The alpha byte is forced to opaque, so colours that differ only in alpha are counted as
        // one.
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[line[x] | 0xFF000000u];
    }
    Crop crop;
    // An area wholly outside the picture leaves no counts: the background stays a default QColor
    // and the contrast stays 1.
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // The comparison is strict, so on a tie the colour met first in the hash's order stays the
        // background.
        if (it.value() > most) {
            most = it.value();
            crop.background = QColor::fromRgb(it.key());
        }
    }
    // The background measured against itself cannot raise the value above its starting 1.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        crop.contrast =
            std::max(crop.contrast, ColorScheme::contrast(QColor::fromRgb(it.key()), crop.background));
    return crop;
}

// Returns the text a user reads on the widget. Picture labels and icon-only tool buttons give an
// empty text, so audit skips them unless they are check boxes. The tool-button test must come
// before the QAbstractButton test because a QToolButton is also a QAbstractButton. Check boxes and
// push buttons return their text through the QAbstractButton branch.
QString shownText(const QWidget* widget) {
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->pixmap().isNull() ? label->text() : QString();
    if (auto* tool = qobject_cast<const QToolButton*>(widget))
        return tool->toolButtonStyle() == Qt::ToolButtonIconOnly ? QString() : tool->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->currentText();
    return {};
}

// Mnemonic ampersands are removed and the text is trimmed before the search, so a button shown as
// "&Save " is covered by a tooltip containing "Save".
bool tooltipHolds(const QWidget* widget, const QString& text) {
    QString plain = text;
    plain.remove(QLatin1Char('&'));
    return !widget->toolTip().isEmpty() && widget->toolTip().contains(plain.trimmed());
}

// Why the text of `widget` is cut, or an empty text when it shows whole.
QString cut(const QWidget* widget, const QString& text) {
    // All widths below are measured in the widget's own font, not the application font.
    const QFontMetrics metrics(widget->font());
    // U+2026 is the horizontal ellipsis, so the text was already shortened before it was drawn.
    if (text.contains(QChar(0x2026)))
        return QStringLiteral("elided");
    if (auto* label = qobject_cast<const QLabel*>(widget)) {
        // Rich text is not measured at all, because its drawn width is not the plain advance of
        // its markup.
        if (Qt::mightBeRichText(text) && label->textFormat() != Qt::PlainText)
            return {};
        // The usable width is the contents rectangle minus the label's margin on both sides.
        const int width = label->contentsRect().width() - 2 * label->margin();
        if (label->wordWrap()) {
            // A wrapped label counts as cut only when the height needed at its present width is
            // more than its real height plus one pixel of slack.
            if (label->heightForWidth(label->width()) > label->height() + 1)
                return QStringLiteral("wrapped text taller than the label");
            return {};
        }
        // Each line is measured on its own, with one pixel of slack. A 212 px line in 200 px
        // reports "212 px of text in 200 px".
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            if (metrics.horizontalAdvance(line) > width + 1)
                return QStringLiteral("%1 px of text in %2 px")
                    .arg(metrics.horizontalAdvance(line))
                    .arg(width);
        }
        return {};
    }
    if (auto* combo = qobject_cast<const QComboBox*>(widget)) {
        // The text gets a fixed 36 px added. A 150 px text in a 180 px combo needs 186 and reports
        // "needs 186 px, has 180".
        const int needed = metrics.horizontalAdvance(text) + 36;
        return needed > combo->width() ? QStringLiteral("needs %1 px, has %2").arg(needed).arg(combo->width())
                                       : QString();
    }
    // Check boxes are never reported as cut.
    if (qobject_cast<const QCheckBox*>(widget))
        return {};
    // Any other widget is cut when its size hint exceeds its real size by more than one pixel in
    // either direction.
    if (widget->sizeHint().width() > widget->width() + 1 ||
        widget->sizeHint().height() > widget->height() + 1)
        return QStringLiteral("needs %1x%2, has %3x%4")
            .arg(widget->sizeHint().width())
            .arg(widget->sizeHint().height())
            .arg(widget->width())
            .arg(widget->height());
    return {};
}

// Every problem of one stop, one line each.
QStringList audit(const QString& stop, QWidget* top, bool checkCuts) {
    QStringList problems;
    // The grab is converted to Format_RGB32 so that measure can read its scan lines as QRgb.
    const QImage image = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A grab on a high-density screen holds device pixels. With a ratio of 2, a widget at (10,20)
    // sized 100x30 is measured at (20,40) sized 200x60.
    const qreal ratio = image.devicePixelRatio();
    const auto areaOf = [top, ratio](const QWidget* widget, QRect local) {
        const QPoint origin = widget->mapTo(top, local.topLeft());
        return QRect((QPointF(origin) * ratio).toPoint(), (QSizeF(local.size()) * ratio).toSize());
    };
    // Each problem becomes one line in the form stop: class "text": problem.
    const auto report = [&](const QWidget* widget, const QString& text, const QString& problem) {
        problems.append(QStringLiteral("%1: %2 \"%3\": %4")
                            .arg(stop, QLatin1String(widget->metaObject()->className()), text, problem));
    };

    // A menu draws its actions itself and has no child widgets for them. Each action's rectangle
    // is therefore measured against 4.5, with no cut check, and the function returns early.
    if (auto* menu = qobject_cast<QMenu*>(top)) {
        for (QAction* action : menu->actions()) {
            // Separators, hidden or disabled actions and actions without text are not measured.
            if (action->isSeparator() || !action->isVisible() || !action->isEnabled() ||
                action->text().isEmpty())
                continue;
            const Crop crop = measure(image, areaOf(menu, menu->actionGeometry(action)));
            if (crop.contrast < 4.5)
                report(menu, action->text(), QStringLiteral("contrast %1").arg(crop.contrast, 0, 'f', 2));
        }
        return problems;
    }

    // findChildren searches recursively, so nested widgets at any depth are audited.
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        // Widgets that are hidden, fully covered or zero wide are skipped.
        if (!widget->isVisible() || widget->visibleRegion().isEmpty() || widget->width() <= 0)
            continue;
        // The map's own drawing is checked by its painters; the texts here are the interface's.
        const QString text = shownText(widget);
        const bool checkBox = qobject_cast<QCheckBox*>(widget) != nullptr;
        // A check box is measured for contrast even when it has no text.
        if (text.trimmed().isEmpty() && !checkBox)
            continue;
        // Disabled widgets skip the contrast check but still go through the cut check.
        if (widget->isEnabled()) {
            // A label is measured on its contents rectangle, so its frame and margin do not count
            // toward the background.
            const QRect local = qobject_cast<QLabel*>(widget) ? widget->contentsRect() : widget->rect();
            const Crop crop = measure(image, areaOf(widget, local));
            const double minimum = checkBox ? 3.0 : 4.5;
            if (crop.contrast < minimum)
                report(widget, text,
                       QStringLiteral("contrast %1 on %2")
                           .arg(crop.contrast, 0, 'f', 2)
                           .arg(crop.background.name()));
        }
        // When checkCuts is false, or the text is empty, as for a check box without text, no cut
        // check is made.
        if (checkCuts && !text.isEmpty()) {
            const QString why = cut(widget, text);
            // A cut text is accepted only when the tooltip carries the whole text.
            if (!why.isEmpty() && !tooltipHolds(widget, text))
                report(widget, text, QStringLiteral("cut: ") + why);
        }
    }
    return problems;
}

TourLook look(bool dark, bool french, int width) {
    return TourLook{.dark = dark, .french = french, .width = width};
}

} // namespace

class TestInterfaceAudit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Four rows: light and dark themes, each in English and French.
    void readableAndWhole_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("french");
        for (bool dark : {false, true}) {
            for (bool french : {false, true})
                QTest::addRow("%s %s", dark ? "dark" : "light", french ? "fr" : "en") << dark << french;
        }
    }
    // Runs the tour once at 700 px and audits every stop it reaches. The test then requires each
    // of the 17 named stops to have been visited; stops outside the list are allowed. Finally it
    // requires that no problems were found.
    void readableAndWhole() {
        QFETCH(bool, dark);
        QFETCH(bool, french);
        QStringList problems;
        QStringList stops;
        runInterfaceTour(look(dark, french, 700), [&](const QString& stop, QWidget* top) {
            stops.append(stop);
            problems += audit(stop, top, true);
        });
        // The tour reached every screen and dialog it knows.
        for (const char* stop :
             {"home-empty", "home-full", "home-trash", "delete-map", "rename", "tags", "import-mode",
              "settings", "editor-small", "node-menu", "canvas-menu", "color-sheet", "delete-node",
              "preflight", "stage", "presenter", "editor-outline"})
            QVERIFY2(stops.contains(QLatin1String(stop)), stop);
        // All problems go into a single failure message, one per line, after a leading newline.
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("\n") + problems.join(QLatin1Char('\n'))));
    }

    // Makes eight tours (two themes, two languages, two widths) and saves one PNG per stop in each
    // tour. The file name ends with the look's own name.
    void shots() {
        const QString dir = qEnvironmentVariable("ZARNMAP_SHOTS_DIR");
        if (dir.isEmpty())
            QSKIP("pictures only when ZARNMAP_SHOTS_DIR names a folder");
        // mkpath also creates any missing parent folders; if it cannot create the folder, the test
        // fails before any tour runs.
        QVERIFY(QDir().mkpath(dir));
        for (bool dark : {false, true}) {
            for (bool french : {false, true}) {
                for (int width : {700, 1600}) {
                    const TourLook tourLook = look(dark, french, width);
                    runInterfaceTour(tourLook, [&](const QString& stop, QWidget* top) {
                        const QString file = QStringLiteral("%1/%2-%3.png").arg(dir, stop, tourLook.name());
                        // A failed save marks the test as failed, but the QVERIFY returns only
                        // from this callback.
                        QVERIFY(top->grab().save(file));
                    });
                }
            }
        }
    }
};

QTEST_MAIN(TestInterfaceAudit)
#include "tst_interface_audit.moc"
