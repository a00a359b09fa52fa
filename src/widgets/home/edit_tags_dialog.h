#pragma once

#include <QDialog>
#include <QStringList>

class AppLocalizations;
class FlowLayout;
class QLabel;
class QLineEdit;
class QToolButton;
struct ColorScheme;

// Chooses a map's tags among every known tag, and adds new ones. The result lists the tags in the
// order they entered the selection, the map's own first.
class EditTagsDialog : public QDialog {
    Q_OBJECT

public:
    EditTagsDialog(const QStringList& mapTags, const QStringList& allTags, const AppLocalizations& l10n,
                   const ColorScheme& scheme, QWidget* parent);

    const QStringList& selection() const { return m_selection; }
    QLineEdit* field() const { return m_field; }
    QToolButton* addButton() const { return m_add; }
    // The chips' tags, in display order.
    QStringList chipTags() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void addNewTag();
    void rebuildChips();

    QStringList m_selection;
    QStringList m_allTags;
    QLineEdit* m_field;
    QToolButton* m_add;
    QWidget* m_chips;
    FlowLayout* m_chipLayout;
    QLabel* m_noTags;
};
