#pragma once

#include <QStringList>
#include <QWidget>

class FlowLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class UiContext;

// The tag catalogue: a field to add a tag, and one tile per known tag with its use count and a
// delete button that asks first.
class TagManagementPanel : public QWidget {
    Q_OBJECT

public:
    explicit TagManagementPanel(UiContext& context, QWidget* parent = nullptr);

    void refresh();
    void retranslate();
    void restyle();

    QLineEdit* field() const { return m_field; }
    QPushButton* addButton() const { return m_add; }
    QWidget* tilesArea() const { return m_tiles; }
    QLabel* noTagsLabel() const { return m_noTags; }

private:
    void addTag();
    void confirmDelete(const QString& tag);

    UiContext& m_context;
    QLineEdit* m_field;
    QPushButton* m_add;
    QWidget* m_tiles;
    FlowLayout* m_tileLayout;
    QLabel* m_noTags;
    // What the tiles show, to rebuild them only when it changes.
    QStringList m_shownTags;
    QList<int> m_shownCounts;
    bool m_stale = true;
};
