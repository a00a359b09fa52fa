/*
 * Bundles the canvas's callbacks as std::function members that the host fills in. Members may be
 * left empty, and EditorCanvasSlot checks each one it uses before calling it.
 */
#pragma once

#include "models/zarn_text_style_range.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// Everything the editor's canvas may ask of its host, one entry per canvas callback; each leads to the
// controller operation of the same name (a few first take the keyboard focus back or confirm).
struct EditorCanvasActions {
    // EditorCanvasSlot calls this with the current selection when its node box is clicked.
    std::function<void(const std::optional<QString>&)> onNodeSelected;
    // Called for a left click outside the node box while no edit is open.
    std::function<void()> onCanvasTap;
    std::function<void(const QString&)> beginNodeMove;
    std::function<void(const QString&, double, double)> moveNode;
    std::function<void(const QString&)> endNodeMove;
    std::function<void(const QString&, double, double)> resizeNode;
    std::function<void(const QString&, const QString&)> updateNodeText;
    // EditorCanvasSlot opens its inline editor only when this is set and commits through it. When
    // it is not set, commits fall back to updateNodeText.
    std::function<void(const QString&, const QString&, const QList<ZarnTextStyleRange>&)> updateNodeRichText;
    std::function<void(const QString&, const QString&)> updateNodeNotes;
    std::function<void(const QString&, const QString&)> updateNodeLink;
    std::function<void(const QString&, const QByteArray&, const QString&, const QString&)> updateNodeImage;
    std::function<void(const QString&)> clearNodeImage;
    std::function<void(double, double, const QByteArray&, const QString&, const QString&)> addStandaloneImageNode;
    std::function<void(const QString&, int)> setNodeColor;
    std::function<void(const QString&)> onAddChild;
    std::function<void(double, double)> onAddChildToSelectedAt;
    std::function<void()> onAddParent;
    std::function<void(double, double)> onAddStandaloneNode;
    std::function<void(const QString&, const QString&)> linkNodeToParent;
    std::function<void(const QString&, const QString&)> addReferenceEdge;
    std::function<void(const QString&)> unlinkNode;
    std::function<void(const QString&, const QString&)> updateEdgeLabel;
    std::function<void(const QString&, double, double)> moveReferenceEdgeControl;
    std::function<void(const QString&)> deleteReferenceEdge;
    std::function<void(const QString&)> onDeleteNode;
    std::function<void(const QString&)> onDeleteOnlyNode;
    // EditorCanvasSlot calls this after a commit, after a cancel, and when the edited node
    // disappears from the map.
    std::function<void()> onEditingEnded;
};
