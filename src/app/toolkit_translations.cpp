#include "app/toolkit_translations.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Texts of the file dialog that the installed French catalogue lacks (the kind column's "Folder"
// among them). Asked only after the catalogue, so a catalogue that has them wins.
class FrenchGaps final : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char*, int) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const QHash<QByteArray, QString> texts = {
            {"Folder", QStringLiteral("Dossier")}, {"File Folder", QStringLiteral("Dossier")},
            {"Drive", QStringLiteral("Lecteur")},  {"Shortcut", QStringLiteral("Raccourci")},
            {"Alias", QStringLiteral("Alias")},    {"Unknown", QStringLiteral("Inconnu")},
        };
        return texts.value(QByteArray(sourceText));
    }
};

} // namespace

ToolkitTranslations::ToolkitTranslations(QObject* parent) : QObject(parent) {}

ToolkitTranslations::~ToolkitTranslations() {
    for (QTranslator* translator : {m_translator, m_gaps}) {
        if (translator)
            QCoreApplication::removeTranslator(translator);
    }
}

bool ToolkitTranslations::setLanguage(const QString& languageCode) {
    for (QTranslator** translator : {&m_translator, &m_gaps}) {
        if (*translator) {
            QCoreApplication::removeTranslator(*translator);
            delete *translator;
            *translator = nullptr;
        }
    }
    // The toolkit's texts are written in English.
    if (languageCode == QLatin1String("en"))
        return true;
    if (languageCode == QLatin1String("fr")) {
        // Installed first, so searched last.
        m_gaps = new FrenchGaps(this);
        QCoreApplication::installTranslator(m_gaps);
    }
    auto translator = std::make_unique<QTranslator>(this);
    if (!translator->load(QStringLiteral("qtbase_") + languageCode,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    m_translator = translator.release();
    QCoreApplication::installTranslator(m_translator);
    return true;
}
