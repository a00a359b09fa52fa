#pragma once

#include "models/zarn_edge.h"
#include "models/zarn_node.h"
#include "painting/sheet_text.h"
#include "utils/edge_connection.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

// The SVG form of the exported sheet, written as text: every computed number with two decimals,
// texts escaped, node texts wrapped by hand since SVG does not wrap.
namespace SvgExport {

// One routed edge in drawing coordinates.
struct Edge {
    QPointF start;
    QPointF control1;
    QPointF control2;
    QPointF end;
    bool isPolyline = false;
    bool isReference = false;
    QString label;    // drawn only for reference arrows, trimmed
    QPointF midpoint; // the route's point at t = 0.5
};

// The edge's route in the form the SVG writes.
Edge edgeOf(const ZarnEdge& edge, const EdgeConnection& route);

QString number(double value);
QString escape(const QString& text);
QString escapeAttribute(const QString& text);
QString svgId(const QString& nodeId);
QString clipId(const QString& nodeId);
QString hex(const QColor& color);

// The edges, the arrow marker defined once before the first reference arrow.
QString edgesFragment(const QList<Edge>& edges);

// One node whose box starts at `box.topLeft()` inside the translated group.
QString nodeFragment(const ZarnNode& node, const QRectF& box, const SheetText::Measure& measure);

// The whole file: sheet `width` × (`drawingHeight` + title band).
QString document(const QString& title, double width, double drawingHeight, const QString& edgesFragment,
                 const QString& nodeFragments);

} // namespace SvgExport
