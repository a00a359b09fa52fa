/*
 * Provides the shared frame of the text dialogs. The constructor applies a style sheet built from
 * the colour scheme and creates the title, an empty content column and Cancel/Save. A subclass
 * then calls setField, and possibly addUnderField, which append to that column in call order.
 * showEvent moves the focus to the field once the dialog is shown, and openTextEntryDialog shows a
 * dialog without blocking and hands its text to a callback on Save.
 */
#include "widgets/dialogs/text_entry_dialog.h"

#include "l10n/app_localizations.h"
#include "widgets/theme/color_scheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TextEntryDialog::TextEntryDialog(const QString& title, const AppLocalizations& l10n,
                                 const ColorScheme& scheme, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    setModal(true);
    setAccessibleName(title);

    QColor hover = scheme.primary;
    // The buttons' hover and focus background is the primary colour at 8% opacity, written out
    // with its alpha.
    hover.setAlphaF(0.08);
    // Focus widens the border from 1 to 2 pixels and narrows the padding from 12 to 11, so the
    // text stays 13 pixels from the edge and does not shift.
    setStyleSheet(
        QStringLiteral(
            "TextEntryDialog { background: %1; }"
            "QLabel { color: %2; }"
            "QLabel#dialogTitle { font-size: 22px; }"
            "QLabel#fieldLabel { color: %3; font-size: 12px; }"
            "QLineEdit, QPlainTextEdit { background: transparent; color: %2; border: 1px solid %4;"
            "  border-radius: 4px; padding: 12px; font-size: 15px; selection-background-color: %5; }"
            "QLineEdit:focus, QPlainTextEdit:focus { border: 2px solid %5; padding: 11px; }"
            "QPushButton { background: transparent; color: %5; border: none; border-radius: 20px;"
            "  padding: 10px 16px; font-weight: 600; }"
            "QPushButton:hover, QPushButton:focus { background: %6; }")
            .arg(scheme.surfaceContainerHigh.name(), scheme.onSurface.name(), scheme.onSurfaceVariant.name(),
                 scheme.outline.name(), scheme.primary.name(), hover.name(QColor::HexArgb)));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    layout->addWidget(heading);

    m_content = new QVBoxLayout();
    m_content->setSpacing(4);
    layout->addLayout(m_content);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_cancel = new QPushButton(l10n.cancel(), this);
    m_save = new QPushButton(l10n.save(), this);
    for (QPushButton* button : {m_cancel, m_save}) {
        button->setAccessibleName(button->text());
        // Enter belongs to the field: it saves a single line or breaks a line of notes.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &QDialog::accept);
}

void TextEntryDialog::setField(QWidget* field, const QString& label) {
    if (!label.isEmpty()) {
        auto* caption = new QLabel(label, this);
        caption->setObjectName(QStringLiteral("fieldLabel"));
        caption->setBuddy(field);
        m_content->addWidget(caption);
    }
    m_content->addWidget(field);
    m_field = field;
    // With the field as focus proxy, giving the dialog the focus focuses the field.
    setFocusProxy(field);
}

void TextEntryDialog::addUnderField(QWidget* widget) {
    m_content->addWidget(widget);
}

void TextEntryDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A subclass that never called setField gets no focus change.
    if (!m_field)
        return;
    m_field->setFocus(Qt::OtherFocusReason);
    // The caret waits after the current text, nothing selected, so typing adds to it. Queued:
    // the dialog gives its first field the focus as by Tab (selecting everything) after this.
    if (auto* line = qobject_cast<QLineEdit*>(m_field))
        QMetaObject::invokeMethod(
            line, [line] { line->end(false); }, Qt::QueuedConnection);
}

void openTextEntryDialog(TextEntryDialog* dialog, QPointer<QObject> guard,
                         std::function<void(const QString&)> onSave) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Whether a guard was given is fixed at this point: a null guard means no guard, so onSave
    // always runs, while a guard that was given and later destroyed suppresses it.
    const bool guarded = !guard.isNull();
    // The dialog is the connection's context, so the connection ends with the dialog.
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [dialog, guard, guarded, onSave = std::move(onSave)] {
                         if (guarded && guard.isNull())
                             return;
                         onSave(dialog->text());
                     });
    // open() returns at once and leaves the dialog modal.
    dialog->open();
}
