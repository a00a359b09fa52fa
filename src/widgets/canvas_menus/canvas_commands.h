#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <optional>

class AppLocalizations;
class QAction;
class MindMapCanvas;

// What the node commands need to know about the node they act on.
struct NodeMenuFacts {
    bool isRoot = false;
    bool hasParent = false;
    bool hasChildren = false;
    bool hasImage = false;
    bool isCollapsed = false;

    bool operator==(const NodeMenuFacts&) const = default;
};

// The commands of the canvas's node, canvas and arrow menus and of its touch action bar, one QAction
// each: their texts (in the canvas's language), icons, enabled and offered (visible) states are set
// here, from what they are aimed at and from the host operations the canvas's host listens to. An
// entry whose operation has no listener is disabled; the time budget is not offered at all then.
// The commands that only report to the host are carried out here; the menus' dialogs are connected
// by `CanvasMenuActions`. A node command carries its node id in its data and does nothing once that
// node has left the canvas.
class CanvasCommands final : public QObject {
    Q_OBJECT

    // Declared before the actions, which are made (and listed) as the object is built.
    QPointer<MindMapCanvas> m_canvas;
    QList<QAction*> m_nodeCommands;
    QList<QAction*> m_pointCommands;

public:
    explicit CanvasCommands(MindMapCanvas* canvas);

    // On a node.
    QAction* const edit = makeNode(QStringLiteral("edit"));
    QAction* const notes = makeNode(QStringLiteral("notes"));
    QAction* const timeBudget = makeNode(QStringLiteral("timeBudget"));
    QAction* const link = makeNode(QStringLiteral("link"));
    QAction* const image = makeNode(QStringLiteral("image"));
    QAction* const removeImage = makeNode(QStringLiteral("removeImage"));
    QAction* const addChild = makeNode(QStringLiteral("addChild"));
    // Also in the canvas menu, for the selected node.
    QAction* const addParent = makeNode(QStringLiteral("addParent"));
    QAction* const startHierarchyLink = makeNode(QStringLiteral("startHierarchyLink"));
    QAction* const startReferenceArrow = makeNode(QStringLiteral("startReferenceArrow"));
    QAction* const colors = makeNode(QStringLiteral("colors"));
    QAction* const unlink = makeNode(QStringLiteral("unlink"));
    QAction* const toggleFold = makeNode(QStringLiteral("toggleFold"));
    QAction* const deleteOnlyNode = makeNode(QStringLiteral("deleteOnlyNode"));
    QAction* const deleteNode = makeNode(QStringLiteral("deleteNode"));
    // At a point of the canvas, off every node.
    QAction* const addStandaloneNode = makePoint(QStringLiteral("addStandaloneNode"));
    QAction* const addImageNode = makePoint(QStringLiteral("addImageNode"));
    QAction* const addChildHere = makePoint(QStringLiteral("addChildHere"));
    QAction* const unfoldAll = makePoint(QStringLiteral("unfoldAll"));
    // On a reference arrow.
    QAction* const deleteArrow = make(QStringLiteral("deleteArrow"));

    // Aims the node commands at a node of the canvas's map. From the touch bar, the colour sheet
    // marks no current colour.
    void aimAtNode(const QString& nodeId, bool fromTouch = false);
    // Aims the canvas commands at a scene point.
    void aimAtPoint(QPointF scenePoint);
    void aimAtArrow(const QString& edgeId);
    // Texts, icons and states again, after a change of the canvas's inputs, language or colours.
    void refresh();

    const NodeMenuFacts& facts() const { return m_facts; }
    bool aimedFromTouch() const { return m_fromTouch; }
    // The node a command acts on, while it is still on the canvas.
    std::optional<QString> nodeOf(const QAction* command) const;
    static QPointF pointOf(const QAction* command);

private:
    QAction* makeNode(const QString& name);
    QAction* makePoint(const QString& name);
    QAction* make(const QString& name);
    void setTexts();
    void setIcons();
    void setStates();
    // Connects a node command to the host operation it reports, with its node.
    template <typename Report> void reportNode(QAction* command, Report report);

    QString m_nodeId;
    bool m_fromTouch = false;
    NodeMenuFacts m_facts;
    bool m_nodeAimed = false;
    // What the texts were last set for: the canvas refreshes the commands on every rebuild.
    const AppLocalizations* m_textsLanguage = nullptr;
    std::optional<NodeMenuFacts> m_textsFacts;
    QColor m_iconInk;
    std::optional<bool> m_foldIconUnfolds;
};
