// Draws the program's SVG icon as PNG files of the given sizes, for the icon theme:
//   zarnmap_render_icon ICON.svg OUT_DIR NAME SIZE...  ->  OUT_DIR/SIZExSIZE/apps/NAME.png
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

// Draws the icon once for each requested size, into a transparent square image.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    // Program, icon, folder, name and at least one size make five arguments.
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: %s ICON.svg OUT_DIR NAME SIZE...\n", argv[0]);
        return 2;
    }
    QSvgRenderer renderer(args[1]);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    for (const QString& sizeText : args.mid(4)) {
        const int size = sizeText.toInt();
        // toInt gives 0 for text that is not a number, so bad input stops here with status 2, and
        // sizes already written are kept.
        if (size <= 0)
            return 2;
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // With no target rectangle, the renderer fills the whole image.
        renderer.render(&painter);
        // Painting is ended before the image is saved.
        painter.end();
        // Size 48 gives OUT_DIR/48x48/apps.
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args[2]).arg(size);
        QDir().mkpath(folder);
        if (!image.save(QStringLiteral("%1/%2.png").arg(folder, args[3])))
            return 1;
    }
    return 0;
}
