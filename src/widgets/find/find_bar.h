#pragma once

#include <QFrame>

class AppLocalizations;
class QCheckBox;
class QLabel;
class QPushButton;
class QLineEdit;
class QToolButton;
struct ColorScheme;

// The find bar floating over the canvas: a text field, the match count and the previous, next and
// close buttons. Enter / F3 ask for the next match, Shift+Enter / Shift+F3 for the previous one and
// Escape closes; what a match is and where it is belong to the owner.
class FindBar : public QFrame {
    Q_OBJECT

public:
    explicit FindBar(QWidget* parent = nullptr);

    void setLook(const AppLocalizations& l10n, const ColorScheme& scheme);
    // `current` counts from 0 and is -1 when no match is shown; nothing is shown for an empty query.
    void setCount(int current, int total);
    QString query() const;
    // Focuses the field with its text selected, so typing replaces the last query.
    void focusField();

    QLineEdit* field() const { return m_field; }
    QLabel* countLabel() const { return m_count; }
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QToolButton* closeButton() const { return m_close; }

    // The replace row under the find field (Ctrl+H): what to put instead, where, and whether case counts.
    void setReplaceVisible(bool visible);
    bool isReplaceVisible() const;
    QString replacement() const;
    bool matchCase() const;
    bool replaceInTexts() const;
    bool replaceInNotes() const;
    QLineEdit* replaceField() const { return m_replaceField; }
    QPushButton* replaceButton() const { return m_replace; }
    QPushButton* replaceAllButton() const { return m_replaceAll; }
    QCheckBox* matchCaseBox() const { return m_matchCase; }
    QCheckBox* textsBox() const { return m_inTexts; }
    QCheckBox* notesBox() const { return m_inNotes; }

Q_SIGNALS:
    void queryChanged(const QString& query);
    void nextRequested();
    void previousRequested();
    void closeRequested();
    void replaceRequested();
    void replaceAllRequested();
    void matchCaseChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateCountText();

    const AppLocalizations* m_l10n = nullptr;
    QLineEdit* m_field = nullptr;
    QLabel* m_count = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_close = nullptr;
    QWidget* m_replaceRow = nullptr;
    QLineEdit* m_replaceField = nullptr;
    QPushButton* m_replace = nullptr;
    QPushButton* m_replaceAll = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QCheckBox* m_inTexts = nullptr;
    QCheckBox* m_inNotes = nullptr;
    int m_current = -1;
    int m_total = 0;
};
