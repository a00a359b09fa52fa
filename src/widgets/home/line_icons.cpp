/*
 * Turns each Icon value into a small SVG on a 24 by 24 view box and renders it with QSvgRenderer,
 * either as a QIcon through lineIcon or as a square pixmap at a given device pixel ratio. svgFor
 * wraps a shape's elements in a root that sets the stroke color and width, round caps and joins
 * and no fill, and puts the requested color in place of currentColor inside the shape. Every draw
 * builds and parses its SVG again.
 */
#include "widgets/home/line_icons.h"

#include "widgets/line_icon.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace line_icons {
namespace {

// Outlines on a 24 x 24 grid; drawn with round caps and joins.
const char* shape(Icon which) {
    // Each case returns only child elements as a raw literal; svgFor adds the root element around
    // them.
    switch (which) {
    case Icon::settings:
        return R"(<circle cx="12" cy="12" r="3"/><path d="M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3M5.3 5.3l2.1 2.1M16.6 16.6l2.1 2.1M5.3 18.7l2.1-2.1M16.6 7.4l2.1-2.1"/><circle cx="12" cy="12" r="6.5"/>)";
    case Icon::trash:
        return R"(<path d="M4 6.5h16M9.5 6.5V4h5v2.5M6 6.5l1 14h10l1-14M10 10.5v6M14 10.5v6"/>)";
    case Icon::home:
        return R"(<path d="M3.5 11 12 4l8.5 7M6 9v11h4.5v-6h3v6H18V9"/>)";
    case Icon::sweep:
        return R"(<path d="M14 3l-4.5 9M6 12.5h9l2 8H4zM8.5 16.5l-.8 4M12 16.5v4"/>)";
    case Icon::upload:
        return R"(<path d="M12 16V4M7 9l5-5 5 5M4.5 15.5v4h15v-4"/>)";
    case Icon::plus:
        return R"(<path d="M12 5v14M5 12h14"/>)";
    case Icon::file:
        return R"(<path d="M6 3h8l4 4v14H6zM14 3v4h4"/>)";
    case Icon::document:
        return R"(<path d="M6 3h8l4 4v14H6zM14 3v4h4M9 12h6M9 15.5h6M9 19h4"/>)";
    case Icon::tree:
        return R"(<rect x="9" y="3" width="6" height="4.5" rx="1"/><rect x="3" y="16.5" width="6" height="4.5" rx="1"/><rect x="15" y="16.5" width="6" height="4.5" rx="1"/><path d="M12 7.5v4.5M6 16.5V12h12v4.5"/>)";
    case Icon::search:
        return R"(<circle cx="10.5" cy="10.5" r="6"/><path d="M15 15l5.5 5.5"/>)";
    case Icon::sort:
        return R"(<path d="M4 7h16M7 12h10M10 17h4"/>)";
    case Icon::refresh:
        return R"(<path d="M19.5 12a7.5 7.5 0 1 1-2.2-5.3M19.5 4v4.5H15"/>)";
    case Icon::moreVertical:
        return R"(<circle cx="12" cy="5.5" r="1.3" fill="currentColor"/><circle cx="12" cy="12" r="1.3" fill="currentColor"/><circle cx="12" cy="18.5" r="1.3" fill="currentColor"/>)";
    case Icon::tag:
        return R"(<path d="M3.5 12.5V4h8.5l8.5 8.5-8 8z"/><circle cx="8" cy="8.5" r="1.3"/>)";
    case Icon::mail:
        return R"(<rect x="3" y="5.5" width="18" height="13" rx="1.5"/><path d="M3.5 6.5l8.5 6.5 8.5-6.5"/>)";
    case Icon::copyright:
        return R"(<circle cx="12" cy="12" r="9"/><path d="M14.8 9.4a3.7 3.7 0 1 0 0 5.2"/>)";
    case Icon::heart:
        return R"(<path d="M12 20s-7.5-4.6-7.5-10A4.2 4.2 0 0 1 12 7.6 4.2 4.2 0 0 1 19.5 10c0 5.4-7.5 10-7.5 10z"/>)";
    case Icon::archive:
        return R"(<rect x="3" y="4" width="18" height="4.5" rx="1"/><path d="M5 8.5V20h14V8.5M10 12.5h4"/>)";
    case Icon::unarchive:
        return R"(<rect x="3" y="4" width="18" height="4.5" rx="1"/><path d="M5 8.5V20h14V8.5M12 17.5v-6M9.5 14l2.5-2.5 2.5 2.5"/>)";
    case Icon::back:
        return R"(<path d="M20 12H4.5M10.5 6l-6 6 6 6"/>)";
    case Icon::dropDown:
        return R"(<path d="M7.5 10l4.5 4.5 4.5-4.5"/>)";
    case Icon::close:
        return R"(<path d="M6 6l12 12M18 6L6 18"/>)";
    }
    // A value outside the cases gives an empty body, so the SVG has a root and draws nothing.
    return "";
}

QByteArray svgFor(Icon which, const QColor& color) {
    QByteArray body(shape(which));
    // HexRgb drops alpha, so a color's opacity is not carried into the drawing.
    const QByteArray colorName = color.name(QColor::HexRgb).toLatin1();
    // Every currentColor in the shape becomes the requested color, so shapes that fill with it
    // match the stroke.
    body.replace("currentColor", colorName);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"" +
           colorName + "\" stroke-width=\"1.8\" stroke-linecap=\"round\" stroke-linejoin=\"round\">" + body +
           "</svg>";
}

} // namespace

QIcon icon(Icon which, const QColor& color) {
    return lineIcon(
        [which](QPainter& p, const QColor& ink) {
            QSvgRenderer renderer(svgFor(which, ink));
            renderer.render(&p, QRectF(0, 0, 24, 24));
        },
        color);
}

QPixmap pixmap(Icon which, const QColor& color, int size, qreal devicePixelRatio) {
    // The buffer is sized in device pixels: size 20 at a ratio of 2 gives 40 by 40.
    QPixmap result(QSize(size, size) * devicePixelRatio);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before drawing.
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        QSvgRenderer renderer(svgFor(which, color));
        // The target rectangle is in device pixels too, so the icon fills the whole buffer.
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size, size) * devicePixelRatio));
    }
    // Set after painting, the ratio makes the 40 by 40 buffer show at 20 logical pixels.
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

} // namespace line_icons
