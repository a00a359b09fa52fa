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
    // Far zoomed out the strokes are thinner than a pixel: hairlines look the same and cost far less.
    QColor hairline = color;
    hairline.setAlphaF(hairline.alphaF() * look.opacity);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(hairline, 0));
    painter.setBrush(Qt::NoBrush);
    for (const PaintedEdge& edge : m_painter.edges()) {
        if (!edge.bounds.intersects(exposed))
            continue;
        painter.drawPath(edge.path);
        if (!edge.head.isEmpty())
            painter.drawPath(edge.head);
    }
    painter.restore();
}

void CanvasEdgeLayer::paintGrid(QPainter& painter, const QSizeF& size, const QRectF& exposed,
                                QPointF sceneOrigin, const QColor& color) {
    GridPainter(sceneOrigin, color).paint(painter, size, exposed);
}
