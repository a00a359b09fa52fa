#pragma once

#include "widgets/theme/color_scheme.h"

#include <QIcon>
#include <QStringList>
#include <QStyledItemDelegate>

// A row's label as drawn: at most two lines, wrapped at spaces (none lost), the second cut with an
// ellipsis when the text goes on (`cut`).
struct OutlineLabelLines {
    QStringList lines;
    bool cut = false;
};
OutlineLabelLines outlineLabelLines(const QString& text, const QFont& font, int width);

// Paints one outline row: tree or dot icon, the label on up to two lines, edit and add-child buttons.
class OutlineDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 44;
    static constexpr int kButtonBox = 32;

    enum class Part { row, edit, addChild };

    explicit OutlineDelegate(QObject* parent = nullptr);

    void setLook(const ColorScheme& scheme, QString emptyLabel, QString editTip, QString addTip);
    // Which part of a row at `rowRect` the point falls on.
    Part partAt(const QRect& rowRect, const QPoint& point) const;
    static QRect editRect(const QRect& rowRect);
    static QRect addRect(const QRect& rowRect);
    // Where the label goes in a row of this depth.
    static QRect labelRect(const QRect& rowRect, int depth);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    ColorScheme m_scheme;
    QString m_emptyLabel, m_editTip, m_addTip;
    QIcon m_tree, m_dot, m_edit, m_add;
};
