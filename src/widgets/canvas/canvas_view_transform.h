#pragma once

#include "utils/canvas_geometry.h"

#include <QObject>

// The pan and zoom of a canvas. A canvas owns one; a host (the stage) may own one instead and
// hand it in, then the view follows every change at once.
class CanvasViewTransform : public QObject {
    Q_OBJECT

public:
    explicit CanvasViewTransform(QObject* parent = nullptr) : QObject(parent) {}

    const CanvasViewMatrix& matrix() const { return m_matrix; }
    double scale() const { return m_matrix.scale; }
    QPointF translation() const { return m_matrix.translation; }
    // Stores any value, even a non-finite one: the canvas repairs it at the next gesture.
    void setMatrix(const CanvasViewMatrix& matrix) {
        if (m_matrix == matrix && matrix.isFinite())
            return;
        m_matrix = matrix;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    CanvasViewMatrix m_matrix;
};
