/*
 * Checks PreflightCheck::run, which scans a map before a talk and returns one finding per problem
 * found in links, pictures, empty or small text and attached documents. Each test builds a map
 * with MapBuilder, runs the check with English strings and PictureDecode::decodesBase64 as the
 * picture probe, then compares each finding's kind, node or document id and message. Findings come
 * back in the talk route's order, with document findings after node ones, and a map with nothing
 * wrong gives an empty list. smallestTextPx is tested on its own, since the small-text finding
 * depends on how large text ends up on the stage.
 */
#include "l10n/app_localizations.h"
#include "painting/picture_decode.h"
#include "services/formats/zip_archive.h"
#include "support/map_builder.h"
#include "utils/preflight_check.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QTest>

namespace {

// Builds a real 8×8 PNG and base64-encodes it, since node pictures are stored as base64; it is the
// one picture in the first test that must decode and raise nothing.
QByteArray pngBase64() {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toBase64();
}

// Puts the text in a one-paragraph word/document.xml inside a zip archive; the readable docx row
// shows this single entry is enough for the check to open it.
QByteArray docxSaying(const QByteArray& text) {
    return ZipArchive::write(
        {{QStringLiteral("word/document.xml"),
          "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
          "<w:body><w:p><w:r><w:t>" +
              text + "</w:t></w:r></w:p></w:body></w:document>"}});
}

// A 45-byte PDF: header, one catalog object, trailer and end marker. The truncated row keeps the
// first 40 bytes, which cuts into endobj and drops the trailer and end marker.
const QByteArray kPdf = "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";

// Messages are compared with English text, so every run gets the en localizations.
const AppLocalizations& english() {
    return l10nForPreferredLanguages({QStringLiteral("en")});
}

} // namespace

class TestPreflightCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsEachKindInTalkOrderAndNothingOnACleanMap() {
        // Each problem node carries exactly one fault, while mail and good-pic show that a mailto
        // link and a decodable picture raise nothing. The data on pic is declared PNG but the
        // probe cannot decode it, so it is reported broken.
        const ZarnMap map = MapBuilder("m")
                                .root("r", "A clean opening", 0, 0)
                                .node({.id = "bare",
                                       .text = "Slides",
                                       .positionX = 400,
                                       .positionY = -300,
                                       .link = QString(" example.org/slides "),
                                       .parentId = QString("r")})
                                .node({.id = "bad",
                                       .text = "Broken",
                                       .positionX = 400,
                                       .positionY = -100,
                                       .link = QString("http://exa mple.org/%zz"),
                                       .parentId = QString("r")})
                                .node({.id = "mail",
                                       .text = "Write",
                                       .positionX = 400,
                                       .positionY = 100,
                                       .link = QString("mailto:talks@example.org"),
                                       .parentId = QString("r")})
                                .node({.id = "pic",
                                       .text = "Photo",
                                       .positionX = 400,
                                       .positionY = 300,
                                       .imageData = QByteArray("bm90IGEgcGljdHVyZQ=="),
                                       .imageMimeType = QString("image/png"),
                                       .parentId = QString("r")})
                                .node({.id = "good-pic",
                                       .positionX = 400,
                                       .positionY = 500,
                                       .imageData = pngBase64(),
                                       .imageMimeType = QString("image/png"),
                                       .parentId = QString("r")})
                                .child("empty", "r", "  \n ", -400, 0)
                                .node({.id = "tiny",
                                       .text = "Footnote",
                                       .positionX = -400,
                                       .positionY = 200,
                                       .parentId = QString("r"),
                                       .textStyles = {ZarnTextStyleRange(0, 8, 7.0)}})
                                .build();
        // The probe is what the check asks whether a node's stored image data decodes.
        const QList<PreflightFinding> findings =
            PreflightCheck::run(map, english(), &PictureDecode::decodesBase64);
        QList<std::pair<PreflightKind, QString>> found;
        for (const PreflightFinding& f : findings)
            found.append({f.kind, f.nodeId});
        // The expected order is the talk route's: nodes at positive x (bare, bad, pic) before
        // those at negative x (empty, tiny), which here also matches their y order and the order
        // they were added.
        const QList<std::pair<PreflightKind, QString>> expected{
            {PreflightKind::linkWithoutScheme, "bare"}, {PreflightKind::linkInvalid, "bad"},
            {PreflightKind::brokenPicture, "pic"},      {PreflightKind::emptyNode, "empty"},
            {PreflightKind::smallText, "tiny"},
        };
        QCOMPARE(found, expected);
        // The spaces around bare's link are trimmed in the message.
        QCOMPARE(findings[0].message, QString("Link without a scheme: example.org/slides"));
        // tiny's 7.0 range is drawn at twice its size, as a small node is, so the message reports
        // 14 px.
        QVERIFY(findings[4].message.startsWith("Text only 14 px high"));

        // A lone root with ordinary text is the clean case: no finding at all.
        QVERIFY(PreflightCheck::run(MapBuilder("c").root("r", "Fine").build(), english(),
                                    &PictureDecode::decodesBase64)
                    .isEmpty());
    }

    // Each link is judged as an address, a path, or neither.
    void linksThatAreNoAddress_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("kind"); // -1: no finding
        // Bare words give linkNotAddress, a host with no scheme gives linkWithoutScheme, and a
        // scheme with a space in the host gives linkInvalid; an absolute file path and a full
        // https address pass.
        QTest::newRow("words") << "not a url" << int(PreflightKind::linkNotAddress);
        QTest::newRow("one word") << "slides" << int(PreflightKind::linkNotAddress);
        QTest::newRow("bare host") << "example.org" << int(PreflightKind::linkWithoutScheme);
        QTest::newRow("broken address") << "http://exa mple.org/" << int(PreflightKind::linkInvalid);
        QTest::newRow("file path") << "/home/ana/deck.pdf" << -1;
        QTest::newRow("full address") << "https://example.org" << -1;
    }

    void linksThatAreNoAddress() {
        QFETCH(QString, link);
        QFETCH(int, kind);
        // The root has readable text so the link on n is the only thing that can raise a finding.
        const ZarnMap map = MapBuilder("m")
                                .root("r", "A readable opening")
                                .node({.id = "n", .text = "Go", .link = link, .parentId = QString("r")})
                                .build();
        const QList<PreflightFinding> findings =
            PreflightCheck::run(map, english(), &PictureDecode::decodesBase64);
        if (kind < 0) {
            QVERIFY(findings.isEmpty());
            return;
        }
        QCOMPARE(findings.size(), 1);
        QCOMPARE(int(findings[0].kind), kind);
        QCOMPARE(findings[0].nodeId, QString("n"));
        // The message ends with the link exactly as written.
        QVERIFY(findings[0].message.endsWith(link));
    }

    // Documents that cannot be previewed are named by their id, after the nodes.
    void documentsThatCannotBePreviewed_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data"); // as stored: base64
        QTest::addColumn<int>("kind");        // -1: no finding
        QTest::newRow("readable pdf") << "deck.pdf" << kPdf.toBase64() << -1;
        QTest::newRow("truncated pdf")
            << "deck.pdf" << kPdf.left(40).toBase64() << int(PreflightKind::documentDamaged);
        QTest::newRow("not a pdf") << "deck.pdf" << QByteArray("hello").toBase64()
                                   << int(PreflightKind::documentDamaged);
        // Data that is not base64 at all is reported damaged, not skipped.
        QTest::newRow("not base64") << "deck.pdf" << QByteArray("%%%") << int(PreflightKind::documentDamaged);
        QTest::newRow("readable docx") << "notes.docx" << docxSaying("Hello").toBase64() << -1;
        // Bytes that do not open as an archive make a docx damaged.
        QTest::newRow("damaged docx")
            << "notes.docx" << QByteArray("PK garbage").toBase64() << int(PreflightKind::documentDamaged);
        // A fixed 8-byte header followed by 512 zero bytes is this row's password-protected docx;
        // it is reported as documentEncrypted, a kind apart from damaged.
        QTest::newRow("password docx")
            << "notes.docx" << (QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(512, '\0')).toBase64()
            << int(PreflightKind::documentEncrypted);
    }

    void documentsThatCannotBePreviewed() {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(int, kind);
        // The document hangs off the map, not a node, so a finding on it carries documentId and an
        // empty nodeId.
        const ReferenceDocument document({.id = "d", .name = name, .data = data});
        const ZarnMap map = MapBuilder("m").root("r", "A readable opening").document(document).build();
        const QList<PreflightFinding> findings =
            PreflightCheck::run(map, english(), &PictureDecode::decodesBase64);
        if (kind < 0) {
            QVERIFY(findings.isEmpty());
            return;
        }
        QCOMPARE(findings.size(), 1);
        QCOMPARE(int(findings[0].kind), kind);
        QCOMPARE(findings[0].documentId, QString("d"));
        QVERIFY(findings[0].nodeId.isEmpty());
        // A probe given by the caller decides instead.
        QVERIFY(PreflightCheck::run(map, english(), &PictureDecode::decodesBase64, 1,
                                    [](const ReferenceDocument&) { return DocumentState::readable; })
                    .isEmpty());
    }

    // Text size is measured as it will appear on the stage, after the node is scaled for the
    // projector.
    void textSizeFollowsTheStageZoomAndTextScale() {
        const ZarnNode plain({.id = "n", .text = "Short"});
        // A small node is drawn twice its size: 16 px text becomes 32 px.
        QCOMPARE(PreflightCheck::smallestTextPx(plain), 32.0);
        // A huge node is shrunk to fit the projector, and its text with it.
        const ZarnNode wide({.id = "w", .text = "Wide", .width = 560, .height = 900});
        // The bound is loose: only that the result falls under 18 px, not an exact scale.
        QVERIFY(PreflightCheck::smallestTextPx(wide) < 18);
        // A style range past the end of the text styles nothing.
        const ZarnNode stale({.id = "s", .text = "Hi", .textStyles = {ZarnTextStyleRange(5, 9, 4.0)}});
        // The range 5..9 lies past the end of the two-character text, so the default 16 px,
        // doubled, still gives 32.
        QCOMPARE(PreflightCheck::smallestTextPx(stale), 32.0);
    }
};

// QTEST_MAIN starts a QGuiApplication, so a font engine is available, unlike the GUI-less tests.
QTEST_MAIN(TestPreflightCheck)
#include "tst_preflight_check.moc"
