#pragma once

#include "models/zarn_map.h"
#include "screens/editor_canvas_actions.h"
#include "widgets/theme/color_scheme.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class InlineNodeEditor;

// Where the map canvas sits in the editor. Until the full canvas is plugged in it shows the selected
// node as a plain box, opens the inline editor on edit requests and commits like the canvas does, so
// every editing path of the screen works end to end.
class EditorCanvasSlot : public QWidget {
    Q_OBJECT

public:
    explicit EditorCanvasSlot(QWidget* parent = nullptr);

    void setActions(EditorCanvasActions actions) { m_actions = std::move(actions); }
    void setLook(const ColorScheme& scheme, const QString& accessibleName, const QString& fieldName);
    void setMap(const ZarnMap& map, const std::optional<QString>& selectedNodeId);
    // A new `signal` value asks for the inline editor on `nodeId`.
    void requestEdit(const std::optional<QString>& nodeId, int signal);

    InlineNodeEditor* inlineEditor() const { return m_editor; }
    std::optional<QString> editingNodeId() const { return m_editingNodeId; }
    // Saves an open edit (a tap elsewhere, another editor opening, going to the background).
    void commitEditing();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void beginEditing(const QString& nodeId);
    void cancelEditing();
    void finishEditing();
    void placeEditor();
    QRect nodeBox() const;

    EditorCanvasActions m_actions;
    ColorScheme m_scheme;
    ZarnMap m_map;
    std::optional<QString> m_selectedNodeId;
    int m_lastEditSignal = 0;
    std::optional<QString> m_editingNodeId;
    QString m_draftText;
    QList<ZarnTextStyleRange> m_draftStyles;
    InlineNodeEditor* m_editor = nullptr;
};
