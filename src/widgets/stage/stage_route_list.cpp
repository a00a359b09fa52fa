/*
 * Fills a single-selection list with one text row per route entry and reports a clicked item as
 * its row index. setRows rebuilds every item from scratch, and setCurrent moves the highlight
 * without emitting anything.
 */
#include "widgets/stage/stage_route_list.h"

namespace {
constexpr int kIndentPerLevel = 3; // spaces
constexpr int kMaxIndentLevels = 12;
} // namespace

StageRouteList::StageRouteList(QWidget* parent) : QListWidget(parent) {
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::NoFocus); // the stage keys stay with the stage
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    connect(this, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Q_EMIT rowRequested(row(item)); });
}

void StageRouteList::setRows(const QList<Row>& rows) {
    setUpdatesEnabled(false);
    clear();
    for (const Row& row : rows) {
        // Indentation is capped, so a row at depth 15 gets 12 × 3 = 36 spaces, the same as depth
        // 12. simplified() folds line breaks and runs of spaces in the row text, while the tooltip
        // keeps the text unchanged.
        QString text = QString(std::min(row.depth, kMaxIndentLevels) * kIndentPerLevel, QLatin1Char(' ')) +
                       row.number + QStringLiteral("  ") + row.text.simplified();
        if (!row.detail.isEmpty())
            text += QStringLiteral("   ") + row.detail;
        auto* item = new QListWidgetItem(text, this);
        item->setToolTip(row.text);
    }
    setUpdatesEnabled(true);
}

void StageRouteList::setCurrent(int index) {
    // Signals are blocked while the highlight moves, so listeners of the list's own selection
    // signals hear nothing. Any out-of-range index, including -1, only clears the selection.
    const QSignalBlocker block(this);
    if (index < 0 || index >= count()) {
        clearSelection();
        return;
    }
    setCurrentRow(index);
    scrollToItem(item(index), QAbstractItemView::PositionAtCenter);
}
