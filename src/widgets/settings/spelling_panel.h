#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class SettingsSection;
class UiContext;

// The spelling setting: check in the program's language, in another installed dictionary, or not at
// all. Keeps its own texts and its section's up to date with the interface language.
class SpellingPanel : public QWidget {
    Q_OBJECT

public:
    explicit SpellingPanel(UiContext& context, QWidget* parent = nullptr);
    // The panel in its settings card.
    static SettingsSection* makeSection(UiContext& context, QWidget* parent);

    QComboBox* languageBox() const { return m_languages; }

private:
    void retranslate();

    UiContext& m_context;
    QLabel* m_label;
    QComboBox* m_languages;
    SettingsSection* m_section = nullptr;
};
