#include "app/app.h"

#include "app/command_line.h"
#include "l10n/app_localizations.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTextStream>
#include <cstdio>
#include <memory>

int runApplication(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZarnMap"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ZarnMap"));
    window.setCentralWidget(new QLabel(QStringLiteral("ZarnMap")));
    window.resize(1200, 800);
    window.show();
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
