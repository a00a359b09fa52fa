/*
 * Lays out and paints outline rows of a fixed 44 px height: the depth indent, a tree or dot icon,
 * a label on up to two lines, and two 32 px button boxes at the right edge. The static rect
 * helpers hold that geometry in one place for painting, hit-testing through partAt, tooltips and
 * the accessible buttons. setLook supplies the colours, texts and icons, and must run before
 * painting for the icons to show. outlineLabelLines decides the label's lines for both painting
 * and the tooltip, so a tooltip appears exactly when the drawn label was cut.
 */
#include "widgets/outline/outline_delegate.h"

#include "widgets/icons/icon_set.h"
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
    m_tree = glyphIcon(Glyph::tree, scheme.onSurfaceVariant);
    m_dot = glyphIcon(Glyph::smallCircle, scheme.onSurfaceVariant);
    m_edit = glyphIcon(Glyph::pencil, scheme.onSurface);
    m_add = glyphIcon(Glyph::addCircle, scheme.onSurface);
}

QRect OutlineDelegate::addRect(const QRect& rowRect) {
    // Example: a row from x 0 to 299 and y 0 to 43 puts the add box at x 260 to 291 and y 5 to 36,
    // leaving 8 px to the right; the edit box sits directly to its left at x 228.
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
    // Rows keep one height whatever their text, so a two-line label must fit in 44 px.
    return QSize(option.rect.width(), kRowHeight);
}

OutlineLabelLines outlineLabelLines(const QString& text, const QFont& font, int width) {
    OutlineLabelLines result;
    // A zero or negative width gives no lines and no cut.
    if (width <= 0)
        return result;
    // Line breaks of the text stay line breaks; everything else wraps at spaces (or inside a word
    // longer than the row), and the space at a wrap stays with the line before it.
    const QString shown = QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // A third line is laid out only to learn whether the text goes on beyond two.
    QList<std::pair<int, int>> spans; // start and length of the first three lines
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid() && spans.size() < 3;
         line = layout.createLine()) {
        line.setLineWidth(width);
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    const auto piece = [&shown](std::pair<int, int> span) {
        // At a forced break the separator belongs to the span; it is dropped from the shown line.
        return shown.mid(span.first, span.second).remove(QChar::LineSeparator);
    };
    for (qsizetype i = 0; i < std::min<qsizetype>(spans.size(), 2); ++i)
        result.lines.append(piece(spans[i]));
    // Text after the second line that is only blank, such as trailing spaces or line breaks, does
    // not count as more.
    if (spans.size() < 3 || shown.mid(spans[2].first).trimmed().isEmpty())
        return result;
    // More follows: the second line holds the rest of the text, cut with an ellipsis.
    const QFontMetrics metrics(font);
    // Example: a, b and c on separate lines in a wide row give the lines "a" and "b" and a third
    // line "c"; the rest "b c" fits, so an ellipsis is appended and elided again, giving "b c…"
    // with cut set.
    const QString rest =
        shown.mid(spans[1].first).replace(QChar::LineSeparator, QLatin1Char(' ')).simplified();
    QString elided = metrics.elidedText(rest, Qt::ElideRight, width);
    if (elided == rest)
        elided = metrics.elidedText(rest + QChar(0x2026), Qt::ElideRight, width);
    result.lines[1] = elided;
    result.cut = true;
    return result;
}

namespace {

QFont labelFont(const QFont& base, bool selected, bool empty) {
    QFont font = base;
    // The label font is fixed at 14 px whatever the view's font size; selected rows are bold,
    // empty placeholders italic.
    font.setPixelSize(14);
    font.setWeight(selected ? QFont::Bold : QFont::Medium);
    font.setItalic(empty);
    return font;
}

} // namespace

QRect OutlineDelegate::labelRect(const QRect& rowRect, int depth) {
    // The label starts after the indent (18 px a level plus 12), the 16 px icon and an 8 px gap,
    // and ends 4 px before the edit box. Example: depth 2 in the row above gives x 72 and a width
    // of 152.
    const int labelLeft = rowRect.left() + depth * 18 + 12 + 16 + 8;
    return QRect(labelLeft, rowRect.top() + 4, std::max(0, editRect(rowRect).left() - 4 - labelLeft),
                 rowRect.height() - 8);
}

void OutlineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    const bool selected = index.data(OutlineModel::SelectedRole).toBool();
    // Selection colour wins over hover.
    if (selected)
        painter->fillRect(row, m_scheme.primaryContainer);
    else if (option.state.testFlag(QStyle::State_MouseOver))
        painter->fillRect(row, m_scheme.surfaceContainerHigh);

    const int depth = index.data(OutlineModel::DepthRole).toInt();
    const int left = row.left() + depth * 18 + 12;
    // The icon shares the label's indent and is centred vertically in the row.
    const QRect iconRect(left, row.center().y() - 8, 16, 16);
    (index.data(OutlineModel::HasChildrenRole).toBool() ? m_tree : m_dot).paint(painter, iconRect);

    const QRect edit = editRect(row);
    const QRect label = labelRect(row, depth);
    const bool empty = index.data(OutlineModel::IsEmptyTextRole).toBool();
    const QFont font = labelFont(option.font, selected, empty);
    painter->setFont(font);
    painter->setPen(empty ? m_scheme.onSurfaceVariant
                          : (selected ? m_scheme.onPrimaryContainer : m_scheme.onSurface));
    const QString text = empty ? m_emptyLabel : index.data(Qt::DisplayRole).toString();
    const QStringList lines = outlineLabelLines(text, font, label.width()).lines;
    const int lineHeight = QFontMetrics(font).lineSpacing();
    // Lines are centred as a block: in a 36 px label with 17 px line spacing, two lines start 1 px
    // below its top.
    int y = label.top() + (label.height() - lineHeight * int(lines.size())) / 2;
    for (const QString& line : lines) {
        painter->drawText(QRect(label.left(), y, label.width(), lineHeight), Qt::AlignVCenter | Qt::AlignLeft,
                          line);
        y += lineHeight;
    }

    // Glyphs are drawn 6 px inside each 32 px box, so they are 20 px across.
    m_edit.paint(painter, edit.adjusted(6, 6, -6, -6));
    m_add.paint(painter, addRect(row).adjusted(6, 6, -6, -6));
    painter->restore();
}

bool OutlineDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip) {
        // Only tooltips are handled here; other help events go to the base delegate.
        switch (partAt(option.rect, event->pos())) {
        case Part::edit:
            QToolTip::showText(event->globalPos(), m_editTip, view);
            return true;
        case Part::addChild:
            QToolTip::showText(event->globalPos(), m_addTip, view);
            return true;
        case Part::row: {
            // A row cut short shows its whole text.
            const bool empty = index.data(OutlineModel::IsEmptyTextRole).toBool();
            const QString text = index.data(Qt::DisplayRole).toString();
            const QRect label = labelRect(option.rect, index.data(OutlineModel::DepthRole).toInt());
            const bool selected = index.data(OutlineModel::SelectedRole).toBool();
            // Measured with the same font and width as paint (empty rows are never measured), so
            // the tip shows exactly when the drawn label was cut; otherwise any tip already shown
            // is hidden.
            if (!empty && outlineLabelLines(text, labelFont(option.font, selected, false), label.width()).cut)
                QToolTip::showText(event->globalPos(), text.trimmed(), view);
            else
                QToolTip::hideText();
            // The event counts as handled even when no tip is shown.
            return true;
        }
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
