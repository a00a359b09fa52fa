#pragma once

#include "models/zarn_map.h"

#include <QListView>
#include <QWidget>
#include <optional>

class AppLocalizations;
class OutlineDelegate;
class OutlineModel;
class QLabel;
struct ColorScheme;
struct ControllerChange;

// The list of rows, turning clicks on a row or its buttons into the panel's actions.
class OutlineView : public QListView {
    Q_OBJECT

public:
    explicit OutlineView(QWidget* parent = nullptr);

    // What assistive technology calls the row buttons and a blank row.
    void setSpokenNames(const QString& editButton, const QString& addButton, const QString& emptyRow);
    const QString& editButtonName() const { return m_editName; }
    const QString& addButtonName() const { return m_addName; }
    const QString& emptyRowName() const { return m_emptyName; }

Q_SIGNALS:
    void rowClicked(const QString& nodeId);
    void editClicked(const QString& nodeId);
    void addChildClicked(const QString& nodeId);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_editName, m_addName, m_emptyName;
};

// The map as an indented list beside the canvas: every node (collapsed branches too), selection both
// ways, and per row an edit button and an add-child button. It holds no state of its own.
class OutlinePanel : public QWidget {
    Q_OBJECT

public:
    explicit OutlinePanel(QWidget* parent = nullptr);

    void setMap(const ZarnMap& map, const std::optional<QString>& selectedNodeId,
                const ControllerChange* change = nullptr);
    void setLook(const AppLocalizations& l10n, const ColorScheme& scheme);

    OutlineModel* model() const { return m_model; }
    OutlineView* view() const { return m_view; }

Q_SIGNALS:
    void nodeSelected(const QString& nodeId);
    void addChildRequested(const QString& nodeId);
    void editRequested(const QString& nodeId);

private:
    QLabel* m_title = nullptr;
    OutlineView* m_view = nullptr;
    OutlineModel* m_model = nullptr;
    OutlineDelegate* m_delegate = nullptr;
    std::optional<QString> m_selectedNodeId;
};
