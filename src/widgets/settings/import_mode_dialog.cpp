#include "widgets/settings/import_mode_dialog.h"

#include "l10n/app_localizations.h"
#include "widgets/theme/app_theme.h"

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
    body->setMaximumWidth(520);
    layout->addWidget(heading);
    layout->addWidget(body);

    // Each choice with one line saying what it does; the safe ones first, the one that replaces the
    // whole library last and marked as destructive.
    auto* choices = new QVBoxLayout;
    choices->setSpacing(4);
    const auto addChoice = [this, choices](const QString& text, const QString& help) {
        auto* button = new QPushButton(text, this);
        auto* line = new QLabel(help, this);
        line->setObjectName(QStringLiteral("choiceHelp"));
        line->setWordWrap(true);
        line->setMaximumWidth(520);
        line->setBuddy(button);
        button->setAccessibleName(text);
        button->setAccessibleDescription(help);
        if (choices->count() > 0)
            choices->addSpacing(10);
        choices->addWidget(button, 0, Qt::AlignLeft);
        choices->addWidget(line);
        return button;
    };
    m_duplicate = addChoice(l10n.settingsDuplicate(), l10n.settingsDuplicateHelp());
    m_merge = addChoice(l10n.settingsMerge(), l10n.settingsMergeHelp());
    m_overwrite = addChoice(l10n.settingsOverwrite(), l10n.settingsOverwriteHelp());
    m_duplicate->setProperty("zarnRole", "filled");
    m_overwrite->setProperty("zarnRole", "destructive");
    layout->addLayout(choices);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(l10n.cancel(), this);
    m_cancel->setAccessibleName(m_cancel->text());
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    for (QPushButton* button : {m_cancel, m_duplicate, m_merge, m_overwrite})
        button->setAutoDefault(false);
    // The safe choice answers Enter: duplicating keeps every map there is.
    m_duplicate->setDefault(true);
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
    return nullptr;
}
