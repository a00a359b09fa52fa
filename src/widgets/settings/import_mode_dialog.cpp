#include "widgets/settings/import_mode_dialog.h"

#include "l10n/app_localizations.h"
#include "widgets/home/confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ImportModeDialog::ImportModeDialog(const AppLocalizations& l10n, const ColorScheme& scheme, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(l10n.settingsImportModeTitle());
    setAccessibleName(l10n.settingsImportModeTitle());
    setStyleSheet(dialogStyleSheet(scheme));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    auto* heading = new QLabel(l10n.settingsImportModeTitle(), this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    auto* body = new QLabel(l10n.settingsImportModeText(), this);
    body->setWordWrap(true);
    body->setMaximumWidth(520);
    layout->addWidget(heading);
    layout->addWidget(body);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(l10n.cancel(), this);
    m_duplicate = new QPushButton(l10n.settingsDuplicate(), this);
    m_merge = new QPushButton(l10n.settingsMerge(), this);
    m_overwrite = new QPushButton(l10n.settingsOverwrite(), this);
    m_overwrite->setProperty("filled", true);
    for (QPushButton* button : {m_cancel, m_duplicate, m_merge, m_overwrite}) {
        button->setAutoDefault(false);
        button->setAccessibleName(button->text());
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    const auto choose = [this](MapsArchiveImportMode mode) {
        m_mode = mode;
        accept();
    };
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_duplicate, &QPushButton::clicked, this, [choose] { choose(MapsArchiveImportMode::duplicate); });
    connect(m_merge, &QPushButton::clicked, this, [choose] { choose(MapsArchiveImportMode::merge); });
    connect(m_overwrite, &QPushButton::clicked, this, [choose] { choose(MapsArchiveImportMode::overwrite); });
    m_cancel->setFocus();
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
