#include "app/app.h"

#include "app/command_line.h"
#include "l10n/app_localizations.h"
#include "services/store/storage_service.h"
#include "state/zarn_map_controller.h"
#include "widgets/library_overview_widget.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMainWindow>
#include <QTextStream>
#include <cstdio>
#include <memory>

int runApplication(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZarnMap"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/zarnmap.png")));
    // The store and the controller live as long as the window; the library loads without blocking it.
    StorageService storage;
    ZarnMapController controller(ZarnMapController::Services{.storage = &storage});
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ZarnMap"));
    window.setCentralWidget(new LibraryOverviewWidget(controller));
    window.resize(1200, 800);
    window.show();
    controller.loadMaps();
    // The window only reads the library, so there is nothing to flush on the way out.
    return app.exec();
}

int runZarnMap(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (!CommandLine::wantsCommandLine(arguments))
        return runApplication(argc, argv);

    const CommandLine commandLine;
    // No window is ever shown: commands that measure or draw text get the offscreen platform
    // unless one is asked for, and the others a plain core application.
    std::unique_ptr<QCoreApplication> app;
    if (commandLine.needsGuiApplication(arguments)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("ZarnMap"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZARNMAP_VERSION));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return commandLine.run(QCoreApplication::arguments(), out, err);
}
