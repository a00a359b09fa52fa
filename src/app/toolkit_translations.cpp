#include "app/toolkit_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

ToolkitTranslations::ToolkitTranslations(QObject* parent) : QObject(parent) {}

ToolkitTranslations::~ToolkitTranslations() {
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator);
}

bool ToolkitTranslations::setLanguage(const QString& languageCode) {
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator);
        delete m_translator;
        m_translator = nullptr;
    }
    // The toolkit's texts are written in English.
    if (languageCode == QLatin1String("en"))
        return true;
    auto translator = std::make_unique<QTranslator>(this);
    if (!translator->load(QStringLiteral("qtbase_") + languageCode,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    m_translator = translator.release();
    QCoreApplication::installTranslator(m_translator);
    return true;
}
