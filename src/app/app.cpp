#include "app/app.h"

#include "app/app_icon.h"
#include "app/app_identity.h"
#include "app/command_line.h"
#include "app/launch_files.h"
#include "app/opened_file_service.h"
#include "app/zarn_map_app.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>

void setApplicationIdentity() {
    QApplication::setApplicationName(QString::fromLatin1(kWindowClass));
    QApplication::setApplicationVersion(QStringLiteral(ZARNMAP_VERSION));
    // Wayland matches the window to the desktop entry by this name; X11 by the class "ZarnMap".
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kAppId));
    QApplication::setWindowIcon(appIcon());
}

int runWindow(const QStringList& arguments, const WindowRunOptions& options) {
    setApplicationIdentity();
    OpenedFileService openedFiles(options.socketPath);
    // Map files, and every other file the import flow reads, travel the same way to the home screen.
    openedFiles.setAcceptedPaths(&launch_files::isHandedOver);
    const QStringList paths = launch_files::handedOverPaths(arguments, QDir::currentPath());
    if (openedFiles.start(paths) == OpenedFileService::Role::HandedOver)
        return 0;
    ZarnMapApp app(
        ZarnMapApp::Options{.documentsFolder = options.documentsFolder, .openedFiles = &openedFiles});
    app.show();
    if (options.started)
        options.started(app);
    return QApplication::exec();
}

int runApplication(int argc, char** argv) {
    QApplication app(argc, argv);
    return runWindow(QApplication::arguments().mid(1));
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
