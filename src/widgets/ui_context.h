#pragma once

#include "widgets/theme/color_scheme.h"

#include <QObject>
#include <QString>
#include <functional>

class AppLocalizations;
class FileDialogs;
class MindMapPrintExportService;
class PageStack;
class RehearsalStore;
class ZarnMapController;

// A button offered beside a transient message ("Undo"), acting while the message shows.
struct MessageAction {
    QString label;
    std::function<void()> run;
};
Q_DECLARE_METATYPE(MessageAction)

// What every screen and panel is given: the one controller, the services the interface calls
// directly, the page stack, and the live language and colour scheme. Owned by the application;
// screens keep a reference and listen to its signals to restyle or retranslate.
class UiContext : public QObject {
    Q_OBJECT

public:
    struct Parts {
        ZarnMapController* controller = nullptr;
        FileDialogs* fileDialogs = nullptr;
        // Print, PDF, PNG and SVG; may be absent in tests of screens that do not export.
        MindMapPrintExportService* printExport = nullptr;
        PageStack* pages = nullptr;
        // Rehearsal records; without it the stage records none.
        RehearsalStore* rehearsals = nullptr;
    };

    UiContext(Parts parts, const AppLocalizations& l10n, ColorScheme scheme, QObject* parent = nullptr);

    ZarnMapController& controller() const { return *m_parts.controller; }
    FileDialogs& fileDialogs() const { return *m_parts.fileDialogs; }
    MindMapPrintExportService* printExport() const { return m_parts.printExport; }
    PageStack* pages() const { return m_parts.pages; }
    RehearsalStore* rehearsals() const { return m_parts.rehearsals; }
    void setRehearsals(RehearsalStore* store) { m_parts.rehearsals = store; }
    void setPages(PageStack* pages) { m_parts.pages = pages; }

    const AppLocalizations& l10n() const { return *m_l10n; }
    const ColorScheme& scheme() const { return m_scheme; }
    void setL10n(const AppLocalizations& l10n);
    void setScheme(const ColorScheme& scheme);

    // A short transient message at the bottom of the window ("Map saved.", "Import failed: ...").
    void showMessage(const QString& text);
    void showMessage(const QString& text, const MessageAction& action);

Q_SIGNALS:
    void languageChanged();
    void schemeChanged();
    // `action` has an empty label for a message without a button.
    void messageRequested(const QString& text, const MessageAction& action);

private:
    Parts m_parts;
    const AppLocalizations* m_l10n;
    ColorScheme m_scheme;
};
