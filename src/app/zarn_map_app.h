#pragma once

#include "utils/monotonic_clock.h"
#include "widgets/theme/color_scheme.h"

#include <QFuture>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

class AppLocalizations;
class AppWindow;
class DocxOutlineImportService;
class ExportImportService;
class FileDialogs;
class MindMapPrintExportService;
class OpenedFileService;
class HomeScreen;
class OpmlImportService;
class InterchangeService;
class RehearsalStore;
class SpellingService;
class StorageService;
class SystemAppearance;
class ToolkitTranslations;
class UiContext;
class ZarnMapController;

// The root of the interface: builds the services and the one controller, the window with its
// page stack and message bar, follows the system's appearance and language, and writes pending
// edits when the application leaves the foreground or the window closes.
class ZarnMapApp : public QObject {
    Q_OBJECT

public:
    struct Options {
        // Empty: the user's documents folder.
        QString documentsFolder;
        // Tests pin the language and the theme; otherwise the system's.
        std::optional<QStringList> uiLanguages;
        std::optional<bool> dark;
        // Tests script the dialogs; otherwise the system's, over the window.
        FileDialogs* fileDialogs = nullptr;
        // Where the files the system asks to open come from; may be absent.
        OpenedFileService* openedFiles = nullptr;
        // Times the message bar and the theme's fade; tests move it by hand.
        MonotonicClock clock = steadyClock();
    };

    explicit ZarnMapApp(Options options, QObject* parent = nullptr);
    ~ZarnMapApp() override;

    // Shows the window, starts loading the library and imports the launch's files.
    void show();

    AppWindow& window() const { return *m_window; }
    ZarnMapController& controller() const { return *m_controller; }
    UiContext& context() const { return *m_context; }
    // The base page; files handed over by the system go to it.
    HomeScreen* home() const { return m_home; }
    StorageService& storage() const { return *m_storage; }

    void setDark(bool dark);
    void setUiLanguages(const QStringList& uiLanguages);

    // Lifecycle: leaving the foreground (inactive, hidden, suspended) writes pending edits.
    void handleApplicationState(Qt::ApplicationState state);
    // Starts writing pending edits; the returned future finishes when they are on disk.
    QFuture<void> flush();

private:
    void applyScheme(bool animate);

    Options m_options;
    bool m_dark = false;
    std::unique_ptr<StorageService> m_storage;
    std::unique_ptr<RehearsalStore> m_rehearsals;
    std::unique_ptr<SpellingService> m_spelling;
    std::unique_ptr<FileDialogs> m_ownDialogs;
    std::unique_ptr<ExportImportService> m_exportImport;
    std::unique_ptr<OpmlImportService> m_opml;
    std::unique_ptr<DocxOutlineImportService> m_docx;
    std::unique_ptr<InterchangeService> m_interchange;
    std::unique_ptr<MindMapPrintExportService> m_printExport;
    std::unique_ptr<ZarnMapController> m_controller;
    std::unique_ptr<UiContext> m_context;
    std::unique_ptr<AppWindow> m_window;
    HomeScreen* m_home = nullptr;
    SystemAppearance* m_appearance = nullptr;
    ToolkitTranslations* m_translations = nullptr;
};
