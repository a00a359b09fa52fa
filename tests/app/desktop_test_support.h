#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// Runs a system tool for the desktop and packaging tests.
struct ToolRun {
    int exitCode = -1;
    QString output; // standard output and error together
};

inline ToolRun runTool(const QString& program, const QStringList& arguments,
                       const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                       int timeoutMs = 300000) {
    QProcess process;
    // A locale the machine may lack makes perl-based tools warn into the output.
    QProcessEnvironment toolEnv = env;
    toolEnv.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(toolEnv);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForStarted(10000) || !process.waitForFinished(timeoutMs)) {
        process.kill();
        run.output = QStringLiteral("%1 did not run to its end").arg(program);
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

// The tool's path, or empty; tests skip only when a tool is not installed.
inline QString findTool(const QString& name) {
    return QStandardPaths::findExecutable(name);
}

#define REQUIRE_TOOL(var, name)                                                                              \
    const QString var = findTool(QStringLiteral(name));                                                      \
    if (var.isEmpty())                                                                                       \
        QSKIP(name " is not installed (scripts/setup.sh installs it)");
