#include "widgets/canvas/canvas_edge_layer.h"

#include "painting/grid_painter.h"

void CanvasEdgeLayer::setInput(EdgePaintInput input, bool stageMode, double stageFontScale) {
    if (stageMode != m_stageMode || stageFontScale != m_stageFontScale) {
        m_stageMode = stageMode;
        m_stageFontScale = stageFontScale;
        m_painter = EdgePainter(EdgeLook::canvas(stageMode, stageFontScale));
    }
    input.edgeColor = m_painter.input().edgeColor;
    m_painter.setInput(std::move(input));
}

void CanvasEdgeLayer::paint(QPainter& painter, const QRectF& exposed, const QColor& color) {
    if (m_painter.input().edgeColor != color) {
        EdgePaintInput input = m_painter.input();
        input.edgeColor = color;
        m_painter.setInput(std::move(input));
    }
    m_painter.paint(painter, exposed);
}

void CanvasEdgeLayer::paintGrid(QPainter& painter, const QSizeF& size, const QRectF& exposed,
                                QPointF sceneOrigin, const QColor& color) {
    GridPainter(sceneOrigin, color).paint(painter, size, exposed);
}
