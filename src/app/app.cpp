#include "app/app.h"

#include "app/command_line.h"
#include "l10n/app_localizations.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTextStream>
#include <cstdio>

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

    // No window and no display needed: a plain core application.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ZarnMap"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZARNMAP_VERSION));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return CommandLine().run(QCoreApplication::arguments(), out, err);
}
