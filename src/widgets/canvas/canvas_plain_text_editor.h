#pragma once

#include "widgets/canvas/canvas_inline_editor.h"

class QPlainTextEdit;

// A plain text editor for node labels: Enter saves, Shift+Enter breaks the line, Escape cancels.
class CanvasPlainTextEditor : public CanvasInlineEditor {
    Q_OBJECT

public:
    explicit CanvasPlainTextEditor(QWidget* parent = nullptr);
    void begin(const ZarnNode& node, double zoom) override;
    void setZoom(double zoom) override;
    QPlainTextEdit* textEdit() const { return m_edit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* m_edit;
};
