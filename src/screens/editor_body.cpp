/*
 * Lays out the editor area whenever panel visibility, the window size, a handle drag or a panel's
 * slide animation changes. relayout first fits m_widths to the current width. In compact mode it
 * stacks the shown panels over the whole area and hides the canvas. Otherwise it places each panel
 * at its animated width with its handle beside it and gives the canvas what remains.
 */
#include "screens/editor_body.h"

#include "widgets/editor/side_panel_frame.h"

EditorBody::EditorBody(QWidget* canvas, QWidget* documents, QWidget* outline, QWidget* parent)
    : QWidget(parent), m_canvas(canvas) {
    m_canvas->setParent(this);
    m_documentsFrame = new SidePanelFrame(documents, SidePanelFrame::Side::left, this);
    m_outlineFrame = new SidePanelFrame(outline, SidePanelFrame::Side::right, this);
    m_documentsHandle = new PanelResizeHandle(this);
    m_outlineHandle = new PanelResizeHandle(this);
    // Everything stays hidden until setPanels turns panels on.
    m_documentsFrame->hide();
    m_outlineFrame->hide();
    m_documentsHandle->hide();
    m_outlineHandle->hide();
    connect(m_documentsFrame, &SidePanelFrame::animatedWidthChanged, this, &EditorBody::relayout);
    connect(m_outlineFrame, &SidePanelFrame::animatedWidthChanged, this, &EditorBody::relayout);
    // The widths are recomputed from the drag distance, the window width and whether the other
    // panel shows.
    connect(m_documentsHandle, &PanelResizeHandle::dragged, this, [this](double dx) {
        m_widths = editor_panels::resizedDocuments(m_widths, dx, width(), m_outlineShown);
        relayout();
    });
    connect(m_outlineHandle, &PanelResizeHandle::dragged, this, [this](double dx) {
        m_widths = editor_panels::resizedOutline(m_widths, dx, width(), m_documentsShown);
        relayout();
    });
}

void EditorBody::setLineColor(const QColor& color) {
    m_documentsHandle->setLineColor(color);
    m_outlineHandle->setLineColor(color);
}

void EditorBody::setClock(const MonotonicClock& clock) {
    m_documentsFrame->setClock(clock);
    m_outlineFrame->setClock(clock);
}

void EditorBody::applyAnimationFrames() {
    m_documentsFrame->applyAnimationFrames();
    m_outlineFrame->applyAnimationFrames();
}

void EditorBody::setPanels(bool documentsShown, bool outlineShown, bool compact) {
    // Unchanged settings return early, so a repeated call leaves a running slide alone.
    if (documentsShown == m_documentsShown && outlineShown == m_outlineShown && compact == m_compact)
        return;
    // A hidden panel's animation is reset; a shown panel keeps its animation state.
    if (!documentsShown)
        m_documentsFrame->resetAnimation();
    if (!outlineShown)
        m_outlineFrame->resetAnimation();
    m_documentsShown = documentsShown;
    m_outlineShown = outlineShown;
    m_compact = compact;
    relayout();
}

void EditorBody::resizeEvent(QResizeEvent*) {
    relayout();
}

void EditorBody::constrain() {
    m_widths = editor_panels::constrained(m_widths, width(), m_documentsShown, m_outlineShown);
}

void EditorBody::relayout() {
    constrain();
    const int h = height();
    const bool column = m_compact && (m_documentsShown || m_outlineShown);
    m_documentsFrame->setVisible(m_documentsShown);
    m_outlineFrame->setVisible(m_outlineShown);
    m_documentsHandle->setVisible(m_documentsShown && !column);
    m_outlineHandle->setVisible(m_outlineShown && !column);
    m_canvas->setVisible(!column);
    m_documentsFrame->setColumnMode(column && m_documentsShown);
    m_outlineFrame->setColumnMode(column && m_outlineShown);
    if (column) {
        const int shown = int(m_documentsShown) + int(m_outlineShown);
        // Example: h = 701 with both panels shown gives share 350. Documents get rows 0..350 and
        // the outline takes the remaining 351.
        const int share = h / shown;
        int y = 0;
        if (m_documentsShown) {
            m_documentsFrame->setGeometry(0, y, width(), share);
            y += share;
        }
        if (m_outlineShown)
            m_outlineFrame->setGeometry(0, y, width(), h - y);
        return;
    }
    int left = 0;
    int right = width();
    if (m_documentsShown) {
        m_documentsFrame->setTargetWidth(m_widths.documents);
        // Geometry follows the animated width, not the target, so the panel and its handle slide.
        // Each animation frame calls relayout again.
        const int w = int(std::lround(m_documentsFrame->animatedWidth()));
        m_documentsFrame->setGeometry(0, 0, w, h);
        m_documentsHandle->setGeometry(w, 0, PanelResizeHandle::kWidth, h);
        left = w + PanelResizeHandle::kWidth;
    }
    if (m_outlineShown) {
        m_outlineFrame->setTargetWidth(m_widths.outline);
        const int w = int(std::lround(m_outlineFrame->animatedWidth()));
        m_outlineFrame->setGeometry(width() - w, 0, w, h);
        m_outlineHandle->setGeometry(width() - w - PanelResizeHandle::kWidth, 0, PanelResizeHandle::kWidth,
                                     h);
        // Example: a width of 1000 with documents 240 wide and the outline 300 wide leaves the
        // canvas from 240 + kWidth to 700 − kWidth.
        right = width() - w - PanelResizeHandle::kWidth;
    }
    // The width is clamped at zero when the panels take more than the whole width.
    m_canvas->setGeometry(left, 0, std::max(0, right - left), h);
}
