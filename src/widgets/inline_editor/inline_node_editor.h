#pragma once

#include "models/zarn_node.h"
#include "utils/node_text_style.h"
#include "widgets/canvas/canvas_inline_editor.h"
#include "widgets/inline_editor/text_style_ranges.h"
#include "widgets/theme/color_scheme.h"

class NodeFormatToolbar;
class NodeTextField;
class StyleRangeHighlighter;

// Edits one node's text in place: a multi-line field over the node's box with the node's styled
// ranges, and the format toolbar above it. It never writes to the map: it reports its draft text and
// ranges as they change and asks its owner to commit or cancel. Once ended it ignores everything.
// Its geometry is the node's box plus the toolbar band above it.
class InlineNodeEditor : public CanvasInlineEditor {
    Q_OBJECT

public:
    // Space around the text inside the node's box, at zoom 1.
    static constexpr double kTextPadding = 12;

    explicit InlineNodeEditor(QWidget* parent = nullptr);
    ~InlineNodeEditor() override;

    // The font and colours of the next `begin`.
    void setLook(const NodeTextStyle& style, const ColorScheme& scheme);
    // Starts editing `node` (its text and ranges as they are now) at `zoom`. Selects the whole text and
    // takes the focus once shown.
    void begin(const ZarnNode& node, double zoom) override;
    void begin(const ZarnNode& node, double zoom, const NodeTextStyle& style, const ColorScheme& scheme);
    // The toolbar keeps its size on screen whatever the zoom.
    double toolbarHeight() const override;
    // Closing for any reason: nothing more is reported.
    void end();
    bool isEnded() const { return m_ended; }
    const QString& nodeId() const { return m_nodeId; }

    // Places the editor over the node's box (in the parent's coordinates): the toolbar band above it,
    // the field inside it.
    void placeOver(const QRect& nodeBox);
    void setZoom(double zoom) override;
    void setTextColor(const QColor& color);

    QString text() const;
    // The draft ranges, normalised against the current text.
    QList<ZarnTextStyleRange> normalizedStyles() const;

    // Commands of the toolbar; they act on the selected characters only.
    void applyStyle(text_style_ranges::StyleCommand command, double fontSize = 0);
    void applyBullets();
    void moveCaretToStart();
    void moveCaretToEnd();
    void submit();
    void cancel();

    NodeTextField* textField() const { return m_field; }
    NodeFormatToolbar* toolbar() const { return m_toolbar; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onTextChanged();
    void onFocusLost();
    void beginToolbarInteraction() { m_toolbarInteraction = true; }
    void endToolbarInteraction();
    void keepFieldFocused();
    void refreshStyles();

    NodeFormatToolbar* m_toolbar = nullptr;
    NodeTextField* m_field = nullptr;
    StyleRangeHighlighter* m_highlighter = nullptr;
    QString m_nodeId;
    QString m_lastText;
    text_style_ranges::Ranges m_ranges;
    NodeTextStyle m_style;
    ColorScheme m_scheme = ColorScheme::fromSeed(ColorScheme::appSeed(), false);
    double m_zoom = 1;
    bool m_ended = true;
    bool m_focusCheckPending = false;
    bool m_toolbarInteraction = false;
    bool m_selectAllPending = false;
};
