/*
 * Data-driven tests for LinkCheck. classify sorts free text into link kinds: empty, full address,
 * bare address, file path, not an address, or invalid. toUrl turns text into the URL that gets
 * opened, or into nothing. Each table row pairs an input with its expected kind or URL string.
 */
#include "utils/link_check.h"

#include <QDir>
#include <QTest>

// Lets LinkKind values travel in a QTest data column.
Q_DECLARE_METATYPE(LinkKind)

class TestLinkCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void classify_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<LinkKind>("kind");
        // Text holding only spaces classifies as empty, not as invalid.
        QTest::newRow("blank") << "   " << LinkKind::empty;
        QTest::newRow("web address") << "https://example.org/slides?x=1#a" << LinkKind::address;
        // A mailto: scheme counts as a full address just as http(s) does.
        QTest::newRow("mail") << "mailto:talks@example.org" << LinkKind::address;
        // Surrounding spaces are tolerated. A host with a dot and a path, without a scheme, is a
        // bare address.
        QTest::newRow("bare host and path") << " example.org/slides " << LinkKind::bareAddress;
        QTest::newRow("www host with port") << "www.example.org:8080/x" << LinkKind::bareAddress;
        // localhost has no dot, yet it still counts as a bare host because of the port.
        QTest::newRow("localhost with port") << "localhost:8080" << LinkKind::bareAddress;
        QTest::newRow("ip address") << "192.168.1.20/talk" << LinkKind::bareAddress;
        // Non-ASCII host names are accepted as bare addresses.
        QTest::newRow("accented host") << "école.fr" << LinkKind::bareAddress;
        QTest::newRow("absolute path") << "/home/ana/slides.pdf" << LinkKind::filePath;
        QTest::newRow("home path") << "~/talks/notes.txt" << LinkKind::filePath;
        QTest::newRow("windows path") << "C:\\Talks\\deck.pptx" << LinkKind::filePath;
        QTest::newRow("network share") << "\\\\server\\share\\deck.pdf" << LinkKind::filePath;
        // A file: URL is classified as a file path, not as a full address.
        QTest::newRow("file url") << "file:///home/ana/a.pdf" << LinkKind::filePath;
        QTest::newRow("words") << "not a url" << LinkKind::notAnAddress;
        QTest::newRow("one word") << "slides" << LinkKind::notAnAddress;
        // A dot between digits alone does not make a host.
        QTest::newRow("number with a dot") << "3.14" << LinkKind::notAnAddress;
        // These rows look like addresses but are malformed: a space in the host, a scheme with no
        // host, or a space in a bare path.
        QTest::newRow("space inside a web address") << "http://exa mple.org/%zz" << LinkKind::invalid;
        QTest::newRow("web scheme without host") << "https://" << LinkKind::invalid;
        QTest::newRow("bare host with a space in the path") << "example.org/my slides" << LinkKind::invalid;
    }

    void classify() {
        QFETCH(QString, text);
        QFETCH(LinkKind, kind);
        QCOMPARE(LinkCheck::classify(text), kind);
    }

    // What the stage opens: paths as local files, the rest as before.
    void toUrl_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url");
        QTest::newRow("bare host") << "example.org/a"
                                   << "https://example.org/a";
        QTest::newRow("with scheme") << "mailto:a@example.org"
                                     << "mailto:a@example.org";
        QTest::newRow("path") << "/tmp/deck.pdf"
                              << "file:///tmp/deck.pdf";
        // ~ expands to the user's home directory, and the expected value is built the same way.
        QTest::newRow("home") << "~/deck.pdf"
                              << QUrl::fromLocalFile(QDir::homePath() + "/deck.pdf").toString();
        // toUrl returns no value here, which the test compares as an empty string.
        QTest::newRow("nothing usable") << "not a url" << QString();
    }

    void toUrl() {
        QFETCH(QString, text);
        QFETCH(QString, url);
        const std::optional<QUrl> result = LinkCheck::toUrl(text);
        // Maps an empty optional to an empty string so a single QString column covers both
        // outcomes.
        QCOMPARE(result ? result->toString() : QString(), url);
    }
};

QTEST_MAIN(TestLinkCheck)
#include "tst_link_check.moc"
