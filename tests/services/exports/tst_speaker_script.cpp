/*
 * Tests SpeakerScript, which turns a map and its rehearsal runs into a numbered outline of entries
 * with time budgets, then renders that outline as PDF or Markdown and writes pictures beside the
 * Markdown file. Most tests build the script from the same sample talk, whose notes start with "(n
 * mn)" budgets. They check outline numbers and timing totals, the PDF text pdftotext extracts in
 * order, Markdown lines and picture files, and the page size chosen for a locale. The PDF text
 * checks are skipped when pdftotext is missing.
 */
#include "l10n/app_localizations.h"
#include "services/exports/speaker_script.h"
#include "services/localized_error.h"
#include "support/map_builder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Root with a right side (a, then b with a folded branch), a left side (c), and a free tree (f).
ZarnMap talk() {
    // A 40 by 30 dark cyan PNG, encoded in memory, becomes Agenda's picture; the Markdown test
    // later checks that the written file keeps this size and colour.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.save(&buffer, "PNG");
    // Seventy note lines on the folded Hidden detail push the PDF past one page, which the "Page
    // 2" check relies on.
    QString longNotes;
    for (int i = 1; i <= 70; ++i)
        longNotes += QStringLiteral("Remark number %1\n").arg(i);
    ZarnNodeFields b{.id = "b",
                     .text = "Budgets",
                     .positionX = 300,
                     .positionY = 200,
                     .isCollapsed = true,
                     .notes = QStringLiteral("(3 mn)\nTell the budget story"),
                     .parentId = QStringLiteral("r")};
    ZarnNodeFields a{.id = "a",
                     .text = "Agenda",
                     .positionX = 300,
                     .positionY = -100,
                     .notes = QStringLiteral("(2 mn)\nSay hello\nthen the plan"),
                     .link = QStringLiteral("https://example.org/agenda"),
                     .imageData = png.toBase64(),
                     .imageMimeType = QStringLiteral("image/png"),
                     .parentId = QStringLiteral("r")};
    const ZarnMap map = MapBuilder("m", "Quarterly talk")
                            .root("r", "Opening", 0, 0)
                            .node(a)
                            .node(b)
                            .child("b1", "b", "Hidden detail", 600, 200)
                            .child("c", "r", "Closing words", -300, 0)
                            .free("f", "Backup slides", 0, 600)
                            .build();
    // child() takes no notes, so b1 is replaced in a copy of the node list, and that list is
    // swapped into the map.
    QList<ZarnNode> nodes = map.nodes();
    for (ZarnNode& node : nodes) {
        if (node.id() == QLatin1String("b1"))
            node = node.copyWith({.notes = QStringLiteral("(1 mn)\n") + longNotes});
    }
    return map.copyWith({.nodes = nodes});
}

// Agenda took 150 s and then 115 s, and Budgets 200 s and then 190 s, so Agenda's last and best
// run are both 115 s (1:55) and the last talk total is 330 s.
QList<RehearsalRun> runs() {
    return {{.id = "1",
             .recordedAt = QDateTime::currentDateTime(),
             .totalSeconds = 400,
             .branchSeconds = {{"a", 150}, {"b", 200}}},
            {.id = "2",
             .recordedAt = QDateTime::currentDateTime(),
             .totalSeconds = 330,
             .branchSeconds = {{"a", 115}, {"b", 190}}}};
}

const AppLocalizations& l10n(bool french) {
    return lookupAppLocalizations(QLocale(french ? QLocale::French : QLocale::English));
}

// Returns an empty string when pdftotext is not on the PATH, which the caller treats as a skip;
// the "-" argument sends the text to standard output, which is read once the process ends or 30 s
// have passed.
QString pdfText(const QByteArray& pdf) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return {};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("script.pdf"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(pdf);
    file.close();
    QProcess process;
    process.start(tool, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Each text after the one before it.
void verifyInOrder(const QString& text, const QStringList& parts) {
    // The search resumes just past the previous match, so a part found only earlier in the text
    // fails as out of order.
    qsizetype from = 0;
    for (const QString& part : parts) {
        const qsizetype at = text.indexOf(part, from);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("\"%1\" missing or out of order").arg(part)));
        from = at + part.size();
    }
}

} // namespace

class TestSpeakerScript : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Numbering runs down the right side, then the left side, then gives each free tree a new
    // top-level number; the folded b1 is still listed.
    void outlineFollowsTheTalkRoute() {
        const SpeakerScript::Script script =
            SpeakerScript::build(talk(), runs(), QDateTime::currentDateTime());
        QStringList numbered;
        for (const SpeakerScript::Entry& entry : script.entries)
            numbered << entry.number + QLatin1Char(' ') + entry.text;
        QCOMPARE(numbered, QStringList({"1 Opening", "1.1 Agenda", "1.2 Budgets", "1.2.1 Hidden detail",
                                        "1.3 Closing words", "2 Backup slides"}));
        // b's own budget covers its child's: the total counts it once.
        QCOMPARE(script.entries[1].runningTotal.value_or(-1), qint64(120));
        // "(2 mn)" gives Agenda 120 s and "(3 mn)" gives Budgets 180 s, so the running total is
        // 120 + 180 = 300 s; b1's 60 s adds nothing and it has no running total.
        QCOMPARE(script.entries[2].runningTotal.value_or(-1), qint64(300));
        QVERIFY(!script.entries[3].runningTotal);
        QCOMPARE(script.entries[3].budget.value_or(-1), qint64(60));
        QCOMPARE(script.talkBudget.value_or(-1), qint64(300));
        // The last run is the second one, so the expected value is 115 s, not the first run's 150
        // s.
        QCOMPARE(script.entries[1].lastRun.value_or(-1), qint64(115));
        QCOMPARE(script.talkLast.value_or(-1), qint64(330));
    }

    void pdfHoldsEveryNoteInRouteOrder_data() {
        QTest::addColumn<bool>("french");
        QTest::newRow("en") << false;
        QTest::newRow("fr") << true;
    }
    void pdfHoldsEveryNoteInRouteOrder() {
        QFETCH(bool, french);
        const SpeakerScript::Script script =
            SpeakerScript::build(talk(), runs(), QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
        const QByteArray pdf = SpeakerScript::pdf(script, l10n(french), QPageSize(QPageSize::A4));
        QVERIFY(pdf.startsWith("%PDF"));
        // When ZARNMAP_SHOTS_DIR is set, the rendered PDF is kept there as script_en.pdf or
        // script_fr.pdf for viewing.
        if (const QByteArray shots = qgetenv("ZARNMAP_SHOTS_DIR"); !shots.isEmpty()) {
            QFile kept(
                QDir(QString::fromLocal8Bit(shots)).filePath(french ? "script_fr.pdf" : "script_en.pdf"));
            QVERIFY(kept.open(QIODevice::WriteOnly));
            kept.write(pdf);
        }
        const QString text = pdfText(pdf);
        if (text.isEmpty())
            QSKIP("pdftotext is not installed");
        QStringList order{"Quarterly talk", "Opening",
                          "Agenda",         "Say hello",
                          "then the plan",  "https://example.org/agenda",
                          "Budgets",        "Tell the budget story",
                          "Hidden detail"};
        // The trailing newline makes each remark match a whole line, so "Remark number 1" cannot
        // match inside "Remark number 10".
        for (int i = 1; i <= 70; ++i)
            order << QStringLiteral("Remark number %1\n").arg(i);
        order << "Closing words"
              << "Backup slides";
        verifyInOrder(text, order);
        QVERIFY(text.contains(french ? QStringLiteral("Page 2 sur") : QStringLiteral("Page 2 of")));
        QVERIFY(text.contains(french ? QStringLiteral("9 mars 2026") : QStringLiteral("March 9, 2026")));
        // 120 s prints as 2:00 and the 300 s running total as 5:00; the French text puts a space
        // before the colon.
        QVERIFY(text.contains(french ? QStringLiteral("Budget : 2:00") : QStringLiteral("Budget: 2:00")));
        QVERIFY(text.contains(french ? QStringLiteral("total cumulé 5:00")
                                     : QStringLiteral("running total 5:00")));
        QVERIFY(text.contains(french ? QStringLiteral("dernière 1:55, meilleure 1:55")
                                     : QStringLiteral("last 1:55, best 1:55")));
    }

    void markdownIsANumberedOutline() {
        const SpeakerScript::Script script =
            SpeakerScript::build(talk(), runs(), QDateTime::currentDateTime());
        const QString md = SpeakerScript::markdown(script, l10n(false));
        // Top-level entries are "- " items, each level indents two more spaces, notes are quoted
        // with "> " one level deeper, and the link sits in angle brackets.
        verifyInOrder(md, {"# Quarterly talk", "- **1** Opening", "  - **1.1** Agenda",
                           "<https://example.org/agenda>", "    > Say hello", "  - **1.2** Budgets",
                           "    - **1.2.1** Hidden detail", "      > Remark number 70",
                           "  - **1.3** Closing words", "- **2** Backup slides"});
    }

    // Markdown has no room for pictures: each goes, small, into a folder beside the file, under a
    // name of our own, and the entry links to it.
    void markdownPicturesAreFilesBeside() {
        // Node c gets image bytes that the test expects to produce no picture, so Agenda's remains
        // the only link.
        ZarnMap map = talk();
        QList<ZarnNode> nodes = map.nodes();
        for (ZarnNode& node : nodes) {
            if (node.id() == QLatin1String("c"))
                node = node.copyWith({.imageData = QByteArray("bm90IGEgcGljdHVyZQ=="),
                                      .imageMimeType = QStringLiteral("image/png")});
        }
        map = map.copyWith({.nodes = nodes});
        const SpeakerScript::Script script = SpeakerScript::build(map, runs(), QDateTime::currentDateTime());
        // Only the base name counts: the space and the colon in "My talk: v2" each become "_", and
        // directory parts, ".." included, are dropped.
        const QString folder = SpeakerScript::picturesFolderFor(QStringLiteral("/tmp/../My talk: v2.md"));
        QCOMPARE(folder, QStringLiteral("My_talk__v2_pictures"));
        QCOMPARE(SpeakerScript::picturesFolderFor(QStringLiteral("../../up.md")),
                 QStringLiteral("up_pictures"));

        const QString md = SpeakerScript::markdown(script, l10n(false), folder);
        verifyInOrder(md,
                      {"  - **1.1** Agenda", "    ![Agenda](<My_talk__v2_pictures/2.png>)", "  - **1.2**"});
        // A picture that does not decode is left out, file and link.
        QCOMPARE(md.count(QStringLiteral("![")), 1);
        // Without a folder, no picture link is written at all.
        QVERIFY(!SpeakerScript::markdown(script, l10n(false)).contains(QStringLiteral("![")));

        const QList<SpeakerScript::PictureFile> files = SpeakerScript::pictureFiles(script);
        QCOMPARE(files.size(), 1);
        QTemporaryDir dir;
        // The extra entry's "../" name must not let a file land outside the folder: escaped.png
        // never appears in the parent, which holds no files.
        SpeakerScript::writePictureFiles(
            files + QList<SpeakerScript::PictureFile>{{"../escaped.png", files[0].png}}, dir.filePath(folder),
            l10n(false));
        const QImage written(dir.filePath(folder + QStringLiteral("/2.png")));
        QCOMPARE(written.size(), QSize(40, 30));
        QCOMPARE(written.pixelColor(5, 5), QColor(Qt::darkCyan));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("escaped.png"))));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);

        // A folder that cannot be made is reported, not passed over.
        QFile blocker(dir.filePath(QStringLiteral("taken")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        bool failed = false;
        try {
            SpeakerScript::writePictureFiles(files, dir.filePath(QStringLiteral("taken/sub")), l10n(false));
        } catch (const LocalizedError& error) {
            failed = error.message().startsWith(l10n(false).fileWriteFailed());
        }
        QVERIFY(failed);
    }

    void pageSizeFollowsTheLocale() {
        // A US English locale gets Letter and France gets A4.
        QCOMPARE(SpeakerScript::pageSizeFor(QLocale(QLocale::English, QLocale::UnitedStates)).id(),
                 QPageSize::Letter);
        QCOMPARE(SpeakerScript::pageSizeFor(QLocale(QLocale::French, QLocale::France)).id(), QPageSize::A4);
    }
};

QTEST_MAIN(TestSpeakerScript)
#include "tst_speaker_script.moc"
