#include "app/app.h"
#include "app/app_icon.h"
#include "app/app_identity.h"
#include "app/app_window.h"
#include "app/zarn_map_app.h"
#include "desktop_test_support.h"
#include "state/zarn_map_controller.h"
#include "widgets/ui_context.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The window at scale factors 1, 1.5 and 2 on a real (virtual) X display, and the icon at each.
class TstHiDpi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void iconIsDrawnForEachScale_data();
    void iconIsDrawnForEachScale();
    void windowAtScaleFactors_data();
    void windowAtScaleFactors();
};

namespace {

constexpr QSize kWindowSize(800, 500);

QImage renderedSvg(int pixels) {
    QSvgRenderer renderer(QStringLiteral(":/icons/zarnmap.svg"));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

// Child process: shows the window on the X display it was started on and saves a screenshot.
int shoot(const QString& documents, const QString& out) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    int argc = 1;
    char name[] = "tst_hidpi";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    setApplicationIdentity();
    ZarnMapApp zarnMap(
        ZarnMapApp::Options{.documentsFolder = documents, .uiLanguages = QStringList{"en"}, .dark = false});
    zarnMap.window().resize(kWindowSize);
    zarnMap.show();
    if (!QTest::qWaitForWindowExposed(&zarnMap.window()))
        return 3;
    if (!QTest::qWaitFor([&] { return !zarnMap.controller().isLoading(); }, 10000))
        return 5;
    zarnMap.context().showMessage(QStringLiteral("Map saved."));
    QTest::qWait(400);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(zarnMap.window().winId());
    if (!shot.save(out))
        return 4;
    // What the task bar reads from the window: its class and its icons.
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    if (!xprop.isEmpty()) {
        const ToolRun props =
            runTool(xprop, {QStringLiteral("-id"), QString::number(zarnMap.window().winId()),
                            QStringLiteral("WM_CLASS"), QStringLiteral("_NET_WM_ICON")});
        QFile file(out + QStringLiteral(".xprop"));
        if (!file.open(QIODevice::WriteOnly) || file.write(props.output.toUtf8()) < 0)
            return 6;
    }
    return 0;
}

} // namespace

void TstHiDpi::iconIsDrawnForEachScale_data() {
    QTest::addColumn<int>("logical");
    QTest::addColumn<qreal>("scale");
    for (int logical : {16, 32, 48, 64})
        for (qreal scale : {1.0, 1.5, 2.0})
            QTest::addRow("%d at %.1fx", logical, scale) << logical << scale;
}

void TstHiDpi::iconIsDrawnForEachScale() {
    QFETCH(int, logical);
    QFETCH(qreal, scale);
    const QPixmap pixmap = appIcon().pixmap(QSize(logical, logical), scale);
    const int pixels = qRound(logical * scale);
    QCOMPARE(pixmap.size(), QSize(pixels, pixels));
    // Drawn from the SVG at the device size itself, not scaled from another size.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1.0);
    QCOMPARE(image, renderedSvg(pixels));
}

void TstHiDpi::windowAtScaleFactors_data() {
    QTest::addColumn<QString>("factor");
    QTest::newRow("1x") << "1";
    QTest::newRow("1.5x") << "1.5";
    QTest::newRow("2x") << "2";
}

void TstHiDpi::windowAtScaleFactors() {
    QFETCH(QString, factor);
    REQUIRE_TOOL(xvfbRun, "xvfb-run");
    QTemporaryDir documents;
    const QString out = QStringLiteral(ZARNMAP_BINARY_DIR "/screenshots/window-%1x.png").arg(factor);
    QDir().mkpath(QFileInfo(out).absolutePath());
    QFile::remove(out);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), factor);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    const ToolRun run =
        runTool(xvfbRun,
                {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 2000x1400x24"),
                 QCoreApplication::applicationFilePath(), QStringLiteral("--shoot"), documents.path(), out},
                env, 60000);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    const QImage shot(out);
    QVERIFY(!shot.isNull());
    // Every logical pixel is drawn with factor x factor device pixels.
    const double scale = factor.toDouble();
    QCOMPARE(shot.size(), QSize(qRound(kWindowSize.width() * scale), qRound(kWindowSize.height() * scale)));
    // Text is drawn at the device resolution: anti-aliased edges have many grey levels, and the
    // count grows with the scale rather than the picture being a blown-up 1x one.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            colours.insert(shot.pixel(x, y));
    QVERIFY2(colours.size() > 20, qPrintable(QString::number(colours.size())));

    // The window's class is the desktop entry's StartupWMClass, and it carries the icon in every
    // size, so the task bar groups it under the entry and shows the icon.
    REQUIRE_TOOL(xprop, "xprop");
    QFile props(out + QStringLiteral(".xprop"));
    QVERIFY(props.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(props.readAll());
    QVERIFY2(text.contains(
                 QStringLiteral("WM_CLASS(STRING) = \"tst_hidpi\", \"%1\"").arg(QLatin1String(kWindowClass))),
             qPrintable(text.left(300)));
    // Drawn for the screen's scale: 16, 32 and 48 logical pixels at their device size.
    for (int size : {16, 32, 48}) {
        const int pixels = qRound(size * scale);
        QVERIFY2(text.contains(QStringLiteral("Icon (%1 x %1)").arg(pixels)),
                 qPrintable(QString::number(pixels)));
    }
}

int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], "--shoot") == 0)
        return shoot(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QApplication app(argc, argv);
    TstHiDpi test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_hidpi.moc"
