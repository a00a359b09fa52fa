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
