#pragma once

#include <QTextEdit>

// The multi-line field of the inline editor: its own keys (Ctrl+Enter saves, Escape cancels, Up and
// Down jump to the ends), clean pasted text, and a report when it loses the focus.
class NodeTextField : public QTextEdit {
    Q_OBJECT

public:
    explicit NodeTextField(QWidget* parent = nullptr);

    // Once set, every key is swallowed.
    void setEnded(bool ended) { m_ended = ended; }
    // Centres the text vertically in the field.
    void recentre();

Q_SIGNALS:
    void submitRequested();
    void cancelRequested();
    void focusLost();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool m_ended = false;
};
