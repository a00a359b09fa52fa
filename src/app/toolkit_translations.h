#pragma once

#include <QObject>
#include <QString>

class QTranslator;

// The toolkit's own texts (standard dialog buttons, context menus of text fields, file dialogs)
// in the interface language, from the Qt translations installed with the system.
class ToolkitTranslations : public QObject {
    Q_OBJECT

public:
    explicit ToolkitTranslations(QObject* parent = nullptr);
    ~ToolkitTranslations() override;

    // "en" removes the translation; "fr" installs it. False when its file is missing.
    bool setLanguage(const QString& languageCode);

private:
    QTranslator* m_translator = nullptr;
    QTranslator* m_gaps = nullptr;
};
