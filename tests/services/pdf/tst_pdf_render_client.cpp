#include "services/pdf/pdf_render_client.h"
#include "support/corpus.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kHelper = QStringLiteral(ZARNMAP_BINARY_DIR "/zarnmap-pdf-render");

QByteArray makePdf(int pages) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.fillRect(QRect(0, 0, 3000, 3000), Qt::black);
    }
    painter.end();
    return bytes;
}

// A document that asks a helper started with --simulate-faults to break down; the PDF after the
// first line opens normally otherwise.
QByteArray faulty(const char* fault) {
    return QByteArray("%ZARNMAP-FAULT ") + fault + '\n' + makePdf(2);
}

QStringList corpusPdfs() {
    const QDir dir(corpusPath(QStringLiteral("pdf")));
    QStringList paths;
    for (const QString& name : dir.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        paths.append(dir.filePath(name));
    return paths;
}

// A client on the built helper, with the outcome of one document.
struct Session {
    PdfRenderClient client;
    QSignalSpy opened{&client, &PdfRenderClient::opened};
    QSignalSpy failed{&client, &PdfRenderClient::failed};
    QSignalSpy pages{&client, &PdfRenderClient::pageRendered};

    explicit Session(int timeoutMs = 2000) {
        client.setArguments({QStringLiteral("--simulate-faults")});
        client.setReplyTimeout(timeoutMs);
    }
    // True when the document opened, false when it failed.
    bool open(const QByteArray& bytes) {
        opened.clear();
        failed.clear();
        client.open(bytes);
        if (!QTest::qWaitFor([this] { return !opened.isEmpty() || !failed.isEmpty(); }, 10000))
            qFatal("neither opened nor failed");
        return !opened.isEmpty();
    }
    // The picture of `page` at `pixels`, or a null image when the document failed instead.
    QImage render(int page, QSize pixels) {
        pages.clear();
        failed.clear();
        client.request({{page, pixels}});
        if (!QTest::qWaitFor([this] { return !pages.isEmpty() || !failed.isEmpty(); }, 10000))
            qFatal("neither rendered nor failed");
        return pages.isEmpty() ? QImage() : pages.first().at(1).value<QImage>();
    }
};

} // namespace

class TestPdfRenderClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(QFile::exists(kHelper), "the helper is built beside the program");
        PdfRenderClient::setProgramPath(kHelper);
    }

    void rendersPagesAtTheAskedSize() {
        Session s;
        QVERIFY(s.open(makePdf(3)));
        const QList<QSizeF> sizes = s.opened.first().at(0).value<QList<QSizeF>>();
        QCOMPARE(sizes.size(), 3);
        QVERIFY(sizes[0].width() > 500 && sizes[0].height() > 700); // A4 in points
        const QImage page = s.render(2, QSize(200, 283));
        QCOMPARE(page.size(), QSize(200, 283));
        QCOMPARE(QColor(page.pixel(100, 140)), QColor(Qt::black));
        QCOMPARE(s.client.startCount(), 1);
    }

    void corpusDocuments_data() {
        QTest::addColumn<QString>("path");
        const QStringList paths = corpusPdfs();
        if (paths.isEmpty())
            QSKIP("corpus not present");
        for (const QString& path : paths)
            QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
    }

    // Every real document shows its first page, the one with a broken cross-reference table too:
    // the library rebuilds it.
    void corpusDocuments() {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        Session s;
        QVERIFY(s.open(file.readAll()));
        const QSizeF size = s.opened.first().at(0).value<QList<QSizeF>>().first();
        const QSize pixels = size.toSize();
        const QImage page = s.render(0, pixels);
        QCOMPARE(page.size(), pixels);
        // Pages come with their own background or none; the preview lays them on white.
        QImage paper(pixels, QImage::Format_RGB32);
        paper.fill(Qt::white);
        QPainter(&paper).drawImage(0, 0, page);
        int inked = 0;
        for (int y = 0; y < paper.height(); ++y)
            for (int x = 0; x < paper.width(); ++x)
                inked += qGray(paper.pixel(x, y)) < 200;
        QVERIFY2(inked > 0, "the page is not blank");
    }

    // Whatever goes wrong in the helper, the document fails, the helper goes, and the next
    // document is drawn by a fresh one.
    void breakdownsFailTheDocumentAndRestart_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("opens");
        QTest::newRow("crash while opening") << faulty("crash open") << false;
        QTest::newRow("crash while drawing") << faulty("crash render") << true;
        QTest::newRow("hang while opening") << faulty("hang open") << false;
        QTest::newRow("hang while drawing") << faulty("hang render") << true;
        QTest::newRow("memory beyond the limit") << faulty("memory open") << false;
    }

    void breakdownsFailTheDocumentAndRestart() {
        QFETCH(QByteArray, document);
        QFETCH(bool, opens);
        Session s(1500);
        QCOMPARE(s.open(document), opens);
        if (opens)
            QVERIFY(s.render(0, QSize(100, 141)).isNull());
        QCOMPARE(s.failed.size(), 1);
        QVERIFY(!s.client.isRunning());
        QVERIFY(s.open(makePdf(1)));
        QCOMPARE(s.render(0, QSize(100, 141)).size(), QSize(100, 141));
        QCOMPARE(s.client.startCount(), 2);
    }

    // Opened with the width of the first page, the document brings its first picture without a
    // request; asking for it at that size does not draw it twice.
    void firstPageComesWithTheDocument() {
        Session s;
        QSize first;
        // As the window does: the pages in sight are asked for as soon as the sizes are known.
        connect(&s.client, &PdfRenderClient::opened, this, [&](const QList<QSizeF>& sizes) {
            first = pdf_render::firstPagePixels(sizes.first(), 200);
            s.client.request({{0, first}, {1, first}});
        });
        s.client.open(makePdf(3), 200);
        QVERIFY(QTest::qWaitFor([&] { return s.pages.size() == 2 || !s.failed.isEmpty(); }, 10000));
        QCOMPARE(s.pages.first().at(0).toInt(), 0);
        QCOMPARE(s.pages.first().at(1).value<QImage>().size(), first);
        QCOMPARE(s.pages.last().at(0).toInt(), 1);
        QVERIFY(QTest::qWaitFor([&] { return s.client.isIdle(); }, 10000));
        QTest::qWait(50);
        QCOMPARE(s.pages.size(), 2);
    }

    // A helper that breaks on the first page it draws unasked fails the document like any other.
    void firstPageBreakdownFailsTheDocument() {
        Session s(1500);
        s.client.open(faulty("crash render"), 200);
        QVERIFY(QTest::qWaitFor([&] { return !s.failed.isEmpty(); }, 10000));
        QVERIFY(s.pages.isEmpty());
        QVERIFY(s.open(makePdf(1)));
        QCOMPARE(s.render(0, QSize(100, 141)).size(), QSize(100, 141));
        QCOMPARE(s.client.startCount(), 2);
    }

    void unreadableDocumentsFailAndKeepTheHelper_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("garbage") << QByteArray(5000, 'z');
        QTest::newRow("truncated") << makePdf(2).left(300);
        QTest::newRow("empty") << QByteArray();
    }

    void unreadableDocumentsFailAndKeepTheHelper() {
        QFETCH(QByteArray, document);
        Session s;
        QVERIFY(!s.open(document));
        QVERIFY(s.open(makePdf(1)));
        QVERIFY(s.client.startCount() <= 1);
    }

    // A closed panel ends the helper; coming back, the document is sent again without a sound.
    void stoppedHelperComesBackForTheShownDocument() {
        Session s;
        QVERIFY(s.open(makePdf(2)));
        s.client.stop();
        QVERIFY(!s.client.isRunning());
        QCOMPARE(s.render(1, QSize(50, 70)).size(), QSize(50, 70));
        QCOMPARE(s.opened.size(), 1);
        QCOMPARE(s.client.startCount(), 2);
    }

    // A program that answers nonsense, or nothing, is treated like a helper that broke down.
    void impostorsAreDropped_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("echoes requests") << QStringLiteral("/bin/cat");
        QTest::newRow("never answers") << QStringLiteral("/bin/sleep");
        QTest::newRow("missing") << QStringLiteral("/nonexistent/zarnmap-pdf-render");
    }

    void impostorsAreDropped() {
        QFETCH(QString, program);
        if (!program.startsWith(QLatin1String("/nonexistent")) && !QFile::exists(program))
            QSKIP("program not present");
        PdfRenderClient::setProgramPath(program);
        Session s(1000);
        s.client.setArguments(program.endsWith(QLatin1String("sleep")) ? QStringList{QStringLiteral("60")}
                                                                       : QStringList{});
        const bool opened = s.open(makePdf(1));
        PdfRenderClient::setProgramPath(kHelper);
        QVERIFY(!opened);
        QVERIFY(!s.client.isRunning());
    }

    // The helper is limited, cut off from the network and sees nothing of the user's environment.
    void helperRunsInItsSandbox() {
        qputenv("ZARNMAP_SECRET_OF_THE_USER", "x");
        QProcess helper;
        helper.setProcessEnvironment(PdfRenderClient::helperEnvironment());
        helper.start(kHelper, {QStringLiteral("--check-sandbox")});
        QVERIFY(helper.waitForFinished(10000));
        QMap<QString, QStringList> report;
        for (const QByteArray& line : helper.readAllStandardOutput().split('\n')) {
            const qsizetype equals = line.indexOf('=');
            if (equals > 0)
                report[QString::fromUtf8(line.left(equals))].append(QString::fromUtf8(line.mid(equals + 1)));
        }
        QCOMPARE(report.value("limits"), QStringList{"1"});
        QCOMPARE(report.value("inet-socket"), QStringList{"refused"});
        QCOMPARE(report.value("inet6-socket"), QStringList{"refused"});
        QVERIFY(report.value("network-namespace") == QStringList{"1"} ||
                report.value("socket-filter") == QStringList{"1"});
        QVERIFY(report.value("address-space").value(0).toLongLong() > 0);
        QVERIFY(report.value("address-space").value(0).toLongLong() <= (qint64(4) << 30));
        QVERIFY(report.value("cpu").value(0).toLongLong() > 0);
        QCOMPARE(report.value("core"), QStringList{"0"});
        QVERIFY(!report.value("environment").contains("ZARNMAP_SECRET_OF_THE_USER"));
        QVERIFY(!report.value("environment").contains("HOME"));
    }
};

QTEST_MAIN(TestPdfRenderClient)
#include "tst_pdf_render_client.moc"
