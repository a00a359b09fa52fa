/*
 * Draws the pill that carries a reference arrow's label, works out its size and spoken texts, and
 * reports what the user does with it. edgeLabelLook sizes the pill from the label and the text
 * scale k. setLook stores that result, place scales the widget's geometry by the view scale, and
 * paintEvent draws at that same scale. A left press starts a drag whose moves emit screen deltas
 * since the previous move; a double click asks for edit, and a context menu asks for the arrow
 * menu. An accessibility factory, installed once when the first handle is built, presents each
 * handle as a button with press and show-menu actions.
 */
#include "widgets/canvas_menus/edge_label_handle.h"

#include "l10n/app_localizations.h"

#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

QPointF edgeLabelDragDelta(QPointF screenDelta, double viewScale) {
    // A scale of 0, a negative scale, NaN or infinity falls back to 1. A (6, 3) delta at scale 1.5
    // gives (4, 2).
    const double scale = std::isfinite(viewScale) && viewScale > 0 ? viewScale : 1.0;
    return screenDelta / scale;
}

namespace {

// A node's text as one short line for speech.
QString spokenNodeText(const QString& text) {
    // Collapses runs of whitespace and line breaks, then keeps at most 80 characters.
    return text.simplified().left(80);
}

// The handle for assistive technology: a button that opens the label's editor, with the arrow menu.
class EdgeLabelHandleAccessible : public QAccessibleWidget {
public:
    explicit EdgeLabelHandleAccessible(EdgeLabelHandle* handle)
        : QAccessibleWidget(handle, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction(), showMenuAction()}; }
    void doAction(const QString& name) override {
        // widget() is the handle passed to the constructor, and this factory creates this class
        // only for EdgeLabelHandle objects.
        auto* handle = static_cast<EdgeLabelHandle*>(widget());
        if (name == pressAction())
            handle->requestEdit();
        else if (name == showMenuAction())
            handle->requestMenu();
    }
};

QAccessibleInterface* edgeLabelHandleFactory(const QString& className, QObject* object) {
    // Matches on the class name, then confirms the type with qobject_cast. Returning nullptr
    // leaves the object to other factories.
    if (className == QLatin1String("EdgeLabelHandle"))
        if (auto* handle = qobject_cast<EdgeLabelHandle*>(object))
            return new EdgeLabelHandleAccessible(handle);
    return nullptr;
}

} // namespace

std::pair<QString, QString> edgeLabelSpokenTexts(const AppLocalizations& l10n, const QString& label,
                                                 const QString& fromText, const QString& toText) {
    const QString arrow = l10n.canvasArrowLabelBetween(spokenNodeText(fromText), spokenNodeText(toText));
    const QString shown = label.simplified();
    // A blank label means the arrow's ends are used as both the name and the description.
    if (shown.isEmpty())
        return {arrow, arrow};
    // The name carries the label, cut to 200 characters; the description still gives the arrow's
    // two ends.
    return {l10n.canvasArrowLabelNamed(shown.left(200)), arrow};
}

EdgeLabelLook edgeLabelLook(const QString& label, const QFont& baseFont, double k) {
    EdgeLabelLook look;
    look.font = baseFont;
    // Scene units are pixels at zoom 1, so sizes are pixel sizes.
    const int baseSize = baseFont.pixelSize() > 0 ? baseFont.pixelSize() : 12;
    // Base 12 at k = 1.5 gives 18 px. The size never drops below 1 px.
    look.font.setPixelSize(std::max(1, int(std::lround(baseSize * k))));
    const QFontMetricsF metrics(look.font);
    const double padX = 8 * k;
    const double padY = 6 * k;
    const double minSide = 32 * k;
    const double maxWidth = 360 * k;
    // A blank label shows "...", so the pill never has zero width.
    const QString text = label.trimmed().isEmpty() ? QStringLiteral("...") : label;
    // At k = 1, text is elided to fit 344 px (360 minus two 8 px pads). The width is held between
    // 32 and 360 px, and the height is at least 32 px.
    look.shownText = metrics.elidedText(text, Qt::ElideRight, maxWidth - 2 * padX);
    const double width = std::clamp(metrics.horizontalAdvance(look.shownText) + 2 * padX, minSide, maxWidth);
    const double height = std::max(metrics.height() + 2 * padY, minSide);
    look.size = QSizeF(width, height);
    return look;
}

EdgeLabelHandle::EdgeLabelHandle(QString edgeId, QWidget* parent)
    : QWidget(parent), m_edgeId(std::move(edgeId)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::OpenHandCursor);
    // The function-local static runs its initializer only on the first construction, so the
    // factory is installed once.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(edgeLabelHandleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}

void EdgeLabelHandle::setSpokenTexts(const QString& name, const QString& description) {
    // Each value is set only when it differs, which avoids repeated accessibility change notices
    // on every refresh.
    if (accessibleName() != name)
        setAccessibleName(name);
    if (accessibleDescription() != description)
        setAccessibleDescription(description);
}

void EdgeLabelHandle::requestMenu() {
    Q_EMIT menuRequested(m_edgeId, mapToGlobal(rect().center()));
}

void EdgeLabelHandle::setLook(const QString& label, const QFont& baseFont, double k,
                              const ColorScheme& scheme) {
    m_look = edgeLabelLook(label, baseFont, k);
    m_scheme = scheme;
    setToolTip(label.trimmed());
    update();
}

void EdgeLabelHandle::place(QPointF topLeft, double scale) {
    // A scale that is not finite or not positive becomes 1. A 100×32 look at scale 1.5 takes a
    // 150×48 widget.
    m_scale = scale > 0 && std::isfinite(scale) ? scale : 1;
    const QRectF box(topLeft, m_look.size * m_scale);
    setGeometry(box.toAlignedRect());
    update();
}

void EdgeLabelHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painting happens in unscaled look units, so the drawing matches the geometry that place set.
    painter.scale(m_scale, m_scale);
    const QRectF area(QPointF(0, 0), m_look.size);
    // The half-pixel inset keeps the 1 px outline inside the widget's bounds.
    const QRectF pill = area.adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_scheme.surface;
    fill.setAlphaF(0.9);
    painter.setBrush(fill);
    painter.setPen(QPen(m_scheme.outlineVariant, 1));
    // A radius of half the height gives the pill round ends.
    const double radius = pill.height() / 2;
    painter.drawRoundedRect(pill, radius, radius);
    painter.setFont(m_look.font);
    painter.setPen(m_scheme.onSurface);
    painter.drawText(area, Qt::AlignCenter, m_look.shownText);
}

void EdgeLabelHandle::mousePressEvent(QMouseEvent* event) {
    // Other buttons are ignored, so the press can pass on to the canvas below.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_dragging = true;
    m_lastScreenPos = event->globalPosition();
    event->accept();
}

void EdgeLabelHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    // Each report is the movement since the previous move, not since the press. Zero-length moves
    // are not reported.
    const QPointF delta = event->globalPosition() - m_lastScreenPos;
    m_lastScreenPos = event->globalPosition();
    if (!delta.isNull())
        Q_EMIT dragged(m_edgeId, delta);
}

void EdgeLabelHandle::mouseReleaseEvent(QMouseEvent*) {
    // Any button release ends the drag.
    m_dragging = false;
}

void EdgeLabelHandle::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only a left double click asks for edit; whether editing is allowed is decided by the
    // receiver.
    if (event->button() == Qt::LeftButton)
        Q_EMIT editRequested(m_edgeId);
}

void EdgeLabelHandle::contextMenuEvent(QContextMenuEvent* event) {
    // Reports where the context-menu event happened, whether it came from a right click or the
    // keyboard, and consumes it.
    Q_EMIT menuRequested(m_edgeId, event->globalPos());
    event->accept();
}
