#pragma once

#include "models/zarn_edge.h"
#include "models/zarn_map.h"
#include "models/zarn_node.h"
#include "models/zarn_text_style_range.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class CanvasViewTransform;

// What the host asks the canvas to show. Given whole at every rebuild.
struct CanvasInputs {
    ZarnMap map;
    QList<ZarnNode> visibleNodes; // drawing order: later nodes lie on top
    QList<ZarnEdge> visibleEdges;
    std::optional<QString> selectedNodeId;
    // Shown folded nodes and how many nodes each fold hides (they get a fold mark).
    QHash<QString, int> hiddenCounts;
    bool readOnly = false;
    bool stageMode = false;
    double stageFontScale = 1;
    bool rightAngleEdges = false;
    bool showCanvasGrid = false;
    bool useSystemThemeInStage = false;
    std::optional<QString> editRequestNodeId;
    int editRequestSignal = 0;
    int resetViewSignal = 0;
    // An outside owner of the pan and zoom (the stage); none = the canvas's own.
    QPointer<CanvasViewTransform> transformationController;
};

// Host operations. An absent one disables the gesture or menu entry that needs it.
struct CanvasCallbacks {
    std::function<void(const QString&)> onNodeSelected;
    std::function<void()> onCanvasTap;
    std::function<void(const QString&)> beginNodeMove;
    std::function<void(const QString&, double, double)> moveNode;
    std::function<void(const QString&)> endNodeMove;
    std::function<void(const QString&, double, double)> resizeNode;
    std::function<void(const QString&, const QString&)> updateNodeText;
    std::function<void(const QString&, const QString&, const QList<ZarnTextStyleRange>&)> updateNodeRichText;
    std::function<void(const QString&, const QString&)> updateNodeNotes;
    std::function<void(const QString&, const QString&)> updateNodeLink;
    std::function<void(const QString&, const QByteArray&, const QString&, const QString&)> updateNodeImage;
    std::function<void(const QString&)> clearNodeImage;
    std::function<void(const QString&)> onAddChild;
    std::function<void(double, double)> onAddChildToSelectedAt;
    std::function<void()> onAddParent;
    std::function<void(double, double)> onAddStandaloneNode;
    std::function<void(double, double, const QByteArray&, const QString&, const QString&)>
        addStandaloneImageNode;
    std::function<void(const QString&, const QString&)> linkNodeToParent;
    std::function<void(const QString&, const QString&)> addReferenceEdge;
    std::function<void(const QString&)> unlinkNode;
    std::function<void(const QString&, const QString&)> updateEdgeLabel;
    std::function<void(const QString&, double, double)> moveReferenceEdgeControl;
    std::function<void(const QString&)> deleteReferenceEdge;
    // Complete later, after the host's confirmation.
    std::function<void(const QString&)> onDeleteNode;
    std::function<void(const QString&)> onDeleteOnlyNode;
    std::function<void(const QString&, int)> setNodeColor;
    std::function<void()> onEditingEnded;
    // Folds or unfolds a node's branch; unfolds every branch.
    std::function<void(const QString&)> toggleCollapsed;
    std::function<void()> unfoldAll;
};
