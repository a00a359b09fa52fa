/*
 * Paints each map row as a rounded card, and measures its height by the same layout rules so that
 * sizeHint and paint agree. contentWidth fixes the text column between the avatar and the actions
 * button. layoutTitle wraps the title, and pillRects flows the tag pills into rows. measure adds
 * these up, and sizeHint caches the result per map id, keyed by the map's shared data and the
 * viewport width. setScheme supplies the colours and renders the actions glyph, which stays empty
 * until setScheme is called.
 */
#include "widgets/home/map_tile_delegate.h"

#include "widgets/home/map_filter.h"
#include "widgets/home/map_list_model.h"
#include "widgets/icons/icon_set.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>
#include <QtMath>

namespace {

constexpr int kPadding = 16;
constexpr int kAvatar = 40;
constexpr int kMenuButton = 40;
constexpr int kPillHeight = 22;
constexpr int kPillPadding = 9;
constexpr int kPillSpacing = 6;
constexpr int kPillLineSpacing = 4;
constexpr int kMaxPillWidth = 220;

// Lays the title out over as many lines as it needs, breaking inside a word only when one word is
// wider than the tile; draws it when a painter is given. Returns its height.
int layoutTitle(const QString& title, const QFont& font, int width, QPainter* painter = nullptr,
                QPointF origin = {}) {
    QTextLayout layout(title, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(painter != nullptr);
    layout.beginLayout();
    qreal y = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Every line gets the full column width; the loop ends when createLine returns an invalid
        // line, meaning the text is used up.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    if (painter)
        layout.draw(painter, origin);
    // At least one font line high, so an empty title still reserves a line, in both measuring and
    // painting.
    return qMax(QFontMetrics(font).height(), qCeil(y));
}

} // namespace

MapTileDelegate::MapTileDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), m_view(view) {
    QFont base = view->font();
    m_fonts.body = base;
    m_fonts.title = base;
    m_fonts.title.setBold(true);
    m_fonts.title.setPointSizeF(base.pointSizeF() * 1.1);
    m_fonts.small = base;
    m_fonts.small.setPointSizeF(base.pointSizeF() * 0.85);
    m_fonts.avatar = base;
    m_fonts.avatar.setBold(true);
    m_fonts.avatar.setPointSizeF(base.pointSizeF() * 1.2);
}

void MapTileDelegate::setScheme(const ColorScheme& scheme) {
    m_scheme = scheme;
    // The glyph is rendered here once, at the view's current device pixel ratio, so recolouring it
    // needs another call.
    m_dots = glyphPixmap(Glyph::moreVerticalFine, scheme.onSurfaceVariant, 22, m_view->devicePixelRatioF());
}

void MapTileDelegate::setTexts(std::function<QString(const QString&)> lastModified,
                               const QString& actionsTooltip) {
    m_lastModified = std::move(lastModified);
    m_actionsTooltip = actionsTooltip;
}

QRect MapTileDelegate::cardRect(const QRect& itemRect) {
    // sizeHint adds kGap to every row, and this removes it again, leaving the gap as the space
    // between cards.
    return itemRect.adjusted(0, 0, 0, -kGap);
}

QRect MapTileDelegate::menuButtonRect(const QRect& itemRect) {
    const QRect card = cardRect(itemRect);
    // For a card at x 0 that is 400 wide, right() is 399, so the button starts at 352, spans 40 px
    // and ends 8 px from the edge, 12 px below the top.
    return QRect(card.right() - 8 - kMenuButton + 1, card.top() + 12, kMenuButton, kMenuButton);
}

int MapTileDelegate::contentWidth(int cardWidth) const {
    // From the card width this takes the left padding, the avatar, a gap, and 8 + 40 + 8 px for
    // the actions button. A 400 px card gives 272; the result is never below 40.
    return qMax(40, cardWidth - kPadding - kAvatar - kPadding - 8 - kMenuButton - 8);
}

QList<QRect> MapTileDelegate::pillRects(const QStringList& tags, int width) const {
    const QFontMetrics metrics(m_fonts.small);
    QList<QRect> rects;
    int x = 0;
    int y = 0;
    for (const QString& tag : tags) {
        const int pillWidth =
            qMin(qMin(kMaxPillWidth, width), metrics.horizontalAdvance(tag) + 2 * kPillPadding + 2);
        // x > 0 keeps at least one pill in every row, so a pill as wide as the column never leaves
        // an empty row before it.
        if (x > 0 && x + pillWidth > width) {
            x = 0;
            y += kPillHeight + kPillLineSpacing;
        }
        rects.append(QRect(x, y, pillWidth, kPillHeight));
        x += pillWidth + kPillSpacing;
    }
    return rects;
}

int MapTileDelegate::measure(const QString& title, const QStringList& tags, int cardWidth) const {
    const int width = contentWidth(cardWidth);
    const QFontMetrics smallMetrics(m_fonts.small);
    int height = layoutTitle(title, m_fonts.title, width);
    // A 4 px gap plus one small-font line for the date, the same offsets that paint uses for
    // dateRect.
    height += 4 + smallMetrics.height();
    if (!tags.isEmpty()) {
        const QList<QRect> pills = pillRects(tags, width);
        // bottom() is the last pixel row, so + 1 gives the block height, and the last rect is
        // always in the lowest row. With two rows the last y is 26 and bottom() is 47, so the
        // pills add 8 + 48.
        height += 8 + pills.last().bottom() + 1;
    }
    // The avatar sets the minimum content height; padding goes above and below.
    return qMax(kAvatar, height) + 2 * kPadding;
}

QSize MapTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const MapListModel*>(index.model());
    if (!model)
        return QStyledItemDelegate::sizeHint(option, index);
    const ZarnMap& map = model->mapAt(index.row());
    // The row spans the viewport, at least 200 px wide, so titles rewrap whenever the viewport
    // width changes.
    const int width = qMax(200, m_view->viewport()->width());
    // For a new id, operator[] inserts an entry with a null value, which forces the first
    // measurement.
    Measured& cached = m_heights[map.id()];
    // The height is measured again when the map's shared data is a different object or the width
    // changed; this is the same identity test the model uses for changed rows.
    if (cached.value != &map.fields() || cached.width != width) {
        cached.value = &map.fields();
        cached.width = width;
        cached.height = measure(map.title(), map.tags(), width);
    }
    // The kGap added here is what cardRect takes off when painting and hit testing.
    return QSize(width, cached.height + kGap);
}

void MapTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const auto* model = qobject_cast<const MapListModel*>(index.model());
    if (!model)
        return;
    const ZarnMap& map = model->mapAt(index.row());
    const QRect card = cardRect(option.rect);
    const bool hovered = option.state & QStyle::State_MouseOver;
    const bool focused = option.state & QStyle::State_HasFocus;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath cardPath;
    // The half-pixel inset lets the antialiased outline fall on whole pixels inside the item rect.
    cardPath.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter->fillPath(cardPath, hovered ? m_scheme.surfaceContainerHigh : m_scheme.surfaceContainerLow);
    painter->setPen(QPen(focused ? m_scheme.primary : m_scheme.outlineVariant, focused ? 2 : 1));
    painter->drawPath(cardPath);

    // Avatar.
    const QRect avatar(card.left() + kPadding, card.top() + kPadding, kAvatar, kAvatar);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_scheme.primaryContainer);
    painter->drawEllipse(avatar);
    painter->setPen(m_scheme.onPrimaryContainer);
    painter->setFont(m_fonts.avatar);
    painter->drawText(avatar, Qt::AlignCenter, mapAvatarLetter(map.title()));

    // Title, date, tags.
    const int width = contentWidth(card.width());
    // right() is the avatar's last pixel, so the text column starts kPadding after the pixel that
    // follows it.
    const int left = avatar.right() + 1 + kPadding;
    const QFontMetrics smallMetrics(m_fonts.small);
    painter->setPen(m_scheme.onSurface);
    const int titleHeight =
        layoutTitle(map.title(), m_fonts.title, width, painter, QPointF(left, card.top() + kPadding));
    const QRect titleRect(left, card.top() + kPadding, width, titleHeight);

    const QString date = formatTileDate(map.updatedAt());
    // The date sits 4 px under the title, matching measure; a long formatted date is elided to the
    // column.
    const QRect dateRect(left, titleRect.bottom() + 1 + 4, width, smallMetrics.height());
    painter->setFont(m_fonts.small);
    painter->setPen(m_scheme.onSurfaceVariant);
    painter->drawText(
        dateRect, Qt::AlignLeft | Qt::AlignVCenter,
        smallMetrics.elidedText(m_lastModified ? m_lastModified(date) : date, Qt::ElideRight, width));

    if (!map.tags().isEmpty()) {
        const QList<QRect> pills = pillRects(map.tags(), width);
        // The pills start 8 px below the date, again matching measure; pillRects gives rects
        // relative to (0, 0), so they are shifted here.
        const QPoint origin(left, dateRect.bottom() + 1 + 8);
        for (qsizetype i = 0; i < pills.size(); ++i) {
            const QRect pill = pills.at(i).translated(origin);
            painter->setPen(Qt::NoPen);
            painter->setBrush(m_scheme.secondaryContainer);
            painter->drawRoundedRect(pill, kPillHeight / 2.0, kPillHeight / 2.0);
            painter->setPen(m_scheme.onSecondaryContainer);
            painter->drawText(
                pill.adjusted(kPillPadding, 0, -kPillPadding, 0), Qt::AlignCenter,
                smallMetrics.elidedText(map.tags().at(i), Qt::ElideRight, pill.width() - 2 * kPillPadding));
        }
    }

    // Actions button.
    const QRect menu = menuButtonRect(option.rect);
    // The cursor position is read at paint time, so the highlight only follows the mouse when the
    // view repaints on hover.
    if (hovered && menu.contains(m_view->viewport()->mapFromGlobal(QCursor::pos()))) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_scheme.surfaceContainerHighest);
        painter->drawEllipse(menu);
    }
    // The pixmap's device size divided by its ratio gives its logical size, which keeps the glyph
    // centred at any scale.
    const QSizeF dots = QSizeF(m_dots.size()) / m_dots.devicePixelRatio();
    painter->drawPixmap(
        QPointF(menu.center().x() - dots.width() / 2 + 0.5, menu.center().y() - dots.height() / 2 + 0.5),
        m_dots);
    painter->restore();
}

bool MapTileDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                const QStyleOptionViewItem& option, const QModelIndex&) {
    if (event->type() == QEvent::ToolTip && menuButtonRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), m_actionsTooltip, view);
        return true;
    }
    // Any other help event hides the tooltip and is still reported as handled, so the base
    // delegate never shows an item tooltip for a tile.
    QToolTip::hideText();
    return true;
}
