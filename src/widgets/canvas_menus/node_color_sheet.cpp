/*
 * Shows the node colours as a modal, frameless bottom sheet. It holds one round swatch button per
 * palette entry, filled with the node fill for the current theme and wrapped into rows that depend
 * on the width. showEvent sets the geometry to the bottom edge of the parent window. The resize
 * that follows places the swatches and cuts the rounded-top mask, and paintEvent fills the same
 * shape. A swatch click stores its index and accepts the dialog. openNodeColorSheet builds a
 * self-deleting sheet and hands that index on only when the dialog is accepted and the guard still
 * lives.
 */
#include "widgets/canvas_menus/node_color_sheet.h"

#include "l10n/app_localizations.h"
#include "painting/node_palette.h"
#include "widgets/canvas_menus/canvas_menus.h"
#include "widgets/theme/color_scheme.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

// wrappedIndex folds any index into the palette. A result of 5, or any other value outside 0 to 4,
// falls to teal through the default case.
QString nodeColorName(int index, const AppLocalizations& l10n) {
    switch (NodePalette::wrappedIndex(index)) {
    case 0:
        return l10n.colorNameBlue();
    case 1:
        return l10n.colorNameGreen();
    case 2:
        return l10n.colorNameYellow();
    case 3:
        return l10n.colorNamePurple();
    case 4:
        return l10n.colorNameRed();
    default:
        return l10n.colorNameTeal();
    }
}

namespace {

// A button that paints its own filled circle and shows no text or icon.
class ColorSwatch final : public QAbstractButton {
public:
    ColorSwatch(QColor fill, QColor border, double borderWidth, QColor focus, QWidget* parent)
        : QAbstractButton(parent), m_fill(fill), m_border(border), m_borderWidth(borderWidth),
          m_focus(focus) {
        setFixedSize(NodeColorSheet::swatchSize, NodeColorSheet::swatchSize);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The stroke is centred on the circle's edge, so insetting by half its width keeps it
        // inside the widget. A 3-wide ring on a 42 swatch gives a circle from 1.5 to 40.5.
        const double inset = m_borderWidth / 2;
        const QRectF circle = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        painter.setBrush(m_fill);
        painter.setPen(QPen(m_border, m_borderWidth));
        painter.drawEllipse(circle);
        // A dotted inner ring, 4 inside the circle, marks both keyboard focus and hover.
        if (hasFocus() || underMouse()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(m_focus, 1, Qt::DotLine));
            painter.drawEllipse(circle.adjusted(4, 4, -4, -4));
        }
    }

private:
    QColor m_fill;
    QColor m_border;
    double m_borderWidth;
    QColor m_focus;
};

} // namespace

NodeColorSheet::NodeColorSheet(std::optional<int> markedIndex, const AppLocalizations& l10n,
                               const ColorScheme& scheme, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint), m_background(scheme.surfaceContainerLow) {
    setModal(true);
    setWindowTitle(colorMenuLabel(l10n));
    setAccessibleName(colorMenuLabel(l10n));
    for (int index = 0; index < NodePalette::size; ++index) {
        // When markedIndex is empty, no swatch is marked.
        const bool marked = markedIndex && *markedIndex == index;
        // The fill a node of this colour has in the current theme, so dark swatches in dark.
        auto* swatch = new ColorSwatch(NodePalette::fill(index, scheme.dark),
                                       marked ? scheme.primary : scheme.outlineVariant, marked ? 3 : 1,
                                       scheme.onSurfaceVariant, this);
        const QString name = nodeColorName(index, l10n);
        swatch->setAccessibleName(name);
        swatch->setToolTip(name);
        // Each lambda captures its own index by value. m_chosen is set before accept() so that
        // handlers of accepted can read it.
        connect(swatch, &QAbstractButton::clicked, this, [this, index] {
            m_chosen = index;
            accept();
        });
        m_swatches.append(swatch);
    }
}

// The row count comes from how many swatches fit the width. At width 390: usable is 354, perRow is
// (354 + 12) / 54 = 6, which gives one row and a height of 36 + 42 = 78. At width 200: perRow is
// 3, which gives two rows and a height of 36 + 84 + 12 = 132.
int NodeColorSheet::heightForWidth(int width) const {
    const int usable = std::max(swatchSize, width - 2 * margin);
    const int perRow = std::max(1, (usable + gap) / (swatchSize + gap));
    const int rows = (int(m_swatches.size()) + perRow - 1) / perRow;
    return 2 * margin + rows * swatchSize + (rows - 1) * gap;
}

// This uses the same per-row formula as heightForWidth, so the swatches fill exactly the height
// computed there. Change both together.
void NodeColorSheet::layOutSwatches() {
    const int usable = std::max(swatchSize, width() - 2 * margin);
    const int perRow = std::max(1, (usable + gap) / (swatchSize + gap));
    for (int i = 0; i < m_swatches.size(); ++i)
        m_swatches[i]->move(margin + (i % perRow) * (swatchSize + gap),
                            margin + (i / perRow) * (swatchSize + gap));
}

QPainterPath NodeColorSheet::sheetShape() const {
    QPainterPath sheet;
    const QRectF area(rect());
    const double radius = 28;
    // Rounded top corners only.
    sheet.moveTo(area.left(), area.bottom() + 1);
    sheet.lineTo(area.left(), area.top() + radius);
    // Each top corner is a quadratic curve with the corner itself as control point and a radius of
    // 28.
    sheet.quadTo(area.topLeft(), QPointF(area.left() + radius, area.top()));
    sheet.lineTo(area.right() - radius, area.top());
    sheet.quadTo(area.topRight(), QPointF(area.right(), area.top() + radius));
    sheet.lineTo(area.right(), area.bottom() + 1);
    sheet.closeSubpath();
    return sheet;
}

// Swatch positions and the mask both depend on the new width, so both are redone on every resize.
void NodeColorSheet::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layOutSwatches();
    // A window mask cuts the corners on every desktop; a translucent window shows them black where
    // no compositor blends it.
    setMask(QRegion(sheetShape().toFillPolygon().toPolygon()));
}

void NodeColorSheet::showEvent(QShowEvent* event) {
    // A bottom sheet: the full width of the window, resting on its bottom edge.
    if (QWidget* window = parentWidget() ? parentWidget()->window() : nullptr) {
        // The sheet is a top-level window, so the frame of the parent window is taken in global
        // coordinates.
        const QRect frame(window->mapToGlobal(QPoint(0, 0)), window->size());
        const int height = heightForWidth(frame.width());
        setGeometry(frame.left(), frame.bottom() + 1 - height, frame.width(), height);
    } else {
        // Without a parent, the sheet is sized for one row of six: 36 + 252 + 60 = 348 wide and 78
        // high.
        resize(2 * margin + 6 * swatchSize + 5 * gap, heightForWidth(2 * margin + 6 * swatchSize + 5 * gap));
    }
    QDialog::showEvent(event);
    // Focus goes to the first swatch so that keyboard users start inside the sheet.
    if (!m_swatches.isEmpty())
        m_swatches.first()->setFocus();
}

void NodeColorSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(sheetShape(), m_background);
}

void openNodeColorSheet(std::optional<int> markedIndex, const AppLocalizations& l10n,
                        const ColorScheme& scheme, QWidget* parent, QPointer<QObject> guard,
                        std::function<void(int)> onChosen) {
    auto* sheet = new NodeColorSheet(markedIndex, l10n, scheme, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // An empty guard at call time means no guard check. A guard that was given but has since been
    // destroyed suppresses onChosen.
    const bool guarded = !guard.isNull();
    QObject::connect(sheet, &QDialog::accepted, sheet,
                     [sheet, guard, guarded, onChosen = std::move(onChosen)] {
                         // An accept with no swatch chosen passes nothing on.
                         if (!sheet->chosenIndex() || (guarded && guard.isNull()))
                             return;
                         onChosen(*sheet->chosenIndex());
                     });
    // open() shows the sheet modally and returns at once. The result arrives only through the
    // accepted handler.
    sheet->open();
}
