#include "services/exports/export_sheet_painter.h"

#include "services/exports/export_pictures.h"
#include "painting/sheet_style.h"
#include "painting/sheet_text.h"
#include "services/exports/svg_export.h"
#include "utils/node_layout.h"
#include "utils/text_measurer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <cmath>
#include <numbers>

namespace {

using namespace SheetStyle;

QFont exportFont(double pixelSize, bool bold) {
    NodeLayout::ensureFontsLoaded();
    QFont font(NodeLayout::layoutTextStyle().family);
    font.setPixelSize(static_cast<int>(pixelSize));
    font.setBold(bold);
    // Unhinted, so drawn widths match the widths the layout measured.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

// One line of `text` for a box `width` wide, ending in "..." when cut.
QString singleLine(const QString& text, const QFontMetricsF& metrics, double width) {
    QString line = text;
    for (QChar& c : line) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    const SheetText::Fits fits = [&](const QString& s) { return metrics.horizontalAdvance(s) <= width; };
    if (fits(line))
        return line;
    return SheetText::withEllipsis({line}, fits).constFirst();
}

// Baseline of a line whose box (height `boxHeight`) starts at `top`, glyphs centred in it.
double baselineIn(double top, double boxHeight, const QFontMetricsF& metrics) {
    return top + (boxHeight - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
}

QRectF pointsBounds(const EdgeConnection& route) {
    const QPointF points[] = {route.start(), route.control1(), route.control2(), route.end()};
    double left = points[0].x(), right = left, top = points[0].y(), bottom = top;
    for (const QPointF& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// An open V at the route's end, the wings 12 long at ±π/7 around the arriving direction.
void paintArrowHead(QPainter& painter, const EdgeConnection& route) {
    const QPointF from = route.isPolyline() ? route.control2() : route.pointAt(0.92);
    const QPointF end = route.end();
    const double a = std::atan2(end.y() - from.y(), end.x() - from.x());
    const double spread = std::numbers::pi / 7;
    const QPointF wing1 = end - kArrowHeadLength * QPointF(std::cos(a - spread), std::sin(a - spread));
    const QPointF wing2 = end - kArrowHeadLength * QPointF(std::cos(a + spread), std::sin(a + spread));
    for (const QPointF& p : {wing1, end, wing2}) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return;
    }
    QPainterPath head(wing1);
    head.lineTo(end);
    head.lineTo(wing2);
    painter.drawPath(head);
}

QPen edgePen() {
    return QPen(edgeColor(), kEdgeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

ExportSheetPainter::ExportSheetPainter(Target target, const ExportLayout& layout, const QString& title,
                                       const QList<ZarnNode>& nodes, const QList<ZarnEdge>& edges,
                                       bool rightAngle)
    : m_target(target), m_layout(layout), m_title(title), m_titleFont(exportFont(kTitleFontSize, true)),
      m_nodeFont(exportFont(kNodeFontSize, true)), m_labelFont(exportFont(kLabelFontSize, false)) {
    const QPointF band(0, kTitleBand);
    m_nodes.reserve(nodes.size());
    for (const ZarnNode& node : nodes)
        m_nodes.append({node, layout.boxOf(node).translated(band)});
    const QList<RoutedEdge> routes = layout.routes(edges, nodes, rightAngle);
    m_edges.reserve(routes.size());
    for (const RoutedEdge& routed : routes) {
        const ZarnEdge& edge = edges.at(routed.edgeIndex);
        QRectF bounds = pointsBounds(routed.route).adjusted(-16, -16, 16, 16);
        if (edge.isReference()) {
            const QPointF mid = routed.route.pointAt(0.5);
            bounds =
                bounds.united(QRectF(mid.x() + 8, mid.y() - 24, kLabelMaxWidth, 24).adjusted(-2, -2, 2, 2));
        }
        m_edges.append({edge, routed.route, bounds.translated(band)});
    }
}

void ExportSheetPainter::paint(QPainter& painter, const QRectF& visible) {
    // Pictures of nodes entirely above this band are not needed again.
    for (auto it = m_pictures.begin(); it != m_pictures.end();) {
        if (m_nodes.at(it.key()).box.bottom() + 2 < visible.top())
            it = m_pictures.erase(it);
        else
            ++it;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(QRectF(0, 0, m_layout.width(), m_layout.sheetHeight()).intersected(visible),
                     sheetColor());
    if (visible.top() < kTitleBand)
        paintTitle(painter);
    if (m_target == Target::Pdf)
        paintPdfEdgeLayer(painter);
    else
        paintPngEdges(painter, visible);
    for (qsizetype i = 0; i < m_nodes.size(); ++i) {
        if (m_nodes.at(i).box.adjusted(-2, -2, 2, 2).intersects(visible))
            paintNode(painter, i);
    }
    painter.restore();
    if (m_target == Target::Pdf)
        m_pictures.clear();
}

void ExportSheetPainter::paintTitle(QPainter& painter) const {
    const QFontMetricsF metrics(m_titleFont);
    const double width = std::max(m_layout.width() - 48, 1.0);
    const QString line = singleLine(m_title, metrics, width);
    painter.setFont(m_titleFont);
    painter.setPen(titleColor());
    // PNG: centred in the 44-high band, then moved by (24, 6); PDF: one line whose top is at y 6.
    const double top = m_target == Target::Png ? kTitleY + (kTitleBand - metrics.height()) / 2 : kTitleY;
    painter.drawText(QPointF(kTitleX, top + metrics.ascent()), line);
}

void ExportSheetPainter::paintPngEdges(QPainter& painter, const QRectF& visible) const {
    const QPen pen = edgePen();
    const QFontMetricsF labelMetrics(m_labelFont);
    painter.save();
    painter.translate(0, kTitleBand);
    const QRectF drawingVisible = visible.translated(0, -kTitleBand);
    for (const EdgeItem& item : m_edges) {
        if (!item.bounds.intersects(visible))
            continue;
        const EdgeConnection& route = item.route;
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(route.toPath());
        if (!item.edge.isReference())
            continue;
        paintArrowHead(painter, route);
        const QString label = item.edge.label().trimmed();
        if (label.isEmpty())
            continue;
        const QPointF mid = route.pointAt(0.5);
        const QRectF box(mid.x() + 8, mid.y() - 24, kLabelMaxWidth, 24);
        if (!box.intersects(drawingVisible))
            continue;
        painter.setFont(m_labelFont);
        painter.setPen(labelColor());
        painter.drawText(QPointF(box.left(), baselineIn(box.top(), box.height(), labelMetrics)),
                         singleLine(label, labelMetrics, kLabelMaxWidth));
    }
    painter.restore();
}

void ExportSheetPainter::paintPdfEdgeLayer(QPainter& painter) const {
    QSvgRenderer renderer(edgeLayerSvg().toUtf8());
    if (renderer.isValid())
        renderer.render(&painter, QRectF(0, kTitleBand, m_layout.width(), m_layout.drawingHeight()));
    // The SVG renderer ignores markers, which would leave reference arrows without heads.
    painter.save();
    painter.translate(0, kTitleBand);
    painter.setPen(edgePen());
    painter.setBrush(Qt::NoBrush);
    for (const EdgeItem& item : m_edges) {
        if (item.edge.isReference())
            paintArrowHead(painter, item.route);
    }
    painter.restore();
}

QString ExportSheetPainter::edgeLayerSvg() const {
    QList<SvgExport::Edge> edges;
    edges.reserve(m_edges.size());
    for (const EdgeItem& item : m_edges)
        edges.append(SvgExport::edgeOf(item.edge, item.route));
    return SvgExport::edgeLayerDocument(m_layout.width(), m_layout.drawingHeight(),
                                        SvgExport::edgesFragment(edges));
}

const QImage& ExportSheetPainter::pictureFor(qsizetype index, const QSizeF& area) {
    auto it = m_pictures.find(index);
    if (it == m_pictures.end()) {
        const ZarnNode& node = m_nodes.at(index).node;
        const QSize pixels(static_cast<int>(std::ceil(area.width())),
                           static_cast<int>(std::ceil(area.height())));
        // The PDF keeps three times the sheet's resolution for print; the PNG needs one pixel per unit.
        const QImage picture = m_target == Target::Png
                                   ? ExportPictures::decodeStretched(node.imageData(), pixels)
                                   : ExportPictures::decodeCovering(node.imageData(), pixels * 3);
        it = m_pictures.insert(index, picture);
    }
    return *it;
}

void ExportSheetPainter::paintNode(QPainter& painter, qsizetype index) {
    const NodeItem& item = m_nodes.at(index);
    const QRectF& box = item.box;
    QPainterPath outline;
    outline.addRoundedRect(box, kCornerRadius, kCornerRadius);
    const bool pdf = m_target == Target::Pdf;

    const QImage* picture = nullptr;
    bool imageNode = item.node.hasImage();
    if (imageNode) {
        const QRectF area = nodeGeometry(box, true).imageArea;
        const QImage& decoded = pictureFor(index, area.size());
        picture = decoded.isNull() ? nullptr : &decoded;
        // A PNG draws a picture that does not decode as a text node; the PDF keeps the space.
        imageNode = pdf || picture;
    }
    const NodeGeometry geometry = nodeGeometry(box, imageNode);

    painter.save();
    painter.fillPath(outline, nodeFill(item.node.colorIndex()));
    painter.strokePath(outline, QPen(borderColor(), pdf ? kPdfBorderWidth : kBorderWidth));
    painter.setClipPath(outline, Qt::IntersectClip);
    if (picture) {
        if (pdf) {
            QPainterPath corners;
            corners.addRoundedRect(geometry.imageArea, kImageCornerRadius, kImageCornerRadius);
            painter.save();
            painter.setClipPath(corners, Qt::IntersectClip);
            const QSizeF cover =
                QSizeF(picture->size()).scaled(geometry.imageArea.size(), Qt::KeepAspectRatioByExpanding);
            QRectF target(QPointF(), cover);
            target.moveCenter(geometry.imageArea.center());
            painter.drawImage(target, *picture);
            painter.restore();
        } else {
            painter.drawImage(geometry.imageArea, *picture);
        }
    }
    paintNodeText(painter, item.node.text().trimmed(), geometry.textArea);
    painter.restore();
}

void ExportSheetPainter::paintNodeText(QPainter& painter, const QString& text, const QRectF& area) const {
    if (text.isEmpty())
        return;
    const NodeTextStyle style = NodeLayout::layoutTextStyle();
    const SheetText::Measure measure = [style](const QString& s) {
        return TextMeasurer::naturalWidth(s, style, 1, Qt::LeftToRight);
    };
    const QStringList lines =
        SheetText::wrap(text, area.height(), SheetText::fitsWithin(measure, area.width()));
    const QFontMetricsF metrics(m_nodeFont);
    const double top = area.top() + std::max((area.height() - lines.size() * kLineHeight) / 2, 0.0);
    painter.setFont(m_nodeFont);
    painter.setPen(nodeTextColor());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double lineTop = top + static_cast<double>(i) * kLineHeight;
        const double x = area.center().x() - measure(lines.at(i)) / 2;
        painter.drawText(QPointF(x, baselineIn(lineTop, kLineHeight, metrics)), lines.at(i));
    }
}
