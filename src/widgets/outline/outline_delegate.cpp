#include "widgets/outline/outline_delegate.h"

#include "widgets/editor/editor_icons.h"
#include "widgets/outline/outline_model.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

OutlineDelegate::OutlineDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void OutlineDelegate::setLook(const ColorScheme& scheme, QString emptyLabel, QString editTip,
                              QString addTip) {
    m_scheme = scheme;
    m_emptyLabel = std::move(emptyLabel);
    m_editTip = std::move(editTip);
    m_addTip = std::move(addTip);
    m_tree = editorIcon(EditorIcon::tree, scheme.onSurfaceVariant);
    m_dot = editorIcon(EditorIcon::smallCircle, scheme.onSurfaceVariant);
    m_edit = editorIcon(EditorIcon::pencil, scheme.onSurface);
    m_add = editorIcon(EditorIcon::addCircle, scheme.onSurface);
}

QRect OutlineDelegate::addRect(const QRect& rowRect) {
    return QRect(rowRect.right() - 8 - kButtonBox + 1, rowRect.center().y() - kButtonBox / 2, kButtonBox,
                 kButtonBox);
}

QRect OutlineDelegate::editRect(const QRect& rowRect) {
    return addRect(rowRect).translated(-kButtonBox, 0);
}

OutlineDelegate::Part OutlineDelegate::partAt(const QRect& rowRect, const QPoint& point) const {
    if (addRect(rowRect).contains(point))
        return Part::addChild;
    if (editRect(rowRect).contains(point))
        return Part::edit;
    return Part::row;
}

QSize OutlineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), kRowHeight);
}

namespace {
// At most two lines, the second cut with an ellipsis.
QString twoLines(const QString& text, const QFont& font, int width) {
    const QFontMetrics metrics(font);
    QTextLayout layout(QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator), font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QString result;
    for (int lineNo = 0; lineNo < 2; ++lineNo) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const QString piece = text.mid(line.textStart(), line.textLength()).trimmed();
        const bool more = line.textStart() + line.textLength() < text.size();
        if (lineNo == 1 && more) {
            result += metrics.elidedText(piece + QStringLiteral("…………"), Qt::ElideRight, width);
            break;
        }
        result += (lineNo ? QStringLiteral("\n") : QString()) + piece;
    }
    layout.endLayout();
    return result;
}
} // namespace

void OutlineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    const bool selected = index.data(OutlineModel::SelectedRole).toBool();
    if (selected)
        painter->fillRect(row, m_scheme.primaryContainer);
    else if (option.state.testFlag(QStyle::State_MouseOver))
        painter->fillRect(row, m_scheme.surfaceContainerHigh);

    const int depth = index.data(OutlineModel::DepthRole).toInt();
    const int left = row.left() + depth * 18 + 12;
    const QRect iconRect(left, row.center().y() - 8, 16, 16);
    (index.data(OutlineModel::HasChildrenRole).toBool() ? m_tree : m_dot).paint(painter, iconRect);

    const QRect edit = editRect(row);
    const int labelLeft = iconRect.right() + 1 + 8;
    const QRect labelRect(labelLeft, row.top() + 4, std::max(0, edit.left() - 4 - labelLeft),
                          row.height() - 8);
    QFont font = option.font;
    font.setPixelSize(14);
    const bool empty = index.data(OutlineModel::IsEmptyTextRole).toBool();
    font.setWeight(selected ? QFont::Bold : QFont::Medium);
    font.setItalic(empty);
    painter->setFont(font);
    painter->setPen(empty ? m_scheme.onSurfaceVariant
                          : (selected ? m_scheme.onPrimaryContainer : m_scheme.onSurface));
    const QString label = empty ? m_emptyLabel : index.data(Qt::DisplayRole).toString();
    painter->drawText(labelRect, Qt::AlignVCenter | Qt::AlignLeft, twoLines(label, font, labelRect.width()));

    m_edit.paint(painter, edit.adjusted(6, 6, -6, -6));
    m_add.paint(painter, addRect(row).adjusted(6, 6, -6, -6));
    painter->restore();
}

bool OutlineDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip) {
        switch (partAt(option.rect, event->pos())) {
        case Part::edit:
            QToolTip::showText(event->globalPos(), m_editTip, view);
            return true;
        case Part::addChild:
            QToolTip::showText(event->globalPos(), m_addTip, view);
            return true;
        case Part::row:
            QToolTip::hideText();
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
