#pragma once

#include "models/zarn_map.h"
#include "services/store/storage_service.h"
#include "state/zarn_map_controller.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Reaches the controller's private commit step, which the editing operations build on.
struct ZarnMapControllerTestAccess {
    static void commit(ZarnMapController& controller, const ZarnMap& map,
                       CommitKind kind = CommitKind::edit) {
        controller.replaceSelectedMap(map, kind);
    }
    static void select(ZarnMapController& controller, const QString& nodeId, const QString& documentId) {
        controller.m_selectedNodeId = nodeId;
        controller.m_selectedReferenceDocumentId = documentId;
    }
};

// A controller on a store in a fresh temporary documents folder, with a clock the test moves.
class ControllerFixture {
public:
    ControllerFixture() : storage(std::make_unique<StorageService>(dir.path())) { rebuild(); }

    // A new controller on the same folder, as after a restart.
    void rebuild() {
        controller = std::make_unique<ZarnMapController>(
            ZarnMapController::Services{.storage = storage.get(), .clock = [this] { return time; }});
    }

    // Writes the library file as another run of the program would have left it.
    void writeLibrary(const QList<ZarnMap>& maps, const QByteArray& extraElements = {}) {
        QByteArray json = "[";
        for (const ZarnMap& map : maps)
            json += map.toJsonBytes() + ",";
        json += extraElements.isEmpty() ? QByteArray("") : extraElements + ",";
        json.chop(1);
        json += "]";
        writeFile(QStringLiteral("zarn_maps.json"), json);
    }

    void writeFile(const QString& name, const QByteArray& content) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QByteArray readFile(const QString& name) const {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool exists(const QString& name) const { return QFile::exists(dir.filePath(name)); }

    // Runs an operation's future to its end on the event loop; false when it failed.
    template <typename T> static bool finish(QFuture<T> future) {
        if (!QTest::qWaitFor([&] { return future.isFinished(); }, 10000))
            return false;
        try {
            future.waitForFinished();
        } catch (...) {
            return false;
        }
        return true;
    }

    void load() { QVERIFY(finish(controller->loadMaps())); }

    // The titles of the maps not in the trash, in library order.
    QStringList titles() const {
        QStringList result;
        for (const ZarnMap& map : controller->maps())
            result.append(map.title());
        return result;
    }

    void advance(int seconds) { time = time.addSecs(seconds); }

    QTemporaryDir dir;
    std::unique_ptr<StorageService> storage;
    QDateTime time{QDate(2025, 6, 1), QTime(9, 0), Qt::LocalTime};
    std::unique_ptr<ZarnMapController> controller;
};
