#pragma once

// Header only: the shared bench library has no widgets; the canvas benchmarks link them.
#include "state/map_tree.h"
#include "state/zarn_map_controller.h"
#include "widgets/canvas/mind_map_canvas.h"

#include <optional>

// What the editor hands the canvas for `map`: the shown nodes and arrows, the fold counts and the
// selection.
inline CanvasInputs canvasInputsFor(const ZarnMap& map, std::optional<QString> selected = std::nullopt) {
    CanvasInputs inputs;
    inputs.map = map;
    inputs.visibleNodes = ZarnMapController::visibleNodes(map);
    inputs.visibleEdges = ZarnMapController::visibleEdges(map);
    inputs.hiddenCounts = map_tree::hiddenCounts(map);
    inputs.selectedNodeId = std::move(selected);
    return inputs;
}

// From now on `canvas` shows the controller's open map after every change, as the editor feeds it.
inline void followController(MindMapCanvas& canvas, ZarnMapController& controller) {
    const auto refresh = [&canvas, &controller] {
        canvas.setInputs(canvasInputsFor(*controller.selectedMap(), controller.selectedNodeId()),
                         &controller.lastChange());
    };
    QObject::connect(&controller, &ZarnMapController::changed, &canvas, refresh);
    refresh();
}
