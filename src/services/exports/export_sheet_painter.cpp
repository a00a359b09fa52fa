#include "services/exports/export_sheet_painter.h"

#include "painting/node_painter.h"
#include "painting/sheet_style.h"
#include "painting/sheet_text.h"
#include "utils/node_layout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace {

using namespace SheetStyle;

// Pictures at one pixel per unit are small; this holds every picture a band crosses.
constexpr qint64 kPictureBytes = qint64(48) << 20;
// Room around a node box for its antialiased border.
constexpr double kNodeMargin = 2;
// The pieces long edges are cut into for PNG bands: a band strokes only the pieces it crosses, and
// the rasterizer walks few rows outside the band. Longer pieces walk more, shorter ones add joins.
constexpr double kPngPieceLength = 64;

EdgeLook sheetEdgeLook(ExportSheetPainter::Target target) {
    EdgeLook look;
    if (target == ExportSheetPainter::Target::Png)
        look.pieceLength = kPngPieceLength;
    look.strokeWidth = kEdgeWidth;
    look.opacity = 1;
    look.sheetArrowHead = true;
    look.avoidObstacles = false;
    look.labels = true;
    look.labelFont = SheetStyle::font(kLabelFontSize, false);
    look.labelColor = labelColor();
    return look;
}

} // namespace

ExportSheetPainter::ExportSheetPainter(Target target, const ExportLayout& layout, const QString& title,
                                       const QList<ZarnNode>& nodes, const QList<ZarnEdge>& edges,
                                       bool rightAngle)
    : m_target(target), m_layout(layout), m_title(title), m_edges(sheetEdgeLook(target)),
      m_pictures(kPictureBytes), m_titleFont(SheetStyle::font(kTitleFontSize, true)) {
    const QPointF band(0, kTitleBand);
    m_nodes.reserve(nodes.size());
    m_byTop.reserve(static_cast<size_t>(nodes.size()));
    for (const ZarnNode& node : nodes) {
        const QRectF box = layout.boxOf(node).translated(band);
        m_byTop.push_back(m_nodes.size());
        m_nodes.append({node, box});
        if (box.height() > m_tallest)
            m_tallest = box.height();
    }
    std::stable_sort(m_byTop.begin(), m_byTop.end(), [this](qsizetype a, qsizetype b) {
        return m_nodes.at(a).box.top() < m_nodes.at(b).box.top();
    });
    // Edges are routed in drawing coordinates: the sheet's origin, without the title band.
    m_edges.setInput({.nodes = nodes,
                      .edges = edges,
                      .sizes = layout.sizes(),
                      .rightAngle = rightAngle,
                      .sceneOffset = layout.origin(),
                      .edgeColor = edgeColor()});
}

QList<qsizetype> ExportSheetPainter::nodesIn(const QRectF& visible) const {
    QList<qsizetype> found;
    // Boxes starting above visible.top() - tallest cannot reach it.
    const double from = visible.top() - m_tallest - kNodeMargin;
    auto it = std::lower_bound(m_byTop.begin(), m_byTop.end(), from,
                               [this](qsizetype i, double y) { return m_nodes.at(i).box.top() < y; });
    for (; it != m_byTop.end(); ++it) {
        const QRectF& box = m_nodes.at(*it).box;
        if (box.top() - kNodeMargin > visible.bottom())
            break;
        if (box.adjusted(-kNodeMargin, -kNodeMargin, kNodeMargin, kNodeMargin).intersects(visible))
            found.append(*it);
    }
    std::sort(found.begin(), found.end()); // the list order is the drawing order
    return found;
}

namespace {
void setSheetHints(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}
} // namespace

void ExportSheetPainter::paint(QPainter& painter, const QRectF& visible) {
    painter.save();
    setSheetHints(painter);
    if (m_target == Target::Pdf)
        painter.fillRect(QRectF(0, 0, m_layout.width(), m_layout.sheetHeight()), sheetColor());
    if (visible.top() < kTitleBand)
        paintTitle(painter);

    painter.save();
    painter.translate(0, kTitleBand);
    m_edges.paint(painter, visible.translated(0, -kTitleBand));
    painter.restore();

    paintNodes(painter, visible);
    painter.restore();
}

void ExportSheetPainter::paintBand(QImage& band, int top) {
    QPainter painter(&band);
    painter.translate(0, -top);
    paint(painter, QRectF(0, top, band.width(), band.height()));
}

void ExportSheetPainter::paintNodes(QPainter& painter, const QRectF& visible) {
    NodePaintOptions options;
    options.look =
        m_target == Target::Pdf ? NodePaintOptions::Look::SheetPdf : NodePaintOptions::Look::SheetPng;
    options.textStyle = NodeLayout::layoutTextStyle();
    options.pictures = &m_pictures;
    for (const qsizetype i : nodesIn(visible))
        NodePainter::paint(painter, m_nodes.at(i).box, m_nodes.at(i).node, options);
}

void ExportSheetPainter::paintTitle(QPainter& painter) const {
    const QFontMetricsF metrics(m_titleFont);
    const double width = std::max(m_layout.width() - 48, 1.0);
    const QString line = SheetText::singleLine(m_title, metrics, width);
    painter.setFont(m_titleFont);
    painter.setPen(titleColor());
    // PNG: centred in the 44-high band, then moved by (24, 6); PDF: one line whose top is at y 6.
    const double top = m_target == Target::Png ? kTitleY + (kTitleBand - metrics.height()) / 2 : kTitleY;
    painter.drawText(QPointF(kTitleX, top + metrics.ascent()), line);
}
