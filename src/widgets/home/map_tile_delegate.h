#pragma once

#include "widgets/theme/color_scheme.h"

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <functional>

class QAbstractItemView;

// Paints one map tile of the home list as a card: avatar, bold wrapped title, last-modified line,
// tag pills and the actions button. Heights are measured once per map value and width.
class MapTileDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit MapTileDelegate(QAbstractItemView* view);

    void setScheme(const ColorScheme& scheme);
    void setTexts(std::function<QString(const QString&)> lastModified, const QString& actionsTooltip);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The card inside an item's rectangle, and its actions button.
    static QRect cardRect(const QRect& itemRect);
    static QRect menuButtonRect(const QRect& itemRect);

    // Space between tiles.
    static constexpr int kGap = 12;

private:
    struct Fonts {
        QFont title, body, small, avatar;
    };
    struct Measured {
        const void* value = nullptr;
        int width = 0;
        int height = 0;
    };
    // Tag pills laid out in rows within `width`; returns their rectangles relative to (0, 0).
    QList<QRect> pillRects(const QStringList& tags, int width) const;
    int contentWidth(int cardWidth) const;
    int measure(const QString& title, const QStringList& tags, int cardWidth) const;

    QAbstractItemView* m_view;
    ColorScheme m_scheme;
    Fonts m_fonts;
    std::function<QString(const QString&)> m_lastModified;
    QString m_actionsTooltip;
    QPixmap m_dots;
    mutable QHash<QString, Measured> m_heights;
};
