#pragma once

#include "models/zarn_node.h"
#include "models/zarn_text_style_range.h"

#include <QList>
#include <QWidget>

// The in-place editor the canvas opens over a node. The canvas places and sizes it over the node
// body (scaled by the zoom) and listens to its signals; any editor with this shape can stand in.
class CanvasInlineEditor : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
    // Starts editing from the node's text and styles at the current zoom.
    virtual void begin(const ZarnNode& node, double zoom) = 0;
    // The zoom changed while editing.
    virtual void setZoom(double zoom) { Q_UNUSED(zoom); }
    // Scene units the editor needs above the node body (a format toolbar); the canvas gives the
    // editor the body plus this much room above it.
    virtual double toolbarHeight() const { return 0; }

Q_SIGNALS:
    void draftTextChanged(const QString& text);
    void draftStylesChanged(const QList<ZarnTextStyleRange>& styles);
    void commitRequested();
    void cancelRequested();
};
