/*
 * Offers a combo box of spelling choices and passes the user's pick to the current
 * SpellingService: Automatic, then each installed dictionary by its native name, then Off.
 * retranslate rebuilds the whole list and reselects the service's choice, so it runs at
 * construction and on every interface language change.
 */
#include "widgets/settings/spelling_panel.h"

#include "l10n/app_localizations.h"
#include "services/spelling/spelling_service.h"
#include "widgets/settings/settings_section.h"
#include "widgets/ui_context.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

SpellingPanel::SpellingPanel(UiContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
    m_label = new QLabel(this);
    m_languages = new QComboBox(this);
    m_label->setBuddy(m_languages);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    layout->addWidget(m_languages);
    // activated fires only on a user choice, never on the setCurrentIndex in retranslate, so
    // refilling the list writes nothing back to the service.
    connect(m_languages, &QComboBox::activated, this, [this](int index) {
        if (SpellingService* service = SpellingService::current())
            service->setChoice(m_languages->itemData(index).toString());
    });
    connect(&m_context, &UiContext::languageChanged, this, &SpellingPanel::retranslate);
    retranslate();
}

SettingsSection* SpellingPanel::makeSection(UiContext& context, QWidget* parent) {
    // The panel is built without a parent and the section reparents it. retranslate runs again
    // because the constructor's call ran while m_section was still null, which left the card
    // without texts.
    auto* panel = new SpellingPanel(context);
    panel->m_section = new SettingsSection(Glyph::documentFine, panel, parent);
    panel->retranslate();
    return panel->m_section;
}

void SpellingPanel::retranslate() {
    const AppLocalizations& l10n = m_context.l10n();
    if (m_section)
        m_section->setTexts(l10n.writingSpellingSection(), l10n.writingSpellingLanguage());
    m_label->setText(l10n.writingSpellingLanguage());
    m_languages->setAccessibleName(l10n.writingSpellingLanguage());
    SpellingService* service = SpellingService::current();
    m_languages->clear();
    m_languages->addItem(l10n.writingSpellingAutomatic(), QString());
    if (service) {
        for (const QString& language : service->installedLanguages()) {
            const QLocale locale(language);
            QString name = locale.nativeLanguageName();
            if (!name.isEmpty())
                name[0] = name[0].toUpper();
            const QString territory = locale.nativeTerritoryName();
            m_languages->addItem(territory.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, territory),
                                 language);
        }
    }
    m_languages->addItem(l10n.writingSpellingOff(), QString::fromLatin1(SpellingService::off));
    // findData gives -1 when the stored choice is not in the list, and max turns that into 0,
    // Automatic, which is also what shows without a service.
    const int current = service ? m_languages->findData(service->choice()) : 0;
    m_languages->setCurrentIndex(std::max(0, current));
    m_languages->setEnabled(service != nullptr);
}
