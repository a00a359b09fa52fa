#pragma once

#include "widgets/theme/color_scheme.h"

#include <QFont>
#include <QHash>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <utility>

// The handle's top-left corner for a label centre.
inline QPointF edgeLabelHandleTopLeft(QPointF center) {
    return center - QPointF(16, 16);
}

// A drag on a handle, from screen units to scene units at the view's scale (1 when the scale is not
// finite or not positive).
QPointF edgeLabelDragDelta(QPointF screenDelta, double viewScale);

// What a handle shows and how large it is, at text scale k (stage mode enlarges it).
struct EdgeLabelLook {
    QString shownText; // elided; "..." for a blank label
    QSizeF size;
    QFont font;
};
EdgeLabelLook edgeLabelLook(const QString& label, const QFont& baseFont, double k);

class AppLocalizations;
// The handle's accessible name and description: the label when there is one, else the arrow by its
// two ends (`fromText`, `toText` are the nodes' texts).
std::pair<QString, QString> edgeLabelSpokenTexts(const AppLocalizations& l10n, const QString& label,
                                                 const QString& fromText, const QString& toText);

// The pill on a reference arrow that carries its label, laid over the canvas at the view's scale.
// Double-click asks to edit the label, a drag bends the arrow, a secondary press asks for the arrow
// menu. The handle only reports; the canvas side decides what is allowed.
class EdgeLabelHandle final : public QWidget {
    Q_OBJECT

public:
    EdgeLabelHandle(QString edgeId, QWidget* parent);

    const QString& edgeId() const { return m_edgeId; }
    void setLook(const QString& label, const QFont& baseFont, double k, const ColorScheme& scheme);
    // What assistive technology says: the label (or, blank, the arrow) and the arrow's two ends.
    void setSpokenTexts(const QString& name, const QString& description);
    const EdgeLabelLook& look() const { return m_look; }
    // Places the handle: its top-left corner and the view scale, in the parent's coordinates.
    void place(QPointF topLeft, double scale);

Q_SIGNALS:
    void editRequested(const QString& edgeId);
    // Screen movement since the last report.
    void dragged(const QString& edgeId, QPointF screenDelta);
    void menuRequested(const QString& edgeId, QPoint screenPosition);

public:
    // Assistive technology's press and menu actions.
    void requestEdit() { Q_EMIT editRequested(m_edgeId); }
    void requestMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString m_edgeId;
    EdgeLabelLook m_look;
    ColorScheme m_scheme;
    double m_scale = 1;
    QPointF m_lastScreenPos;
    bool m_dragging = false;
};
