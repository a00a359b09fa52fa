/*
 * Builds the rename dialog: a heading, a line edit that starts with the current title selected,
 * and Cancel and confirm buttons, all styled from the colour scheme. It is accepted by the confirm
 * button, by Return in the field, or by Enter passing through keyPressEvent; the caller then reads
 * text().
 */
#include "widgets/home/rename_map_dialog.h"

#include "l10n/app_localizations.h"
#include "widgets/button_keys.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/theme/app_theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RenameMapDialog::RenameMapDialog(const QString& currentTitle, const AppLocalizations& l10n,
                                 const ColorScheme& scheme, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(l10n.homeRenameTitle());
    setAccessibleName(l10n.homeRenameTitle());
    setStyleSheet(AppTheme::dialogStyleSheet(scheme));
    // Enter anywhere confirms the title.
    ReturnActivatesButtons::setEnterAnswersWindow(this);
    setMinimumWidth(380);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    auto* heading = new QLabel(l10n.homeRenameTitle(), this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    layout->addWidget(heading);

    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(l10n.homeMapTitleHint());
    m_field->setAccessibleName(l10n.homeMapTitleHint());
    QString single = currentTitle;
    // The starting title loses its CR and LF characters before it is shown, so the field begins on
    // one line.
    single.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    m_field->setText(single);
    m_field->selectAll();
    // Titles are one line: line breaks typed or pasted are dropped.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
            return;
        const int cursor = m_field->cursorPosition();
        // Only breaks before the cursor move it. For "ab\ncd" with the cursor at 5, one break lies
        // before it, so the cleaned "abcd" gets the cursor at 4, its end.
        const int removedBefore =
            int(text.left(cursor).count(QLatin1Char('\r')) + text.left(cursor).count(QLatin1Char('\n')));
        QString cleaned = text;
        cleaned.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        // setText emits textChanged again, but the cleaned text has no breaks, so that call
        // returns at once.
        m_field->setText(cleaned);
        m_field->setCursorPosition(cursor - removedBefore);
    });
    connect(m_field, &QLineEdit::returnPressed, this, &QDialog::accept);
    layout->addWidget(m_field);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(l10n.cancel(), this);
    m_confirm = new QPushButton(l10n.homeConfirm(), this);
    m_confirm->setProperty("zarnRole", "filled");
    for (QPushButton* button : {cancel, m_confirm}) {
        // With auto-default off, a focused button does not become the default, so Enter reaches
        // the dialog's handling and accepts instead of pressing that button.
        button->setAutoDefault(false);
        button->setAccessibleName(button->text());
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    m_field->setFocus();
}

QString RenameMapDialog::text() const {
    return m_field->text();
}

void RenameMapDialog::keyPressEvent(QKeyEvent* event) {
    // Keys that isPlainEnter matches accept even when a button has focus; all other keys keep
    // QDialog's handling, such as Escape rejecting.
    if (isPlainEnter(event)) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
