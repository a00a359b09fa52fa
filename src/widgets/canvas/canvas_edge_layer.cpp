#include "widgets/canvas/canvas_edge_layer.h"

#include "painting/grid_painter.h"

#include <QPainter>

void CanvasEdgeLayer::setInput(EdgePaintInput input, bool stageMode, double stageFontScale) {
    if (stageMode != m_stageMode || stageFontScale != m_stageFontScale) {
        m_stageMode = stageMode;
        m_stageFontScale = stageFontScale;
        m_painter = EdgePainter(EdgeLook::canvas(stageMode, stageFontScale));
    }
    input.edgeColor = m_painter.input().edgeColor;
    m_painter.setInput(std::move(input));
}

void CanvasEdgeLayer::paint(QPainter& painter, const QRectF& exposed, const QColor& color, double scale) {
    if (m_painter.input().edgeColor != color) {
        EdgePaintInput input = m_painter.input();
        input.edgeColor = color;
        m_painter.setInput(std::move(input));
    }
    const EdgeLook look = EdgeLook::canvas(m_stageMode, m_stageFontScale);
    if (look.strokeWidth * scale >= 1) {
        m_painter.paint(painter, exposed);
        return;
    }
    // Far zoomed out the strokes are thinner than a pixel: hairlines look the same and cost far less,
    // all of them as short straight pieces in one call.
    QColor hairline = color;
    hairline.setAlphaF(hairline.alphaF() * look.opacity);
    m_hairlines.clear();
    for (const PaintedEdge& edge : m_painter.edges()) {
        if (!edge.bounds.intersects(exposed))
            continue;
        appendHairlines(edge, m_hairlines);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(hairline, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawLines(m_hairlines);
    painter.restore();
}

void CanvasEdgeLayer::appendHairlines(const PaintedEdge& edge, QList<QLineF>& lines) {
    const EdgeConnection& r = edge.route;
    if (r.isPolyline()) {
        lines.append({r.start(), r.control1()});
        lines.append({r.control1(), r.control2()});
        lines.append({r.control2(), r.end()});
    } else {
        // A few pixels long on screen at this zoom: eight chords follow the curve closely enough.
        constexpr int kChords = 8;
        QPointF previous = r.start();
        for (int i = 1; i <= kChords; ++i) {
            const double t = double(i) / kChords, u = 1 - t;
            const QPointF next = u * u * u * r.start() + 3 * u * u * t * r.control1() +
                                 3 * u * t * t * r.control2() + t * t * t * r.end();
            lines.append({previous, next});
            previous = next;
        }
    }
    // The arrowhead's two wings, each a move to the tip and a line out.
    const QPainterPath& head = edge.head;
    for (int i = 0; i + 1 < head.elementCount(); ++i) {
        if (head.elementAt(i + 1).isLineTo())
            lines.append({QPointF(head.elementAt(i)), QPointF(head.elementAt(i + 1))});
    }
}

void CanvasEdgeLayer::paintGrid(QPainter& painter, const QSizeF& size, const QRectF& exposed,
                                QPointF sceneOrigin, const QColor& color) {
    GridPainter(sceneOrigin, color).paint(painter, size, exposed);
}
