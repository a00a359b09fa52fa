/*
 * Tests the single-instance hand-over. The first OpenedFileService to start on a socket path
 * becomes primary and keeps its launch files for consumeInitialFilePaths. Later services connect,
 * send their files and return HandedOver. The primary reports each received path through
 * fileOpened and each later launch through activationRequested. launchElsewhere runs the later
 * service on a pool thread because the primary needs the main thread's event loop, which the QTRY_
 * macros keep spinning while they wait. The last test runs the built program twice as real
 * processes.
 */
#include "app/launch_files.h"
#include "app/opened_file_service.h"
#include "services/store/storage_service.h"
#include "support/map_builder.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

class TstOpenedFileService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void supportedPath_data();
    void supportedPath();
    void launchArguments();
    void launcherHandsOverImportableFiles();
    void laterLaunchHandsItsFilesOver();
    void simultaneousLaunchesOpenEachFileOnce();
    void badMessagesAreIgnored();
    void staleSocketIsReplaced();
    void secondProgramLaunchHandsOverAndExits();
};

namespace {

// Starts a service off the main thread, as another process would, while the main thread's event
// loop serves the primary.
QFuture<OpenedFileService::Role> launchElsewhere(const QString& socket, const QStringList& paths) {
    // The lambda captures socket and paths by value, so the pool thread owns its copies. The
    // service is created and destroyed on that thread, and the future carries the role that start
    // returned.
    return QtConcurrent::run([socket, paths] {
        OpenedFileService other(socket);
        return other.start(paths);
    });
}

} // namespace

void TstOpenedFileService::supportedPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("supported");
    QTest::newRow("map file") << "/home/a/Talk.zarnmap" << true;
    // Backslash separators and an upper-case extension still count as supported.
    QTest::newRow("json map, any case") << "C:\\Maps\\Plan.ZARNMAP.JSON" << true;
    QTest::newRow("plain json") << "notes.json" << false;
    QTest::newRow("backup copy") << "plan.zarnmap.bak" << false;
    QTest::newRow("name only") << "zarnmap" << false;
}

void TstOpenedFileService::supportedPath() {
    QFETCH(QString, path);
    QFETCH(bool, supported);
    QCOMPARE(OpenedFileService::isSupportedPath(path), supported);
}

void TstOpenedFileService::launchArguments() {
    const QStringList arguments = {QStringLiteral("talk.zarnmap"),
                                   QStringLiteral("--verbose"),
                                   QStringLiteral("slides.pdf"),
                                   QStringLiteral("./talk.zarnmap"),
                                   QStringLiteral("/abs/Other.zarnmap.json"),
                                   QStringLiteral("file:///abs/Url%20Name.zarnmap")};
    // Options and unsupported files are dropped, and relative names are resolved against the given
    // working directory. File URLs become decoded local paths. ./talk.zarnmap resolves to the same
    // /work/dir/talk.zarnmap as talk.zarnmap, so it appears only once.
    QCOMPARE(launch_files::handedOverPaths(arguments, QStringLiteral("/work/dir")),
             QStringList({QStringLiteral("/work/dir/talk.zarnmap"), QStringLiteral("/abs/Other.zarnmap.json"),
                          QStringLiteral("/abs/Url Name.zarnmap")}));
}

// The launcher sends every importable file along with the map files; what the service takes from a later
// launch is what the launcher accepts.
void TstOpenedFileService::launcherHandsOverImportableFiles() {
    // Importable extensions pass in any letter case, while the png and the option are dropped. The
    // remaining arguments keep their order.
    const QStringList arguments = {
        QStringLiteral("talk.opml"),    QStringLiteral("outline.DOCX"), QStringLiteral("backup.zip"),
        QStringLiteral("map.mm"),       QStringLiteral("sheets.xmind"), QStringLiteral("notes.md"),
        QStringLiteral("talk.zarnmap"), QStringLiteral("picture.png"),  QStringLiteral("--list")};
    QCOMPARE(launch_files::handedOverPaths(arguments, QStringLiteral("/w")),
             QStringList({"/w/talk.opml", "/w/outline.DOCX", "/w/backup.zip", "/w/map.mm", "/w/sheets.xmind",
                          "/w/notes.md", "/w/talk.zarnmap"}));

    QTemporaryDir dir;
    const QString socket = dir.filePath(QStringLiteral("s"));
    OpenedFileService primary(socket);
    // The primary uses the launcher's own filter, so it accepts exactly what launch_files would
    // hand over.
    primary.setAcceptedPaths(&launch_files::isHandedOver);
    QCOMPARE(primary.start({}), OpenedFileService::Role::Primary);
    QSignalSpy opened(&primary, &OpenedFileService::fileOpened);
    QFuture<OpenedFileService::Role> later =
        launchElsewhere(socket, {QStringLiteral("/maps/a.opml"), QStringLiteral("/maps/b.png")});
    // QTRY_ keeps the main event loop running, which lets the primary serve the connection while
    // the pool thread waits on it.
    QTRY_VERIFY(later.isFinished());
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(opened[0][0].toString(), QStringLiteral("/maps/a.opml"));
}

void TstOpenedFileService::laterLaunchHandsItsFilesOver() {
    QTemporaryDir dir;
    const QString socket = dir.filePath(QStringLiteral("s"));
    OpenedFileService primary(socket);
    // No server is listening on the socket yet, so this service becomes primary and keeps its own
    // launch file.
    QCOMPARE(primary.start({QStringLiteral("/maps/first.zarnmap")}), OpenedFileService::Role::Primary);
    // Initial paths are handed out only once; the second call returns an empty list.
    QCOMPARE(primary.consumeInitialFilePaths(), QStringList{QStringLiteral("/maps/first.zarnmap")});
    QVERIFY(primary.consumeInitialFilePaths().isEmpty());

    QSignalSpy opened(&primary, &OpenedFileService::fileOpened);
    QSignalSpy activated(&primary, &OpenedFileService::activationRequested);
    QFuture<OpenedFileService::Role> later =
        launchElsewhere(socket, {QStringLiteral("/maps/a.zarnmap"), QStringLiteral("/maps/b.zarnmap.json")});
    QTRY_VERIFY(later.isFinished());
    QCOMPARE(later.result(), OpenedFileService::Role::HandedOver);
    // Both files arrive in the order the launch listed them, and the whole launch counts as a
    // single activation.
    QTRY_COMPARE(opened.size(), 2);
    QCOMPARE(opened[0][0].toString(), QStringLiteral("/maps/a.zarnmap"));
    QCOMPARE(opened[1][0].toString(), QStringLiteral("/maps/b.zarnmap.json"));
    QCOMPARE(activated.size(), 1);

    // A launch without files only brings the window forward.
    QFuture<OpenedFileService::Role> bare = launchElsewhere(socket, {});
    // An empty launch still hands over. It raises the activation count to 2 without any
    // fileOpened.
    QTRY_VERIFY(bare.isFinished());
    QCOMPARE(bare.result(), OpenedFileService::Role::HandedOver);
    QTRY_COMPARE(activated.size(), 2);
    QCOMPARE(opened.size(), 2);
}

void TstOpenedFileService::simultaneousLaunchesOpenEachFileOnce() {
    QTemporaryDir dir;
    const QString socket = dir.filePath(QStringLiteral("s"));
    OpenedFileService primary(socket);
    QCOMPARE(primary.start({}), OpenedFileService::Role::Primary);
    QSignalSpy opened(&primary, &OpenedFileService::fileOpened);

    // A file manager opening five files, one process each, and one of them twice.
    QList<QFuture<OpenedFileService::Role>> launches;
    // Each of the five launches sends its path twice, yet each path must reach fileOpened only
    // once.
    QStringList expected;
    for (int i = 0; i < 5; ++i) {
        const QString path = QStringLiteral("/maps/%1.zarnmap").arg(i);
        expected.append(path);
        launches.append(launchElsewhere(socket, {path, path}));
    }
    // Raising the pool to at least six threads lets queued launches start at once, so all five can
    // be connecting at the same time.
    QThreadPool::globalInstance()->setMaxThreadCount(
        std::max(6, QThreadPool::globalInstance()->maxThreadCount()));
    QTRY_VERIFY(std::all_of(launches.begin(), launches.end(), [](const auto& f) { return f.isFinished(); }));
    for (const auto& launch : launches)
        QCOMPARE(launch.result(), OpenedFileService::Role::HandedOver);
    QTRY_COMPARE(opened.size(), 5);
    QStringList got;
    for (const auto& call : opened)
        got.append(call[0].toString());
    // Arrival order across concurrent launches is not fixed, so the results are sorted. expected
    // is already in order, 0 to 4.
    got.sort();
    QCOMPARE(got, expected);
}

void TstOpenedFileService::badMessagesAreIgnored() {
    QTemporaryDir dir;
    const QString socket = dir.filePath(QStringLiteral("s"));
    OpenedFileService primary(socket);
    QCOMPARE(primary.start({}), OpenedFileService::Role::Primary);
    QSignalSpy opened(&primary, &OpenedFileService::fileOpened);

    // Something else speaking on the socket, and a hand-over claiming a huge length: both cut off.
    QByteArray huge;
    // QDataStream writes big-endian by default: one 32-bit word, then a claimed length of
    // 0xFFFFFFF0 bytes.
    QDataStream(&huge, QIODevice::WriteOnly) << quint32(0x5A4D4F31) << quint32(0xFFFFFFF0);
    // Reaching UnconnectedState shows that the primary dropped each client itself rather than
    // waiting for more bytes.
    for (const QByteArray& bytes : {QByteArray(64, 'x'), huge}) {
        QLocalSocket garbage;
        garbage.connectToServer(socket);
        QVERIFY(garbage.waitForConnected(2000));
        garbage.write(bytes);
        garbage.flush();
        QTRY_COMPARE(garbage.state(), QLocalSocket::UnconnectedState);
    }

    // Relative and unsupported paths in a well-formed message are dropped; the rest arrives.
    QFuture<OpenedFileService::Role> mixed =
        launchElsewhere(socket, {QStringLiteral("relative.zarnmap"), QStringLiteral("/etc/passwd"),
                                 QStringLiteral("/maps/ok.zarnmap")});
    // relative.zarnmap is not absolute and /etc/passwd has no supported ending, so only
    // /maps/ok.zarnmap is signalled.
    QTRY_VERIFY(mixed.isFinished());
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(opened[0][0].toString(), QStringLiteral("/maps/ok.zarnmap"));
}

void TstOpenedFileService::staleSocketIsReplaced() {
    QTemporaryDir dir;
    const QString socket = dir.filePath(QStringLiteral("s"));
    // An ordinary file already sits at the socket path, and start must still win the Primary role.
    QFile stale(socket);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    OpenedFileService primary(socket);
    QCOMPARE(primary.start({}), OpenedFileService::Role::Primary);
}

void TstOpenedFileService::secondProgramLaunchHandsOverAndExits() {
    // Runs the real program under a throwaway home, config and runtime directory, with the
    // offscreen platform and no session bus address.
    QTemporaryDir home;
    const QString documents = home.filePath(QStringLiteral("Documents"));
    QVERIFY(QDir().mkpath(documents));
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("runtime"))));
    // Owner-only permissions (0700), which Qt expects of XDG_RUNTIME_DIR and warns about
    // otherwise.
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString mapFile = home.filePath(QStringLiteral("Handed.zarnmap.json"));
    QFile out(mapFile);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(MapBuilder("handed", "Handed over").root("r", "Theme").build().toJsonBytes());
    out.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    const QString program = QStringLiteral(ZARNMAP_BINARY_DIR "/zarnmap");

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    QVERIFY(first.waitForStarted());
    const QDir runtime(home.filePath(QStringLiteral("runtime")));
    // The socket appearing in the runtime directory shows that the first instance is serving.
    // QDir::System is needed for socket files to be listed.
    QTRY_VERIFY_WITH_TIMEOUT(!runtime.entryList({QStringLiteral("zarnmap-*.socket")}, QDir::System).isEmpty(),
                             20000);

    QProcess second;
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(home.path());
    second.start(program, {QStringLiteral("Handed.zarnmap.json")}); // relative to its own folder
    // The second process must finish by itself, normally and with exit code 0, after handing over
    // its file.
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    // The running instance imported the file; an import is saved at once.
    auto stored = [&] {
        // The library is reread on every poll, and an absent or unreadable file counts as empty.
        QFile library(QDir(documents).filePath(QStringLiteral("zarn_maps.json")));
        return library.open(QIODevice::ReadOnly) ? library.readAll() : QByteArray();
    };
    QTRY_VERIFY_WITH_TIMEOUT(stored().contains("Handed over"), 20000);
    // The first instance is still running, so the hand-over neither replaced nor stopped it.
    QCOMPARE(first.state(), QProcess::Running);
    first.terminate();
    QVERIFY(first.waitForFinished(10000));
}

QTEST_MAIN(TstOpenedFileService)
#include "tst_opened_file_service.moc"
