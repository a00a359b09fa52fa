/*
 * Builds the Debian package once with cpack in initTestCase, then inspects it with dpkg-deb. It
 * checks the package's control fields, its file list and ownership, and the bytes of every
 * unpacked file. Each test function relies on m_deb and m_dpkgDeb being set by initTestCase, so
 * they need the package build to have succeeded.
 */
#include "app/app_identity.h"
#include "desktop_test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Builds the Debian package from the build folder and inspects it.
class TstDebianPackage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void dependsOnWhatItLinks();
    void holdsTheProgramAndItsDesktopFiles();
    void carriesNoBuildPaths();

private:
    // Held for the life of the test object, so the package survives from initTestCase through
    // every test function.
    QTemporaryDir m_out;
    QString m_deb;
    QString m_dpkgDeb;
};

void TstDebianPackage::initTestCase() {
    // Each REQUIRE_TOOL names a variable that holds the tool, as the later use of dpkgDeb shows.
    REQUIRE_TOOL(cpack, "cpack");
    REQUIRE_TOOL(dpkgDeb, "dpkg-deb");
    REQUIRE_TOOL(shlibdeps, "dpkg-shlibdeps");
    m_dpkgDeb = dpkgDeb;
    const ToolRun built =
        runTool(cpack, {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), m_out.path(),
                        QStringLiteral("--config"), QStringLiteral(ZARNMAP_BINARY_DIR "/CPackConfig.cmake")});
    QVERIFY2(built.exitCode == 0, qPrintable(built.output));
    // Exactly one package named zarnmap_*.deb must come out of the build.
    const QStringList debs = QDir(m_out.path()).entryList({QStringLiteral("zarnmap_*.deb")}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    m_deb = QDir(m_out.path()).filePath(debs.first());
    // The name must have the form zarnmap_X.Y.Z_arch.deb, with a three-part version and a
    // lowercase architecture.
    QVERIFY(QRegularExpression(QStringLiteral("^zarnmap_\\d+\\.\\d+\\.\\d+_[a-z0-9]+\\.deb$"))
                .match(debs.first())
                .hasMatch());
}

void TstDebianPackage::dependsOnWhatItLinks() {
    const ToolRun info = runTool(m_dpkgDeb, {QStringLiteral("--field"), m_deb, QStringLiteral("Package"),
                                             QStringLiteral("Depends"), QStringLiteral("Recommends"),
                                             QStringLiteral("Section"), QStringLiteral("Description")});
    QCOMPARE(info.exitCode, 0);
    QVERIFY(info.output.contains(QLatin1String("Package: zarnmap")));
    // Takes the text after "Depends:" up to the end of that line, so Recommends is not searched.
    const QString depends =
        info.output.section(QLatin1String("Depends:"), 1).section(QLatin1Char('\n'), 0, 0);
    // Found from the libraries the program links, with versions; plus the plugins Qt loads.
    for (const char* library : {"libc6 (>=", "libqt6widgets6 (>=", "libqt6network6", "libqt6dbus6",
                                "libqt6gui6", "libqt6svg6", "libzip4", "libpugixml1v5", "zlib1g", "libisal2",
                                "libstdc++6", "qt6-qpa-plugins", "qt6-image-formats-plugins"})
        QVERIFY2(depends.contains(QLatin1String(library)),
                 qPrintable(QStringLiteral("%1 in %2").arg(library, depends)));
    // Searches the whole field output, so this package may appear under Recommends instead of
    // Depends.
    QVERIFY(info.output.contains(QLatin1String("qt6-translations-l10n")));
    // Nothing the build needs but the program does not.
    for (const char* buildOnly : {"-dev", "cmake", "benchmark"})
        QVERIFY2(!depends.contains(QLatin1String(buildOnly)), buildOnly);
}

void TstDebianPackage::holdsTheProgramAndItsDesktopFiles() {
    const ToolRun contents = runTool(m_dpkgDeb, {QStringLiteral("--contents"), m_deb});
    QCOMPARE(contents.exitCode, 0);
    const QString appId = QString::fromLatin1(kAppId);
    QStringList expected = {QStringLiteral("./usr/bin/zarnmap"),
                            QStringLiteral("./usr/share/applications/%1.desktop").arg(appId),
                            QStringLiteral("./usr/share/mime/packages/%1.xml").arg(appId),
                            QStringLiteral("./usr/share/metainfo/%1.metainfo.xml").arg(appId),
                            QStringLiteral("./usr/share/man/man1/zarnmap.1.gz"),
                            QStringLiteral("./usr/share/icons/hicolor/scalable/apps/%1.svg").arg(appId)};
    // Expects a PNG icon at each of seven sizes, such as 48x48, next to the scalable SVG icon.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        expected.append(QStringLiteral("./usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(appId));
    for (const QString& file : expected)
        QVERIFY2(contents.output.contains(file), qPrintable(file));
    // Only the program: no tests, benchmarks, libraries or headers; owned by root.
    QVERIFY(!contents.output.contains(QLatin1String("tst_")));
    QVERIFY(!contents.output.contains(QLatin1String("/include/")));
    QVERIFY(!contents.output.contains(QLatin1String("/usr/local")));
    // A name ending in ".a" at the end of a line would be a static library.
    QVERIFY(!contents.output.contains(QLatin1String(".a\n")));
    // Every line of the listing must show root/root as owner and group.
    for (const QString& line : contents.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        QVERIFY2(line.contains(QLatin1String("root/root")), qPrintable(line));
}

void TstDebianPackage::carriesNoBuildPaths() {
    QTemporaryDir unpacked;
    // -x unpacks the installed files and -e unpacks the control files into DEBIAN, so both are
    // scanned.
    QCOMPARE(runTool(m_dpkgDeb, {QStringLiteral("-x"), m_deb, unpacked.path()}).exitCode, 0);
    QCOMPARE(runTool(m_dpkgDeb, {QStringLiteral("-e"), m_deb, unpacked.filePath(QStringLiteral("DEBIAN"))})
                 .exitCode,
             0);
    // The build folder and its parent, after cleanPath has resolved the "..", must appear in no
    // file.
    const QList<QByteArray> buildPaths = {QByteArray(ZARNMAP_BINARY_DIR),
                                          QDir::cleanPath(QStringLiteral(ZARNMAP_BINARY_DIR "/..")).toUtf8()};
    int files = 0;
    QDirIterator it(unpacked.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ++files;
        for (const QByteArray& path : buildPaths)
            QVERIFY2(!bytes.contains(path),
                     qPrintable(QStringLiteral("%1 names %2").arg(file.fileName(), QString::fromUtf8(path))));
    }
    // At least 10 files must have been scanned, so an empty extraction cannot pass unnoticed.
    QVERIFY(files >= 10);
}

QTEST_MAIN(TstDebianPackage)
#include "tst_debian_package.moc"
