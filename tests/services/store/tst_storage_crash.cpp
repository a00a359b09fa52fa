// Kills a process in the middle of saving, many times over, and checks that the library always
// loads whole: the previous save or the one under way, never a mix, never fewer maps.
#include "services/store/storage_service.h"
#include "support/map_builder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <cstdio>

namespace {

constexpr int kMapCount = 12;
constexpr int kKills = 60;

// Every map of generation `generation` carries it in its title; pictures make the file large
// enough (about 2 MB) for kills to land inside writes.
QList<ZarnMap> libraryOfGeneration(int generation) {
    static const QByteArray picture = QByteArray("iVBORw0KGgoAAAANSUhEUgAA").repeated(7000);
    QList<ZarnMap> maps;
    for (int i = 0; i < kMapCount; ++i)
        maps.append(
            MapBuilder(QStringLiteral("map-%1").arg(i), QStringLiteral("generation %1").arg(generation))
                .root("r", "Theme")
                .node({.id = "p", .imageData = picture, .imageMimeType = QStringLiteral("image/png")})
                .build());
    return maps;
}

// The generation all maps share, or -1 when they are not one whole library.
int generationOf(const LibraryLoadResult& library) {
    if (library.maps.size() != kMapCount || !library.unreadableMaps.isEmpty())
        return -1;
    const QString title = library.maps[0].title();
    for (const ZarnMap& map : library.maps)
        if (map.title() != title)
            return -1;
    return title.section(QLatin1Char(' '), 1).toInt();
}

// The child: saves one generation after the other until it is killed, reporting each finished save.
int runSaver(const QString& folder) {
    StorageService storage(folder);
    int generation = generationOf(storage.loadAllMaps().result());
    if (generation < 0)
        return 3;
    for (;;) {
        ++generation;
        storage.saveAllMaps(libraryOfGeneration(generation), {}).waitForFinished();
        std::printf("saved %d\n", generation);
        std::fflush(stdout);
    }
}

int lastReportedSave(const QByteArray& output) {
    int last = -1;
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("saved "))
            last = line.mid(6).toInt();
    return last;
}

} // namespace

class TstStorageCrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedSavesNeverLoseTheLibrary() {
        QTemporaryDir dir;
        StorageService(dir.path()).saveAllMaps(libraryOfGeneration(0), {}).waitForFinished();
        int committed = 0; // the latest save known to have finished
        QRandomGenerator random(2024);
        int killedWhileSaving = 0;
        for (int kill = 0; kill < kKills; ++kill) {
            QProcess saver;
            saver.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--saver"), dir.path()});
            QVERIFY(saver.waitForStarted());
            // Once it saves, let it run a random while: from within one save to a few saves on.
            QByteArray output;
            while (!output.contains("saved") && saver.waitForReadyRead(20000))
                output += saver.readAllStandardOutput();
            QVERIFY(output.contains("saved"));
            QThread::msleep(random.bounded(80));
            ::kill(pid_t(saver.processId()), SIGKILL);
            QVERIFY(saver.waitForFinished());
            QCOMPARE(saver.exitStatus(), QProcess::CrashExit); // still saving when killed
            committed = std::max(committed, lastReportedSave(output + saver.readAllStandardOutput()));

            const int loaded = generationOf(StorageService(dir.path()).loadAllMaps().result());
            QVERIFY2(loaded == committed || loaded == committed + 1,
                     qPrintable(QStringLiteral("kill %1: loaded generation %2 after save %3 finished")
                                    .arg(kill)
                                    .arg(loaded)
                                    .arg(committed)));
            if (loaded == committed + 1)
                ++killedWhileSaving; // the rename had happened, the report had not
            committed = loaded;
        }
        qInfo("%d kills, %d generations saved, %d kills between a rename and its report", kKills, committed,
              killedWhileSaving);
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--saver") == 0)
        return runSaver(QString::fromLocal8Bit(argv[2]));
    TstStorageCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storage_crash.moc"
