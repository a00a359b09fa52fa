/*
 * Builds a modal question dialog from four texts: a bold title, a wrapped message, and a Cancel
 * button that rejects beside an accent-filled confirm button that accepts. Neither button is made
 * default. keyPressEvent() takes every Enter press itself, so Enter confirms only when
 * enterConfirms was passed and is swallowed otherwise.
 */
#include "widgets/editor/editor_confirm_dialog.h"

#include "utils/keyboard_shortcuts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

EditorConfirmDialog::EditorConfirmDialog(const Texts& texts, bool enterConfirms, const QColor& accent,
                                         const QColor& onAccent, QWidget* parent)
    : QDialog(parent), m_enterConfirms(enterConfirms) {
    setWindowTitle(texts.title);
    setAccessibleName(texts.title);
    setModal(true);
    auto* title = new QLabel(texts.title, this);
    QFont font = title->font();
    font.setPixelSize(20);
    font.setBold(true);
    title->setFont(font);
    title->setTextFormat(Qt::PlainText);
    auto* text = new QLabel(texts.text, this);
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    text->setAccessibleName(texts.text);
    m_cancel = new QPushButton(texts.cancel, this);
    m_confirm = new QPushButton(texts.confirm, this);
    m_cancel->setAccessibleName(texts.cancel);
    m_confirm->setAccessibleName(texts.confirm);
    // The colours go in as their name() hex strings; the style applies only to the confirm button.
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                                            "border-radius: 18px; padding: 8px 20px; font-weight: 600; }")
                                 .arg(accent.name(), onAccent.name()));
    for (QPushButton* button : {m_cancel, m_confirm}) {
        // With autoDefault and default off, no button becomes default for QDialog to press on
        // Enter.
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setMinimumHeight(36);
    }
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(14);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addLayout(buttons);
    setMinimumWidth(360);
    // The dialog itself holds the focus, so Enter reaches it rather than a button.
    setFocusPolicy(Qt::StrongFocus);
    // With enterConfirms the buttons take no focus at all, so the focus stays on the dialog.
    // Otherwise they are reached by Tab only, not by clicking.
    m_cancel->setFocusPolicy(enterConfirms ? Qt::NoFocus : Qt::TabFocus);
    m_confirm->setFocusPolicy(enterConfirms ? Qt::NoFocus : Qt::TabFocus);
}

void EditorConfirmDialog::keyPressEvent(QKeyEvent* event) {
    // A key that isEnterKey() accepts is consumed here whatever the setting, so it never reaches
    // QDialog's own Enter handling.
    if (keyboard_shortcuts::isEnterKey(event->key())) {
        if (m_enterConfirms)
            accept();
        // Otherwise Enter means nothing here.
        event->accept();
        return;
    }
    // Other keys keep QDialog's handling, where Escape rejects.
    QDialog::keyPressEvent(event);
}
