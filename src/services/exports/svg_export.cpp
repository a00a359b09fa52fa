/*
 * Builds the exported sheet as SVG text from string pieces: edgeOf turns a routed connection into
 * an Edge, edgesFragment and nodeFragment write the drawing parts, and document wraps them with
 * the background, the title and a group shifted down by the title band. Every computed coordinate
 * goes through number and every text through escape, which first drops characters XML cannot hold.
 * The only state is the arrow marker string, built once on first use from the edge colour.
 */
#include "services/exports/svg_export.h"

#include "painting/sheet_style.h"

#include <QRegularExpression>
#include <cmath>

namespace SvgExport {

namespace {

// A list of families, so a viewer without the first falls back to the next; every text element
// uses it.
const QString kFontFamily = QStringLiteral("Arial, Helvetica, sans-serif");
// The title's baseline: the sheet draws the title from its top at kTitleY.
constexpr double kTitleBaseline = 30;
// Labels sit up and to the right of their arrow's midpoint.
constexpr double kLabelOffset = 8;

// A sheet constant as written in attributes: the shortest form ("18", "1.2").
QString plain(double value) {
    // QString::number's default general format with six significant digits, so whole values print
    // without a fraction.
    return QString::number(value);
}

// The sheet's texts are bold (SheetStyle::font(size, true)).
const QString kBold = QStringLiteral("700");

// Starts with a space so calls chain straight after a tag name; `value` goes in as given, so
// callers escape it first when it may hold text.
QString attribute(const char* name, const QString& value) {
    return QLatin1Char(' ') + QLatin1String(name) + QStringLiteral("=\"") + value + QLatin1Char('"');
}

// Both coordinates through number, space-separated: (3, 4.5) gives "3.00 4.50".
QString point(const QPointF& p) {
    return number(p.x()) + QLatin1Char(' ') + number(p.y());
}

// A polyline gives "M s L c1 L c2 L e", three straight segments through both control points; a
// curve gives "M s C c1 c2 e", one cubic Bézier.
QString pathData(const Edge& edge) {
    const QString joint = edge.isPolyline ? QStringLiteral(" L ") : QStringLiteral(" C ");
    const QString between = edge.isPolyline ? QStringLiteral(" L ") : QStringLiteral(" ");
    return QStringLiteral("M ") + point(edge.start) + joint + point(edge.control1) + between +
           point(edge.control2) + between + point(edge.end);
}

// Built on the first call with the edge colour at that moment; the marker's point (8, 5) sits on
// the path's end, and auto-start-reverse turns the arrow along the path there.
const QString& markerDefinition() {
    static const QString definition =
        QStringLiteral(
            "<defs><marker id=\"arrow\" viewBox=\"0 0 10 10\" refX=\"8\" refY=\"5\" markerWidth=\"7\" "
            "markerHeight=\"7\" orient=\"auto-start-reverse\"><path d=\"M 0 0 L 10 5 L 0 10\" fill=\"none\" "
            "stroke=\"%1\" stroke-width=\"1.8\"/></marker></defs>")
            .arg(hex(SheetStyle::edgeColor()));
    return definition;
}

// The type defaults to PNG when the node has none. The stored bytes go after ";base64," unchanged,
// read as UTF-8 text. The URI is written under both href and xlink:href so readers of either form
// find it, and "slice" fills the area, cropping what overflows.
QString imageElement(const ZarnNode& node, const QRectF& imageArea) {
    const QString mime = node.imageMimeType().value_or(QStringLiteral("image/png"));
    // Only reached when node.hasImage() is true, so the optional is read without a check.
    const QByteArray& data = *node.imageData();
    QString uri;
    uri.reserve(data.size() + mime.size() + 16);
    uri += QStringLiteral("data:") + mime + QStringLiteral(";base64,") + QString::fromUtf8(data);
    const QString href = escapeAttribute(uri);
    return QStringLiteral("<image") + attribute("href", href) + attribute("xlink:href", href) +
           attribute("x", number(imageArea.x())) + attribute("y", number(imageArea.y())) +
           attribute("width", number(imageArea.width())) + attribute("height", number(imageArea.height())) +
           attribute("preserveAspectRatio", QStringLiteral("xMidYMid slice")) + QStringLiteral("/>");
}

// Wraps the trimmed text to the text area with the given measure and writes one centred <text> per
// line; the block is centred vertically, each baseline one font size below the top of its line.
QString textLines(const ZarnNode& node, const QRectF& box, const SheetStyle::NodeGeometry& geometry,
                  const SheetText::Measure& measure) {
    const QRectF& area = geometry.textArea;
    const QStringList lines =
        SheetText::wrap(node.text().trimmed(), area.height(), SheetText::fitsWithin(measure, area.width()));
    const double lineHeight = SheetStyle::kLineHeight;
    const double extra = std::max((area.height() - lines.size() * lineHeight) / 2, 0.0);
    // The horizontal centre is the box's, not the text area's; text-anchor middle centres each
    // line on it.
    const QString x = number(box.x() + box.width() / 2);
    QString out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        out += QStringLiteral("<text") + attribute("x", x) +
               attribute("y", number(area.top() + extra + SheetStyle::kNodeFontSize +
                                     static_cast<double>(i) * lineHeight)) +
               attribute("text-anchor", QStringLiteral("middle")) +
               attribute("fill", hex(SheetStyle::nodeTextColor())) + attribute("font-family", kFontFamily) +
               attribute("font-size", plain(SheetStyle::kNodeFontSize)) + attribute("font-weight", kBold) +
               QLatin1Char('>') + escape(lines[i]) + QStringLiteral("</text>");
    }
    return out;
}

// Control characters and lone surrogates may not appear in XML at all, even escaped; a file holding
// one would not open, so they are left out.
QString withoutXmlForbidden(const QString& text) {
    // True for control characters other than tab, LF and CR, for U+FFFE and U+FFFF, and for a
    // surrogate not in a high-then-low pair; a proper pair stays because each half sees its
    // partner.
    const auto forbidden = [&](qsizetype i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x20)
            return c != u'\t' && c != u'\n' && c != u'\r';
        if (c == 0xFFFE || c == 0xFFFF)
            return true;
        if (QChar::isHighSurrogate(c))
            return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
        if (QChar::isLowSurrogate(c))
            return i == 0 || !text.at(i - 1).isHighSurrogate();
        return false;
    };
    // Finds the first forbidden unit; when there is none the text is returned as it is and no new
    // string is built.
    qsizetype i = 0;
    while (i < text.size() && !forbidden(i))
        ++i;
    if (i == text.size())
        return text;
    QString out = text.left(i);
    for (; i < text.size(); ++i) {
        if (!forbidden(i))
            out += text.at(i);
    }
    return out;
}

} // namespace

// The points and polyline flag come from the route, the reference flag and label from the model
// edge.
Edge edgeOf(const ZarnEdge& edge, const EdgeConnection& route) {
    return {route.start(),      route.control1(),   route.control2(), route.end(),
            route.isPolyline(), edge.isReference(), edge.label(),     route.pointAt(0.5)};
}

// Two fixed decimals: 1.5 gives "1.50". NaN and infinities give "0.00" so no attribute carries
// "nan" or "inf", and a value that rounds to negative zero, such as -0.004, gives "0.00" rather
// than "-0.00".
QString number(double value) {
    if (!std::isfinite(value))
        return QStringLiteral("0.00");
    QString text = QString::number(value, 'f', 2);
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    return text;
}

// Ampersands are replaced first so the "&" of the later &lt; and &gt; is not escaped again; quotes
// are left to escapeAttribute.
QString escape(const QString& text) {
    QString out = withoutXmlForbidden(text);
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}

QString escapeAttribute(const QString& text) {
    return escape(text).replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

// Each character outside ASCII letters, digits, "_" and "-" becomes "-": "a.b c" gives "a-b-c".
QString svgId(const QString& nodeId) {
    static const QRegularExpression unsafe(QStringLiteral("[^a-zA-Z0-9_-]"));
    return QString(nodeId).replace(unsafe, QStringLiteral("-"));
}

QString clipId(const QString& nodeId) {
    return QStringLiteral("nodeClip-") + svgId(nodeId);
}

// Red, green and blue as two upper-case hex digits each, alpha dropped: (255, 128, 0) gives
// "#FF8000".
QString hex(const QColor& color) {
    return QStringLiteral("#%1%2%3")
        .arg(color.red(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// One <path> per edge in list order; reference edges also get the arrow at their end and, when
// their trimmed label is not empty, a label placed kLabelOffset right of and above the midpoint.
QString edgesFragment(const QList<Edge>& edges) {
    QString out;
    bool markerWritten = false;
    for (const Edge& edge : edges) {
        if (edge.isReference && !markerWritten) {
            out += markerDefinition();
            markerWritten = true;
        }
        out += QStringLiteral("<path") + attribute("d", pathData(edge)) +
               attribute("fill", QStringLiteral("none")) + attribute("stroke", hex(SheetStyle::edgeColor())) +
               attribute("stroke-width", plain(SheetStyle::kEdgeWidth)) +
               attribute("stroke-linecap", QStringLiteral("round"));
        if (edge.isReference)
            out += attribute("marker-end", QStringLiteral("url(#arrow)"));
        out += QStringLiteral("/>");
        const QString label = edge.label.trimmed();
        if (edge.isReference && !label.isEmpty()) {
            out += QStringLiteral("<text") + attribute("x", number(edge.midpoint.x() + kLabelOffset)) +
                   attribute("y", number(edge.midpoint.y() - kLabelOffset)) +
                   attribute("fill", hex(SheetStyle::labelColor())) + attribute("font-family", kFontFamily) +
                   attribute("font-size", plain(SheetStyle::kLabelFontSize)) + QLatin1Char('>') +
                   escape(label) + QStringLiteral("</text>");
        }
    }
    return out;
}

// The box is written twice: inside a clipPath with the same rounded corners, and filled with the
// node's colour and bordered. The image and text go in a group clipped to that path, so neither
// spills past the rounded corners; the clip id is built from the node id.
QString nodeFragment(const ZarnNode& node, const QRectF& box, const SheetText::Measure& measure) {
    const bool hasImage = node.hasImage();
    const SheetStyle::NodeGeometry geometry = SheetStyle::nodeGeometry(box, hasImage);
    const QString clip = clipId(node.id());
    const QString x = number(box.x());
    const QString y = number(box.y());
    const QString w = number(box.width());
    const QString h = number(box.height());
    const QString boxAttributes = attribute("x", x) + attribute("y", y) + attribute("width", w) +
                                  attribute("height", h) + attribute("rx", plain(SheetStyle::kCornerRadius));
    QString out = QStringLiteral("<g>\n");
    out += QStringLiteral("  <defs><clipPath") + attribute("id", clip) + QStringLiteral("><rect") +
           boxAttributes + QStringLiteral("/></clipPath></defs>\n");
    out += QStringLiteral("  <rect") + boxAttributes +
           attribute("fill", hex(SheetStyle::nodeFill(node.colorIndex()))) +
           attribute("stroke", hex(SheetStyle::borderColor())) +
           attribute("stroke-width", plain(SheetStyle::kBorderWidth)) + QStringLiteral("/>\n");
    out += QStringLiteral("  <g") +
           attribute("clip-path", QStringLiteral("url(#") + clip + QLatin1Char(')')) + QStringLiteral(">\n");
    // Without an image this line holds only the indent.
    out += QStringLiteral("    ") + (hasImage ? imageElement(node, geometry.imageArea) : QString()) +
           QLatin1Char('\n');
    out += QStringLiteral("    ") + textLines(node, box, geometry, measure) + QLatin1Char('\n');
    out += QStringLiteral("  </g>\n</g>\n");
    return out;
}

QString document(const QString& title, double width, double drawingHeight, const QString& edgesFragment,
                 const QString& nodeFragments) {
    // The title band sits above the drawing, so the file is that much taller than the drawing.
    const double height = drawingHeight + SheetStyle::kTitleBand;
    QString out;
    out.reserve(edgesFragment.size() + nodeFragments.size() + title.size() + 600);
    out += QStringLiteral("<svg") + attribute("xmlns", QStringLiteral("http://www.w3.org/2000/svg")) +
           attribute("xmlns:xlink", QStringLiteral("http://www.w3.org/1999/xlink")) +
           attribute("width", number(width)) + attribute("height", number(height)) +
           attribute("viewBox", QStringLiteral("0 0 ") + number(width) + QLatin1Char(' ') + number(height)) +
           QStringLiteral(">\n");
    out += QStringLiteral("  <rect width=\"100%\" height=\"100%\"") +
           attribute("fill", hex(SheetStyle::sheetColor())) + QStringLiteral("/>\n");
    out += QStringLiteral("  <text") + attribute("x", plain(SheetStyle::kTitleX)) +
           attribute("y", plain(kTitleBaseline)) + attribute("fill", hex(SheetStyle::titleColor())) +
           attribute("font-family", kFontFamily) + attribute("font-size", plain(SheetStyle::kTitleFontSize)) +
           attribute("font-weight", kBold) + QLatin1Char('>') + escape(title) + QStringLiteral("</text>\n");
    // Edges and nodes are in drawing coordinates and are shifted down by the title band here;
    // edges come first so the nodes paint over their ends.
    out += QStringLiteral("  <g") +
           attribute("transform",
                     QStringLiteral("translate(0 ") + number(SheetStyle::kTitleBand) + QLatin1Char(')')) +
           QStringLiteral(">\n");
    out += QStringLiteral("    ") + edgesFragment + QLatin1Char('\n');
    out += QStringLiteral("    ") + nodeFragments + QLatin1Char('\n');
    out += QStringLiteral("  </g>\n</svg>\n");
    return out;
}

} // namespace SvgExport
