/*
 * Builds a choice between cancelling and three ways to import an archive, and records which was
 * picked. One helper lambda builds each of the three choice buttons and places it in the grid
 * above a wrapped help label. A choice click stores its MapsArchiveImportMode in m_mode and
 * accepts, while Cancel rejects and leaves m_mode empty, so the caller reads mode() once the
 * dialog has closed.
 */
#include "widgets/settings/import_mode_dialog.h"

#include "l10n/app_localizations.h"
#include "widgets/theme/app_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ImportModeDialog::ImportModeDialog(const AppLocalizations& l10n, const ColorScheme& scheme, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(l10n.settingsImportModeTitle());
    setAccessibleName(l10n.settingsImportModeTitle());
    setStyleSheet(AppTheme::dialogStyleSheet(scheme));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    auto* heading = new QLabel(l10n.settingsImportModeTitle(), this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setWordWrap(true);
    auto* body = new QLabel(l10n.settingsImportModeText(), this);
    body->setWordWrap(true);
    // Caps the explanation at 520 pixels wide, so it wraps into more lines instead of widening the
    // dialog.
    body->setMaximumWidth(520);
    layout->addWidget(heading);
    layout->addWidget(body);

    // The four answers side by side, each choice with one line under it saying what it does; the
    // one that replaces the whole library is last and marked as destructive.
    auto* choices = new QGridLayout;
    choices->setHorizontalSpacing(12);
    choices->setVerticalSpacing(6);
    m_cancel = new QPushButton(l10n.cancel(), this);
    m_cancel->setAccessibleName(m_cancel->text());
    choices->addWidget(m_cancel, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    const auto addChoice = [this, choices](const QString& text, const QString& help) {
        auto* button = new QPushButton(text, this);
        auto* line = new QLabel(help, this);
        line->setObjectName(QStringLiteral("choiceHelp"));
        line->setWordWrap(true);
        line->setFixedWidth(170);
        // A dialog's layout does not grow a wrapped label by itself: its lines are counted here.
        line->setMinimumHeight(line->heightForWidth(170));
        line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        line->setBuddy(button);
        button->setAccessibleName(text);
        button->setAccessibleDescription(help);
        // columnCount grows with each call: Cancel already holds column 0, so the three choices
        // land in columns 1, 2 and 3, each button on row 0 above its help on row 1.
        const int column = choices->columnCount();
        choices->addWidget(button, 0, column, Qt::AlignLeft | Qt::AlignTop);
        choices->addWidget(line, 1, column, Qt::AlignLeft | Qt::AlignTop);
        return button;
    };
    m_duplicate = addChoice(l10n.settingsDuplicate(), l10n.settingsDuplicateHelp());
    m_merge = addChoice(l10n.settingsMerge(), l10n.settingsMergeHelp());
    m_overwrite = addChoice(l10n.settingsOverwrite(), l10n.settingsOverwriteHelp());
    m_duplicate->setProperty("zarnRole", "filled");
    m_overwrite->setProperty("zarnRole", "destructive");
    layout->addLayout(choices);

    // QDialog makes push buttons auto-default, which would let whichever one has focus take Enter;
    // turning that off on all four keeps Enter on the button marked default below.
    for (QPushButton* button : {m_cancel, m_duplicate, m_merge, m_overwrite})
        button->setAutoDefault(false);
    // The safe choice answers Enter: duplicating keeps every map there is.
    m_duplicate->setDefault(true);
    // m_mode is written before accept so it is already set when exec returns; the reject path
    // never touches it, so it stays nullopt.
    const auto choose = [this](MapsArchiveImportMode mode) {
        m_mode = mode;
        accept();
    };
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_duplicate, &QPushButton::clicked, this, [choose] { choose(MapsArchiveImportMode::duplicate); });
    connect(m_merge, &QPushButton::clicked, this, [choose] { choose(MapsArchiveImportMode::merge); });
    connect(m_overwrite, &QPushButton::clicked, this, [choose] { choose(MapsArchiveImportMode::overwrite); });
    m_duplicate->setFocus();
}

QPushButton* ImportModeDialog::button(MapsArchiveImportMode mode) const {
    switch (mode) {
    case MapsArchiveImportMode::duplicate:
        return m_duplicate;
    case MapsArchiveImportMode::merge:
        return m_merge;
    case MapsArchiveImportMode::overwrite:
        return m_overwrite;
    }
    // Reached only for a value outside the three enumerators; Cancel is reached through
    // cancelButton instead.
    return nullptr;
}
