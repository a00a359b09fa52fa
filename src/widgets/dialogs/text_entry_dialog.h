#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

class AppLocalizations;
class QLabel;
class QPushButton;
class QVBoxLayout;
struct ColorScheme;

// A modal dialog with a title, one text field and "Cancel" / "Save". Escape cancels. Subclasses add
// the field and say what its text is.
class TextEntryDialog : public QDialog {
    Q_OBJECT

public:
    virtual QString text() const = 0;

    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    TextEntryDialog(const QString& title, const AppLocalizations& l10n, const ColorScheme& scheme,
                    QWidget* parent);

    // Puts the field (and its visible label, when it has one) between the title and the buttons;
    // the field gets the focus when the dialog shows.
    void setField(QWidget* field, const QString& label = QString());
    // A line under the field (a hint about what was typed).
    void addUnderField(QWidget* widget);

    void showEvent(QShowEvent* event) override;

private:
    QVBoxLayout* m_content = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    QWidget* m_field = nullptr;
};

// Opens the dialog without blocking and deletes it when closed. On Save, `onSave` gets the text,
// but only while `guard` (the view that asked) still exists.
void openTextEntryDialog(TextEntryDialog* dialog, QPointer<QObject> guard,
                         std::function<void(const QString&)> onSave);
