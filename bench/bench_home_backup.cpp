// The window keeps answering while a backup of about 100 MB is exported and imported from the
// settings: the longest pause of the event loop while the backup panel is busy, as a ratio of the
// 100 ms a user starts to notice (plus the longest pause of the idle loop on this machine). Exits
// non-zero when a pause is longer.
#include "common/library_generator.h"
#include "l10n/app_localizations.h"
#include "services/file_dialogs.h"
#include "services/formats/export_import_service.h"
#include "services/store/storage_service.h"
#include "state/zarn_map_controller.h"
#include "widgets/settings/backup_panel.h"
#include "widgets/ui_context.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

constexpr double kPauseBudgetMs = 100;

// Runs the event loop while `busy` holds, recording the longest gap between the ticks of a 5 ms
// timer.
template <typename Busy> double longestPause(Busy busy) {
    QElapsedTimer sinceTick;
    sinceTick.start();
    double longest = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    ticker.start();
    while (busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return longest;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    StorageService storage(dir.path());
    ScriptedFileDialogs dialogs;
    ExportImportService exportImport(dialogs);
    ZarnMapController controller({.storage = &storage, .exportImport = &exportImport});
    QFuture<void> loaded = controller.loadMaps();
    while (!loaded.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QFuture<void> imported = controller.importAllMapsFromArchive(
        LibraryGenerator::pictureLibrary(100LL << 20), MapsArchiveImportMode::overwrite);
    while (!imported.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    const AppLocalizationsEn l10n;
    UiContext context({.controller = &controller, .fileDialogs = &dialogs}, l10n,
                      ColorScheme::fromSeed(ColorScheme::appSeed(), false));
    BackupPanel panel(context);
    panel.show();

    bool ok = true;
    // The archive for the import, written beforehand: the scripted dialog writes on this thread,
    // which the real one does not, so the measured export saves nowhere.
    const QString zip = dir.filePath("backup.zip");
    dialogs.replyToSave(zip);
    QFuture<std::optional<QString>> written = exportImport.exportMapsArchive(controller.maps());
    while (!written.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    dialogs.replyToSave(QString());
    panel.exportButton()->click();
    const double exportPause = longestPause([&] { return panel.isBusy(); });
    // A machine shared with other work pauses an idle loop too; that much is not the backup's.
    QElapsedTimer idle;
    idle.start();
    const double idlePause = longestPause([&] { return idle.elapsed() < 3000; });
    const double budget = kPauseBudgetMs + idlePause;
    std::printf("longest pause of the idle loop            %.2f of the budget\n", idlePause / kPauseBudgetMs);
    const double exportRatio = exportPause / budget;
    std::printf("longest pause exporting %.0f MB        %.2f of its budget%s\n",
                QFile(zip).size() / 1048576.0, exportRatio, exportRatio > 1 ? "  (over)" : "");
    ok &= exportRatio <= 1;

    dialogs.replyToOpen(OpenedFile{.name = "backup.zip", .path = zip});
    QTimer::singleShot(0, [&] {
        // The mode question: merge replaces every map by its copy from the archive.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            for (QPushButton* button : widget->findChildren<QPushButton*>()) {
                if (button->text() == l10n.settingsMerge() && button->isVisible())
                    button->click();
            }
        }
    });
    panel.importButton()->click();
    QElapsedTimer waitForQuestion;
    waitForQuestion.start();
    while (!panel.isBusy() && waitForQuestion.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double importPause = longestPause([&] { return panel.isBusy(); });
    const double importRatio = importPause / budget;
    std::printf("longest pause importing the same backup  %.2f of its budget%s\n", importRatio,
                importRatio > 1 ? "  (over)" : "");
    ok &= importRatio <= 1;
    return ok ? 0 : 1;
}
