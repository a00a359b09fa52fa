#include "app/app.h"

#include "l10n/app_localizations.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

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
