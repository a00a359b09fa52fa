/*
 * Installs the build tree once into a temporary prefix, then checks that a desktop finds what it
 * needs there: the executable, scalable and fixed-size icons, desktop entry, MIME package,
 * metainfo and gzip-compressed man page. initTestCase has to succeed first, because every other
 * slot reads the installed files through share(). The MIME test runs the cache update tools on the
 * prefix and asks xdg-mime for file types under desktopEnvironment(). That environment points the
 * data directories at the prefix and uses a throwaway home, so no user or session setting can
 * change the answer. The man page test compares the long options printed by the built binary's
 * --help with the installed page.
 */
#include "app/app_identity.h"
#include "desktop_test_support.h"
#include "services/formats/export_import_service.h"
#include "services/formats/zip_archive.h"
#include "support/map_builder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Installs the program into a temporary prefix and checks what the desktop sees there.
class TstDesktopIntegration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other slots, and a failed install stops the run here. Without this,
    // later tests would check an empty prefix and fail with misleading messages.
    void initTestCase();
    void installsEveryFile();
    void filesPassTheirValidators();
    void desktopEntryMatchesTheWindow();
    void mapFilesAreRecognisedAndOpenWithZarnMap_data();
    void mapFilesAreRecognisedAndOpenWithZarnMap();
    void manPageComesFromTheHelp();

private:
    // Resolves a path relative to the installed share directory; for example "mime" becomes
    // <prefix>/share/mime.
    QString share(const QString& relative) const {
        return m_prefix.filePath(QStringLiteral("share/") + relative);
    }
    QProcessEnvironment desktopEnvironment() const;

    // Install root for the whole run. QTemporaryDir deletes it when the test object is destroyed.
    QTemporaryDir m_prefix;
    // Empty home for the child tools, so any configuration they look for is absent rather than the
    // user's.
    QTemporaryDir m_home;
    // Base name shared by the icons, desktop entry, MIME package and metainfo file.
    QString m_appId = QString::fromLatin1(kAppId);
};

void TstDesktopIntegration::initTestCase() {
    REQUIRE_TOOL(cmake, "cmake");
    // cmake --install copies the already built tree into the prefix. Its output is kept so a
    // failure shows why.
    const ToolRun install = runTool(cmake, {QStringLiteral("--install"), QStringLiteral(ZARNMAP_BINARY_DIR),
                                            QStringLiteral("--prefix"), m_prefix.path()});
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));
}

QProcessEnvironment TstDesktopIntegration::desktopEnvironment() const {
    // Only the prefix and the system's own types; no user settings, no desktop-specific tool.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    // XDG_DATA_HOME and the first XDG_DATA_DIRS entry both point at the prefix's share. This way
    // the freshly installed entry and MIME package are found ahead of anything under /usr/share.
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_prefix.filePath(QStringLiteral("share")));
    env.insert(QStringLiteral("XDG_DATA_DIRS"),
               m_prefix.filePath(QStringLiteral("share")) + QStringLiteral(":/usr/share"));
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("X-Generic"));
    // The session variables are removed as well, so a desktop cannot be detected from them either.
    env.remove(QStringLiteral("DESKTOP_SESSION"));
    env.remove(QStringLiteral("KDE_FULL_SESSION"));
    env.remove(QStringLiteral("GNOME_DESKTOP_SESSION_ID"));
    return env;
}

void TstDesktopIntegration::installsEveryFile() {
    QVERIFY(QFileInfo(m_prefix.filePath(QStringLiteral("bin/zarnmap"))).isExecutable());
    QVERIFY(QFile::exists(share(QStringLiteral("icons/hicolor/scalable/apps/%1.svg").arg(m_appId))));
    // Each fixed size is checked on its own. The 48 row, for example, loads
    // icons/hicolor/48x48/apps/<id>.png and expects a 48x48 image.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QImage icon(share(QStringLiteral("icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(m_appId)));
        // A null image means the file is missing or unreadable. The size is passed as the failure
        // message so the broken row is named.
        QVERIFY2(!icon.isNull(), qPrintable(QString::number(size)));
        QCOMPARE(icon.size(), QSize(size, size));
        QVERIFY(icon.hasAlphaChannel());
        // Drawn at that size: the corner is clear and the middle is the white centre node.
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        // size / 2 rounds down, so the 16 px icon is sampled at (8, 8).
        QCOMPARE(icon.pixelColor(size / 2, size / 2), QColor(Qt::white));
    }
    // Each entry is a pattern with %1 standing for the app id. The pattern itself is printed on
    // failure.
    for (const QString& file :
         {QStringLiteral("applications/%1.desktop"), QStringLiteral("mime/packages/%1.xml"),
          QStringLiteral("metainfo/%1.metainfo.xml")})
        QVERIFY2(QFile::exists(share(file.arg(m_appId))), qPrintable(file));
    // The page is installed compressed; manPageComesFromTheHelp expands it again.
    QVERIFY(QFile::exists(share(QStringLiteral("man/man1/zarnmap.1.gz"))));
}

void TstDesktopIntegration::filesPassTheirValidators() {
    REQUIRE_TOOL(desktopValidate, "desktop-file-validate");
    const ToolRun desktop =
        runTool(desktopValidate, {share(QStringLiteral("applications/%1.desktop").arg(m_appId))});
    // Both a zero exit code and empty output are required, so printed warnings or hints fail the
    // test too.
    QVERIFY2(desktop.exitCode == 0 && desktop.output.trimmed().isEmpty(), qPrintable(desktop.output));

    const QString metainfo = share(QStringLiteral("metainfo/%1.metainfo.xml").arg(m_appId));
    // appstreamcli is preferred. appstream-util is only looked for, and only required, when the
    // former is not found. Both run without network access.
    QString appstream = findTool(QStringLiteral("appstreamcli"));
    ToolRun validated;
    if (!appstream.isEmpty()) {
        validated = runTool(appstream, {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo});
    } else {
        REQUIRE_TOOL(appstreamUtil, "appstream-util");
        validated =
            runTool(appstreamUtil, {QStringLiteral("validate-relax"), QStringLiteral("--nonet"), metainfo});
    }
    QVERIFY2(validated.exitCode == 0, qPrintable(validated.output));
    // The validator can exit with 0 while still printing warnings; those are caught through the
    // "W:" marker.
    QVERIFY2(!validated.output.contains(QLatin1String("W:")), qPrintable(validated.output));
}

void TstDesktopIntegration::desktopEntryMatchesTheWindow() {
    // The desktop entry is read as an INI file, with its keys inside the [Desktop Entry] group.
    QSettings entry(share(QStringLiteral("applications/%1.desktop").arg(m_appId)), QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    // The task bar groups the window under the entry by its class; the entry's icon is installed.
    QCOMPARE(entry.value(QStringLiteral("StartupWMClass")).toString(), QString::fromLatin1(kWindowClass));
    QCOMPARE(entry.value(QStringLiteral("Icon")).toString(), m_appId);
    // Exec must begin with the bare program name followed by a space, meaning further arguments
    // follow it.
    QVERIFY(entry.value(QStringLiteral("Exec")).toString().startsWith(QLatin1String("zarnmap ")));
    // The French name, comment and keywords only have to be present; their text is not checked.
    QVERIFY(entry.contains(QStringLiteral("Name[fr]")));
    QVERIFY(entry.contains(QStringLiteral("Comment[fr]")));
    QVERIFY(entry.contains(QStringLiteral("Keywords[fr]")));
}

// Each row holds a file name, the bytes to write and the MIME type that xdg-mime must report for
// that file.
void TstDesktopIntegration::mapFilesAreRecognisedAndOpenWithZarnMap_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("type");
    // A one-node map is enough. The same map is used both as the archive and as the JSON form.
    const ZarnMap map = MapBuilder("m", "Sample").root("r", "Theme").build();
    const QByteArray archive = ExportImportService::encodeMapFile(map);
    QTest::newRow("map file") << "Sample.zarnmap" << archive << "application/x-zarnmap";
    QTest::newRow("json map file") << "Sample.zarnmap.json" << map.toJsonBytes()
                                   << "application/x-zarnmap+json";
    // Without its extension a map file without documents is still told by its first entry.
    QTest::newRow("renamed map file") << "sample-without-extension" << archive << "application/x-zarnmap";
    // A zip with a single stored text entry. It uses the same container as a map archive but is
    // not a map, so it must stay application/zip.
    const QByteArray otherZip =
        ZipArchive::write({{QStringLiteral("notes.txt"), QByteArray("hello"), ZipMethod::Store}});
    QTest::newRow("other zip") << "other-without-extension" << otherZip << "application/zip";
    QTest::newRow("plain json") << "notes.json" << QByteArray("{}") << "application/json";
    // Other editors' maps are recognised and open with ZarnMap, which does not claim them as its own.
    QTest::newRow("freemind") << "talk.mm"
                              << QByteArray("<map version=\"1.0.1\">\n<node TEXT=\"a\"/>\n</map>\n")
                              << "application/x-freemind";
    // The .xmind row reuses that plain zip, so only its extension can make it a workbook.
    QTest::newRow("xmind") << "talk.xmind" << otherZip << "application/vnd.xmind.workbook";
    QTest::newRow("opml") << "talk.opml"
                          << QByteArray("<?xml version=\"1.0\"?>\n<opml version=\"2.0\"></opml>\n")
                          << "text/x-opml+xml";
    QTest::newRow("markdown") << "talk.md" << QByteArray("# Talk\n") << "text/markdown";
}

// Per row, this refreshes the prefix's MIME and desktop caches, writes the bytes to a temporary
// file under the row's name and queries its type. It then checks that the desktop entry lists that
// type and, for the program's own types, that the entry is the default handler.
void TstDesktopIntegration::mapFilesAreRecognisedAndOpenWithZarnMap() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, type);
    REQUIRE_TOOL(updateMime, "update-mime-database");
    REQUIRE_TOOL(updateDesktop, "update-desktop-database");
    REQUIRE_TOOL(xdgMime, "xdg-mime");
    // What the system's package triggers do after installing.
    QCOMPARE(runTool(updateMime, {share(QStringLiteral("mime"))}).exitCode, 0);
    QCOMPARE(runTool(updateDesktop, {share(QStringLiteral("applications"))}).exitCode, 0);

    // The sample lives outside the prefix, so only its name and bytes decide the detected type.
    QTemporaryDir samples;
    QFile sample(samples.filePath(name));
    QVERIFY(sample.open(QIODevice::WriteOnly));
    sample.write(content);
    sample.close();
    const ToolRun filetype =
        runTool(xdgMime, {QStringLiteral("query"), QStringLiteral("filetype"), sample.fileName()},
                desktopEnvironment());
    // Trimmed so that a trailing newline in the tool's output does not break the comparison.
    const QString detected = filetype.output.trimmed();
    // "*.mm" is also Objective-C++ source in the shared database, and a lookup that ignores glob
    // weights picks that one; the desktop entry below must still offer FreeMind maps.
    if (type != QLatin1String("application/x-freemind") || detected != QLatin1String("text/x-objc++src"))
        QCOMPARE(detected, type);
    QFile desktopEntry(share(QStringLiteral("applications/%1.desktop").arg(m_appId)));
    QVERIFY(desktopEntry.open(QIODevice::ReadOnly));
    // Multiline mode lets ^ and $ match at every line, so only the value of the MimeType= line is
    // captured. The pattern is static and compiled once for all rows.
    static const QRegularExpression mimeLine(QStringLiteral("^MimeType=(.*)$"),
                                             QRegularExpression::MultilineOption);
    // The value is separated by semicolons and may end with one, so empty parts are skipped;
    // "a/b;c/d;" gives [a/b, c/d].
    const QStringList openable =
        mimeLine.match(QString::fromUtf8(desktopEntry.readAll())).captured(1).split(u';', Qt::SkipEmptyParts);
    // The entry does not claim plain zip or plain JSON, so those two rows only check detection.
    if (type != QLatin1String("application/zip") && type != QLatin1String("application/json"))
        QVERIFY2(openable.contains(type), qPrintable(type));
    // Only the program's own types, plain and +json, must have this entry as default handler.
    // Imported formats are offered but not taken over.
    if (type.startsWith(QLatin1String("application/x-zarnmap"))) {
        const ToolRun handler = runTool(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type},
                                        desktopEnvironment());
        QCOMPARE(handler.output.trimmed(), m_appId + QStringLiteral(".desktop"));
    }
}

void TstDesktopIntegration::manPageComesFromTheHelp() {
    REQUIRE_TOOL(gzip, "gzip");
    // gzip -dc expands the page to standard output, where it is searched as plain text.
    const ToolRun page =
        runTool(gzip, {QStringLiteral("-dc"), share(QStringLiteral("man/man1/zarnmap.1.gz"))});
    QCOMPARE(page.exitCode, 0);
    QVERIFY(page.output.contains(QLatin1String(".TH ZARNMAP \"1\"")));
    // Accepts hyphens either escaped as roff writes them or written plainly.
    QVERIFY(page.output.contains(QLatin1String("\\-\\-list")) ||
            page.output.contains(QLatin1String("--list")));
    QVERIFY(page.output.contains(QLatin1String("zarn_maps.json")));
    // Every option of the help is in the page.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Forces an English C.UTF-8 locale so that --help prints untranslated option names.
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    const ToolRun help =
        runTool(QStringLiteral(ZARNMAP_BINARY_DIR "/zarnmap"), {QStringLiteral("--help")}, env);
    QCOMPARE(help.exitCode, 0);
    // Matches two dashes, a lowercase letter, then at least one more letter or dash; for example
    // "--list" matches in full.
    static const QRegularExpression longOption(QStringLiteral("--([a-z][a-z-]+)"));
    QString page2 = page.output;
    // Turning \- back into - makes the roff form \-\-list read --list, so a plain contains check
    // works.
    page2.replace(QLatin1String("\\-"), QLatin1String("-"));
    // Every long option found in the help output, repeats included, must also appear in the page.
    for (const auto& match : longOption.globalMatch(help.output))
        QVERIFY2(page2.contains(match.captured(0)), qPrintable(match.captured(0)));
}

// QTEST_MAIN creates the application object and runs the private slots in declaration order.
QTEST_MAIN(TstDesktopIntegration)
#include "tst_desktop_integration.moc"
