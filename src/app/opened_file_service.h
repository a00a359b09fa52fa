#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class QLocalServer;
class QLocalSocket;

// The map files the system asks the program to open: those named on the command line at launch,
// and those a later launch hands over to the running instance through a local socket (one per
// user and display, in the user's runtime folder), after which that later launch exits.
//
// One instance per user and display also keeps two windows from saving over each other's library.
class OpenedFileService : public QObject {
    Q_OBJECT

public:
    enum class Role {
        // This process serves the socket; later launches hand their files to it.
        Primary,
        // Another instance took the files; this process should exit.
        HandedOver,
        // Neither worked (no socket possible): this process runs on its own.
        Standalone,
    };

    // `socketPath` empty: the per-user, per-display default.
    explicit OpenedFileService(QString socketPath = {}, QObject* parent = nullptr);
    ~OpenedFileService() override;

    // A path the program opens: ".zarnmap" or ".zarnmap.json" at its end, in any case.
    static bool isSupportedPath(const QString& path);
    static QString defaultSocketPath();

    // Hands `paths` to a running instance, or becomes the instance that receives them; `paths`
    // are then this launch's initial files.
    Role start(const QStringList& paths);
    // Which handed-over paths the running instance takes; map files unless the launcher says more.
    void setAcceptedPaths(std::function<bool(const QString&)> accepts) { m_accepts = std::move(accepts); }
    Role role() const { return m_role; }
    const QString& socketPath() const { return m_socketPath; }

    // The launch's files, once: later calls give an empty list.
    QStringList consumeInitialFilePaths();

Q_SIGNALS:
    // A file handed over by a later launch; a path that is still waiting to be delivered is not
    // repeated.
    void fileOpened(const QString& path);
    // A later launch asked for the window (with or without files).
    void activationRequested();

private:
    bool handOver(const QStringList& paths);
    bool listen();
    void readFrom(QLocalSocket* socket);
    void deliverPending();

    QString m_socketPath;
    Role m_role = Role::Standalone;
    QLocalServer* m_server = nullptr;
    QStringList m_initialPaths;
    QStringList m_pending;
    QTimer m_delivery;
    std::function<bool(const QString&)> m_accepts = &OpenedFileService::isSupportedPath;
};
