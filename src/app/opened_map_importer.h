#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

class UiContext;

// Imports the map files the system asked the program to open and opens each imported map, once the
// library has finished loading (an import placed before the load would be overwritten by it). A
// file that is already being imported is not imported a second time.
class OpenedMapImporter : public QObject {
    Q_OBJECT

public:
    explicit OpenedMapImporter(UiContext& context, QObject* parent = nullptr);

    void importPaths(const QStringList& paths);
    void importPath(const QString& path);
    // Paths waiting for the load or being imported.
    int pendingCount() const { return int(m_waiting.size() + m_inFlight.size()); }

Q_SIGNALS:
    // The map imported from `path` is now the open map.
    void mapOpened(const QString& mapId);
    // Every path asked for so far has been imported or has failed.
    void idle();

private:
    void startWaiting();
    void importNow(const QString& path);
    void finish(const QString& path);

    UiContext& m_context;
    QStringList m_waiting;
    QSet<QString> m_inFlight;
    QTimer m_loadPoll;
};
