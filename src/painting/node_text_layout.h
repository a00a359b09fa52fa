#pragma once

#include "models/zarn_text_style_range.h"
#include "utils/node_text_style.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QTextLayout>
#include <memory>

class QPainter;

// A node's styled text laid out for drawing: wrapped to a width, centred line by line, cut to a line
// limit with an ellipsis. Shaped at a fixed reference size and scaled when drawn, the way the
// sizes were measured, so lines break where the node's size expects them to.
class NodeTextLayout {
public:
    // `maxLines` 0: no limit.
    static std::shared_ptr<const NodeTextLayout> get(const QString& text,
                                                     const QList<ZarnTextStyleRange>& styles,
                                                     const NodeTextStyle& style, double width, int maxLines);
    static void clearCache();

    // Size of the laid-out text in units.
    double height() const { return m_height; }
    int lineCount() const { return m_layout.lineCount(); }
    double scale() const { return m_scale; }

    // Draws the text with its top-left corner of the layout box (the wrap width wide) at `topLeft`.
    void draw(QPainter& painter, QPointF topLeft, const QColor& color) const;

private:
    NodeTextLayout() = default;
    void build(const QString& text, const QList<ZarnTextStyleRange>& styles, const NodeTextStyle& style,
               double width, int maxLines);
    int layOut(double referenceWidth);

    QTextLayout m_layout;
    double m_scale = 1; // units per reference pixel
    double m_width = 0; // units
    double m_height = 0;
};
