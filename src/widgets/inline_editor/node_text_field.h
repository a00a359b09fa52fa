#pragma once

#include <QTextEdit>

// The multi-line field of the inline editor: its own keys (Ctrl+Enter saves, Escape cancels, Up and
// Down jump to the ends), clean pasted text, and a report when it loses the focus.
class NodeTextField : public QTextEdit {
    Q_OBJECT

public:
    // A node label longer than this is no label any more; longer pastes are cut so the field stays
    // responsive (wrapping one huge paragraph costs seconds).
    static constexpr int kMaxLength = 10000;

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
    // Characters that may still be added in place of the selection.
    int room() const;

    bool m_ended = false;
};
