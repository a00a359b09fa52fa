#pragma once

#include <QDialog>

class AppLocalizations;
class QLineEdit;
class QPushButton;
struct ColorScheme;

// Asks for a map's new title. The field starts with the whole current title selected and accepts
// no line breaks; Enter anywhere confirms. The text is given back untrimmed.
class RenameMapDialog : public QDialog {
    Q_OBJECT

public:
    RenameMapDialog(const QString& currentTitle, const AppLocalizations& l10n, const ColorScheme& scheme,
                    QWidget* parent);

    QString text() const;
    QLineEdit* field() const { return m_field; }
    QPushButton* confirmButton() const { return m_confirm; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* m_field;
    QPushButton* m_confirm;
};
