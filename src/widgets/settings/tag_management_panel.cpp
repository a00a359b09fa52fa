/*
 * Edits the global tag list through ZarnMapController: the field adds a trimmed tag, and each
 * tile's delete button asks for confirmation before removing one. refresh rebuilds the tiles from
 * allTags and tagUsageCount, but only when the list or a count differs from what is shown, or when
 * m_stale is set. retranslate and restyle set m_stale because labels and icon colours change even
 * when the data does not. Either the tile area or the no-tags label is visible, never both.
 */
#include "widgets/settings/tag_management_panel.h"

#include "l10n/app_localizations.h"
#include "state/zarn_map_controller.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/home/flow_layout.h"
#include "widgets/icons/icon_set.h"
#include "widgets/ui_context.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kTileMinWidth = 220;
constexpr int kTileMaxWidth = 320;
} // namespace

TagManagementPanel::TagManagementPanel(UiContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("tagNameField"));
    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("tagAddButton"));
    m_add->setProperty("zarnRole", "filled");
    m_add->setAutoDefault(false);
    row->addWidget(m_field, 1);
    row->addWidget(m_add);
    column->addLayout(row);

    m_tiles = new QWidget(this);
    m_tileLayout = new FlowLayout(10, 10, m_tiles);
    m_noTags = new QLabel(this);
    m_noTags->setObjectName(QStringLiteral("noTagsBox"));
    m_noTags->setWordWrap(true);
    column->addWidget(m_tiles);
    column->addWidget(m_noTags);

    connect(m_add, &QPushButton::clicked, this, &TagManagementPanel::addTag);
    connect(m_field, &QLineEdit::returnPressed, this, &TagManagementPanel::addTag);
    retranslate();
    restyle();
}

void TagManagementPanel::addTag() {
    // Input that is empty after trimming adds nothing. The field is cleared before the controller
    // call, and no refresh happens here.
    const QString tag = m_field->text().trimmed();
    if (tag.isEmpty())
        return;
    m_field->clear();
    m_context.controller().addGlobalTag(tag);
}

void TagManagementPanel::confirmDelete(const QString& tag) {
    // The controller deletes the tag only from the confirm callback, so cancelling changes
    // nothing.
    const AppLocalizations& l10n = m_context.l10n();
    // Enter has no meaning of its own here: it presses the focused button.
    ConfirmDialog::ask(this,
                       {.title = l10n.settingsDeleteTagTitle(),
                        .text = l10n.settingsDeleteTagText(tag),
                        .cancel = l10n.cancel(),
                        .confirm = l10n.deleteAction(),
                        .enter = ConfirmDialog::Enter::none},
                       m_context.scheme(), [this, tag] { m_context.controller().deleteGlobalTag(tag); });
}

void TagManagementPanel::refresh() {
    const ZarnMapController& controller = m_context.controller();
    const QStringList tags = controller.allTags();
    QList<int> counts;
    counts.reserve(tags.size());
    for (const QString& tag : tags)
        counts.append(controller.tagUsageCount(tag));
    // Counts are compared too, so a tag gaining or losing a map redraws the tiles. m_stale forces
    // a rebuild even when both lists match.
    if (!m_stale && tags == m_shownTags && counts == m_shownCounts)
        return;
    m_stale = false;
    m_shownTags = tags;
    m_shownCounts = counts;

    const AppLocalizations& l10n = m_context.l10n();
    const ColorScheme& scheme = m_context.scheme();
    // Both icons are made once per rebuild and shared by every tile.
    const QIcon deleteIcon = glyphIcon(Glyph::trash, scheme.error);
    const QPixmap tagIcon = glyphPixmap(Glyph::tag, scheme.primary, 20, devicePixelRatioF());
    m_tileLayout->clear();
    for (qsizetype i = 0; i < tags.size(); ++i) {
        const QString& tag = tags.at(i);
        auto* tile = new QFrame(m_tiles);
        tile->setObjectName(QStringLiteral("tagTile"));
        tile->setMinimumWidth(kTileMinWidth);
        tile->setMaximumWidth(kTileMaxWidth);
        // Every tile ends up fixed at 220 + 40 = 260 pixels wide.
        tile->setFixedWidth(kTileMinWidth + 40);
        tile->setAccessibleName(tag);
        auto* tileRow = new QHBoxLayout(tile);
        tileRow->setContentsMargins(12, 8, 6, 8);
        tileRow->setSpacing(10);
        auto* icon = new QLabel(tile);
        icon->setPixmap(tagIcon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* name = new QLabel(tile);
        name->setObjectName(QStringLiteral("tagTileName"));
        // Long names are cut with an ellipsis at 260 − 110 = 150 pixels; the tooltip keeps the
        // full name.
        name->setText(name->fontMetrics().elidedText(tag, Qt::ElideRight, kTileMinWidth + 40 - 110));
        name->setToolTip(tag);
        auto* usage = new QLabel(l10n.settingsTagUsage(counts.at(i)), tile);
        usage->setObjectName(QStringLiteral("tagTileUsage"));
        texts->addWidget(name);
        texts->addWidget(usage);
        auto* remove = new QToolButton(tile);
        remove->setIcon(deleteIcon);
        remove->setIconSize(QSize(20, 20));
        remove->setToolTip(l10n.deleteAction());
        // Each delete button's accessible name carries its tag, so a screen reader can tell the
        // buttons apart.
        remove->setAccessibleName(l10n.deleteAction() + QStringLiteral(" ") + tag);
        // tag refers into the local list, which ends with this call, so the lambda keeps its own
        // copy for the later click.
        connect(remove, &QToolButton::clicked, this, [this, tag] { confirmDelete(tag); });
        tileRow->addWidget(icon);
        tileRow->addLayout(texts, 1);
        tileRow->addWidget(remove);
        m_tileLayout->addWidget(tile);
    }
    // An empty catalogue hides the tile area and shows the no-tags text instead.
    m_tiles->setVisible(!tags.isEmpty());
    m_noTags->setVisible(tags.isEmpty());
}

void TagManagementPanel::retranslate() {
    const AppLocalizations& l10n = m_context.l10n();
    m_field->setPlaceholderText(l10n.settingsTagName());
    m_field->setAccessibleName(l10n.settingsTagName());
    m_add->setText(l10n.add());
    m_add->setAccessibleName(l10n.add());
    m_noTags->setText(l10n.homeNoTagsYet());
    // Texts changed even though the data may not have, so the tiles are marked stale and refresh
    // rebuilds them.
    m_stale = true;
    refresh();
}

void TagManagementPanel::restyle() {
    const ColorScheme& scheme = m_context.scheme();
    // Removes the previous leading icon first; otherwise every restyle would add another action to
    // the field.
    const QList<QAction*> actions = m_field->actions();
    for (QAction* action : actions)
        m_field->removeAction(action);
    m_field->addAction(glyphIcon(Glyph::tag, scheme.onSurfaceVariant), QLineEdit::LeadingPosition);
    m_add->setIcon(glyphIcon(Glyph::plus, scheme.onPrimary));
    m_stale = true;
    refresh();
}
