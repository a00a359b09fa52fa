/*
 * Lets the user pick a map's tags from every known tag and add new ones. m_selection starts as the
 * map's tags and holds the dialog's working state: typed tags are appended to it, and chip toggles
 * add or remove entries. Each rebuild makes one chip per tag in the union of all tags and the
 * selection, checked when that tag is selected. The chip area scrolls, and a hint takes its place
 * when there are no tags at all.
 */
#include "widgets/home/edit_tags_dialog.h"

#include "l10n/app_localizations.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/home/flow_layout.h"
#include "widgets/home/tag_chip.h"
#include "widgets/icons/icon_set.h"
#include "widgets/theme/app_theme.h"
#include "widgets/theme/color_scheme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

EditTagsDialog::EditTagsDialog(const QStringList& mapTags, const QStringList& allTags,
                               const AppLocalizations& l10n, const ColorScheme& scheme, QWidget* parent)
    : QDialog(parent), m_selection(mapTags), m_allTags(allTags) {
    setWindowTitle(l10n.homeEditTags());
    setAccessibleName(l10n.homeEditTags());
    setStyleSheet(AppTheme::dialogStyleSheet(scheme) + tagChipStyleSheet(scheme) +
                  QStringLiteral("QToolButton { border: none; border-radius: 18px; padding: 6px; }"
                                 "QToolButton:hover { background: %1; }"
                                 "QToolButton:focus { border: 2px solid %2; padding: 4px; }"
                                 "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }")
                      .arg(scheme.surfaceContainerHighest.name(), scheme.primary.name()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    auto* heading = new QLabel(l10n.homeEditTags(), this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    layout->addWidget(heading);

    auto* content = new QWidget(this);
    content->setFixedWidth(420);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* fieldRow = new QHBoxLayout;
    m_field = new QLineEdit(content);
    m_field->setPlaceholderText(l10n.homeNewTagHint());
    m_field->setAccessibleName(l10n.homeNewTagHint());
    m_add = new QToolButton(content);
    m_add->setIcon(glyphIcon(Glyph::plus, scheme.primary));
    m_add->setIconSize(QSize(22, 22));
    m_add->setToolTip(l10n.homeAddTag());
    m_add->setAccessibleName(l10n.homeAddTag());
    fieldRow->addWidget(m_field, 1);
    fieldRow->addWidget(m_add);
    column->addLayout(fieldRow);

    // Hundreds of tags must not push the buttons off the screen.
    auto* scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With no horizontal scrolling, the flow layout has to wrap the chips within the 420-pixel
    // content width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(320);
    m_chips = new QWidget;
    m_chipLayout = new FlowLayout(8, 8, m_chips);
    scroll->setWidget(m_chips);
    m_noTags = new QLabel(l10n.homeNoTagsYet(), content);
    m_noTags->setWordWrap(true);
    column->addWidget(scroll);
    column->addWidget(m_noTags);
    layout->addWidget(content);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(l10n.cancel(), this);
    auto* confirm = new QPushButton(l10n.homeConfirm(), this);
    confirm->setProperty("zarnRole", "filled");
    for (QPushButton* button : {cancel, confirm}) {
        button->setAutoDefault(false);
        button->setAccessibleName(button->text());
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_add, &QToolButton::clicked, this, &EditTagsDialog::addNewTag);
    connect(m_field, &QLineEdit::returnPressed, this, &EditTagsDialog::addNewTag);
    rebuildChips();
    m_field->setFocus();
}

QStringList EditTagsDialog::chipTags() const {
    // Selected tags missing from allTags, such as ones just typed, are added so they get a chip
    // too.
    QStringList tags = m_allTags;
    for (const QString& tag : m_selection) {
        if (!tags.contains(tag))
            tags.append(tag);
    }
    // The sort ignores case and is stable: for allTags {b, A} and a typed a, the list b, A, a
    // sorts to A, a, b, with A kept before a as in the input.
    std::stable_sort(tags.begin(), tags.end(),
                     [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    return tags;
}

void EditTagsDialog::addNewTag() {
    // Surrounding spaces are trimmed, so input of spaces only is ignored.
    const QString tag = m_field->text().trimmed();
    if (tag.isEmpty())
        return;
    // A tag already selected is not appended twice, but the field is still cleared and the chips
    // rebuilt.
    if (!m_selection.contains(tag))
        m_selection.append(tag);
    m_field->clear();
    rebuildChips();
}

void EditTagsDialog::rebuildChips() {
    // Every chip is made again from the current selection, so a new tag appears checked in its
    // sorted place.
    m_chipLayout->clear();
    const QStringList tags = chipTags();
    for (const QString& tag : tags) {
        auto* chip = new TagChip(tag, m_selection.contains(tag), m_chips);
        // The tag is captured by value, so each chip updates m_selection for its own name; a
        // toggle changes only the selection and does not rebuild.
        connect(chip, &QPushButton::toggled, this, [this, tag](bool on) {
            if (on && !m_selection.contains(tag))
                m_selection.append(tag);
            else if (!on)
                m_selection.removeAll(tag);
        });
        m_chipLayout->addWidget(chip);
    }
    m_noTags->setVisible(tags.isEmpty());
    // The chip container's parent is the scroll area's viewport, whose parent is the scroll area;
    // it is hidden along with the chips when there are no tags, leaving only the hint.
    m_chips->parentWidget()->parentWidget()->setVisible(!tags.isEmpty());
}

void EditTagsDialog::keyPressEvent(QKeyEvent* event) {
    // Enter adds the typed tag in the field; elsewhere it must not close the dialog by surprise.
    if (isPlainEnter(event))
        return;
    // Every other key, Escape included, keeps QDialog's handling, so Escape still rejects.
    QDialog::keyPressEvent(event);
}
