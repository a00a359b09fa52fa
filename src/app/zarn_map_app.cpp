/*
 * Wires the program together. The constructor builds storage first, then the services that read
 * its folder, the file dialogs, the import and export services and the controller that holds them,
 * then the theme, languages, context, window and home page. show then displays the window, starts
 * the library load and passes the launch's files to the home page. Later changes of appearance,
 * locale or application state come back through setDark, setUiLanguages and
 * handleApplicationState. Closing or minimizing the window flushes pending edits.
 */
#include "app/zarn_map_app.h"

#include "app/app_window.h"
#include "app/opened_file_service.h"
#include "app/start_page.h"
#include "app/toolkit_translations.h"
#include "l10n/app_localizations.h"
#include "screens/home_screen.h"
#include "services/exports/mind_map_print_export_service.h"
#include "services/formats/docx_outline_import_service.h"
#include "services/formats/export_import_service.h"
#include "services/formats/opml_import_service.h"
#include "services/spelling/spelling_service.h"
#include "services/store/rehearsal_store.h"
#include "services/store/storage_service.h"
#include "state/zarn_map_controller.h"
#include "widgets/button_keys.h"
#include "widgets/message_bar.h"
#include "widgets/page_stack.h"
#include "widgets/qt_file_dialogs.h"
#include "widgets/theme/app_theme.h"
#include "widgets/theme/system_appearance.h"
#include "widgets/theme/theme_fade.h"
#include "widgets/ui_context.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QScreen>

ZarnMapApp::ZarnMapApp(Options options, QObject* parent) : QObject(parent), m_options(std::move(options)) {
    // The platform's own palette tells a dark desktop when no portal does; read it before ours.
    const QPalette platformPalette = QGuiApplication::palette();
    m_window = std::make_unique<AppWindow>();
    m_storage = std::make_unique<StorageService>(m_options.documentsFolder);
    // The folder is read from storage rather than from the option, so all three use the folder
    // storage settled on.
    m_rehearsals = std::make_unique<RehearsalStore>(m_storage->documentsFolder());
    m_spelling = std::make_unique<SpellingService>(m_storage->documentsFolder());
    SpellingService::setCurrent(m_spelling.get());
    FileDialogs* dialogs = m_options.fileDialogs;
    // Without scripted dialogs, the program owns Qt dialogs parented to the window. Either way,
    // the same instance goes to every service, the controller and the context.
    if (!dialogs) {
        m_ownDialogs = std::make_unique<QtFileDialogs>(m_window.get());
        dialogs = m_ownDialogs.get();
    }
    m_exportImport = std::make_unique<ExportImportService>(*dialogs);
    m_opml = std::make_unique<OpmlImportService>(*dialogs);
    m_docx = std::make_unique<DocxOutlineImportService>(*dialogs);
    m_interchange = std::make_unique<InterchangeService>(*dialogs);
    m_printExport = std::make_unique<MindMapPrintExportService>(*dialogs);
    m_controller = std::make_unique<ZarnMapController>(ZarnMapController::Services{
        .storage = m_storage.get(),
        .fileDialogs = dialogs,
        .exportImport = m_exportImport.get(),
        .opml = m_opml.get(),
        .docx = m_docx.get(),
        .interchange = m_interchange.get(),
    });

    ReturnActivatesButtons::install();
    m_appearance = new SystemAppearance(platformPalette, this);
    // A pinned theme wins, and system changes are then ignored. Otherwise the system's preference
    // is read now and followed afterwards.
    m_dark = m_options.dark.value_or(m_appearance->prefersDark());
    if (!m_options.dark)
        connect(m_appearance, &SystemAppearance::prefersDarkChanged, this, &ZarnMapApp::setDark);

    m_translations = new ToolkitTranslations(this);
    const AppLocalizations& l10n =
        l10nForPreferredLanguages(m_options.uiLanguages.value_or(QLocale::system().uiLanguages()));
    // The toolkit's texts and the spelling follow the chosen set's locale name, not the raw
    // language list.
    m_translations->setLanguage(l10n.localeName());
    m_spelling->setProgramLanguage(l10n.localeName());
    m_context = std::make_unique<UiContext>(UiContext::Parts{.controller = m_controller.get(),
                                                             .fileDialogs = dialogs,
                                                             .printExport = m_printExport.get(),
                                                             .pages = m_window->pages(),
                                                             .rehearsals = m_rehearsals.get()},
                                            l10n, ColorScheme::fromSeed(ColorScheme::appSeed(), m_dark));
    // The context was already built with this scheme; false applies it to the theme and the
    // message bar without a fade.
    applyScheme(false);

    MessageBar* messages = m_window->messageBar();
    messages->setClock(m_options.clock);
    connect(m_context.get(), &UiContext::messageRequested, messages, &MessageBar::showMessage);
    // Saves that fail outside any screen's action (autosave, flush) are told at the bottom.
    connect(m_controller.get(), &ZarnMapController::saveFailed, m_context.get(),
            qOverload<const QString&>(&UiContext::showMessage));

    m_window->setWindowTitle(l10n.shellHomeTitle());
    m_window->setWindowIcon(QApplication::windowIcon());
    // Never larger than the screen it opens on.
    QSize size(1200, 800);
    // Example: an available area of 1366 by 728 gives a window of 1200 by 728.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    m_window->resize(size);
    connect(m_window.get(), &AppWindow::closing, this, [this] { flush(); });
    connect(m_window.get(), &AppWindow::minimized, this, [this] { flush(); });
    // A pinned language list is kept across system locale changes.
    connect(m_window.get(), &AppWindow::systemLocaleChanged, this, [this] {
        if (!m_options.uiLanguages)
            setUiLanguages(QLocale::system().uiLanguages());
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &ZarnMapApp::handleApplicationState);

    m_home = createStartPage(*m_context);
    if (OpenedFileService* files = m_options.openedFiles) {
        connect(files, &OpenedFileService::fileOpened, m_home,
                [this](const QString& path) { m_home->openHandedOverFiles({path}); });
        // The window is restored first when minimized, then raised and activated, so a later
        // launch brings this window forward.
        connect(files, &OpenedFileService::activationRequested, m_window.get(), [this] {
            if (m_window->isMinimized())
                m_window->showNormal();
            m_window->raise();
            m_window->activateWindow();
        });
    }
    // The home page is pushed last, after its handed-over file connections are made, so it is the
    // base of the stack.
    m_window->pages()->push(m_home);
}

ZarnMapApp::~ZarnMapApp() {
    // Pages refer to the context and the controller: they go first. The store's destructor waits
    // for the saves already asked for.
    m_window.reset();
    // This runs in the destructor body, so the controller is disposed while the storage and
    // services it points to still exist; the members are destroyed only afterwards.
    m_controller->dispose();
}

void ZarnMapApp::show() {
    m_window->show();
    // The launch's files are passed after the load starts. consumeInitialFilePaths gives them only
    // once, so a second show passes none.
    m_controller->loadMaps();
    if (m_options.openedFiles)
        m_home->openHandedOverFiles(m_options.openedFiles->consumeInitialFilePaths());
}

void ZarnMapApp::setDark(bool dark) {
    // An unchanged value returns before any fade.
    if (dark == m_dark)
        return;
    m_dark = dark;
    applyScheme(true);
}

void ZarnMapApp::setUiLanguages(const QStringList& uiLanguages) {
    const AppLocalizations& l10n = l10nForPreferredLanguages(uiLanguages);
    // Each set is a single static object, so comparing addresses tells whether the language
    // actually changed.
    if (&l10n == &m_context->l10n())
        return;
    m_translations->setLanguage(l10n.localeName());
    m_spelling->setProgramLanguage(l10n.localeName());
    m_context->setL10n(l10n);
}

void ZarnMapApp::applyScheme(bool animate) {
    // Called before the new scheme is applied, while the old look is still on screen.
    if (animate)
        fadeOutCurrentLook(m_window.get(), m_options.clock);
    const ColorScheme scheme = ColorScheme::fromSeed(ColorScheme::appSeed(), m_dark);
    AppTheme::apply(scheme);
    m_window->messageBar()->setScheme(scheme);
    m_context->setScheme(scheme);
}

void ZarnMapApp::handleApplicationState(Qt::ApplicationState state) {
    // Only leaving the foreground writes; becoming active does nothing.
    if (state == Qt::ApplicationInactive || state == Qt::ApplicationHidden ||
        state == Qt::ApplicationSuspended)
        flush();
}

QFuture<void> ZarnMapApp::flush() {
    // A failed flush is not reported here: the next save tries again.
    return m_controller->flushPendingChanges();
}
