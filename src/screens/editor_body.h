#pragma once

#include "screens/editor_panel_widths.h"
#include "utils/monotonic_clock.h"

#include <QWidget>

class PanelResizeHandle;
class SidePanelFrame;

// The editor below its toolbar: the canvas between the documents panel (left) and the outline panel
// (right), each with a resize handle. In compact windows shown panels replace the canvas, stacked.
class EditorBody : public QWidget {
    Q_OBJECT

public:
    EditorBody(QWidget* canvas, QWidget* documents, QWidget* outline, QWidget* parent = nullptr);

    // Which panels show and whether the window is compact (shorter side below 600).
    void setPanels(bool documentsShown, bool outlineShown, bool compact);
    const EditorPanelWidths& widths() const { return m_widths; }
    void setLineColor(const QColor& color);
    // The clock the panels' slides are timed from.
    void setClock(const MonotonicClock& clock);
    // Applies the panels' animation frames for the clock's current time (tests call it).
    void applyAnimationFrames();

    SidePanelFrame* documentsFrame() const { return m_documentsFrame; }
    SidePanelFrame* outlineFrame() const { return m_outlineFrame; }
    PanelResizeHandle* documentsHandle() const { return m_documentsHandle; }
    PanelResizeHandle* outlineHandle() const { return m_outlineHandle; }
    QWidget* canvas() const { return m_canvas; }

public Q_SLOTS:
    void relayout();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void constrain();

    QWidget* m_canvas;
    SidePanelFrame* m_documentsFrame;
    SidePanelFrame* m_outlineFrame;
    PanelResizeHandle* m_documentsHandle;
    PanelResizeHandle* m_outlineHandle;
    EditorPanelWidths m_widths;
    bool m_documentsShown = false;
    bool m_outlineShown = false;
    bool m_compact = false;
};
