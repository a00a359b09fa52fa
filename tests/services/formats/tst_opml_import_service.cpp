/*
 * Tests OpmlImportService: parseOpml turning OPML bytes into a map, the title fallback, localised
 * errors, text encodings and entities, and importOpmlOutline reading a file chosen through
 * scripted dialogs. parse() passes fixedHeight so that every box is 76 high and positions are
 * exact, and describe() flattens nodes into text@x,y#colour^parent rows. From the expected rows,
 * the root sits at 160,140, each level adds 360 to x, each node lies 110 (76 plus a 34 gap) below
 * the one before it in document order, and the colour cycles with depth. Tests that override the
 * system languages rely on cleanup() to restore them.
 */
#include "l10n/app_localizations.h"
#include "services/file_dialogs.h"
#include "services/formats/opml_import_service.h"
#include "services/formats/outline_format_error.h"
#include "support/await_future.h"
#include "support/thrown_message.h"
#include "utils/node_layout.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Wraps a body in a whole OPML 2.0 document. The default head's title "Talk" becomes the root
// text, which is why top-level items show "^Talk".
QByteArray opml(const QByteArray& body, const QByteArray& head = "<head><title>Talk</title></head>") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opml version=\"2.0\">" + head + "<body>" + body +
           "</body></opml>";
}

// Every box 76 high, as short texts measure, so positions can be checked exactly.
double fixedHeight(const ZarnNode&) {
    return 76;
}

// The fallback title is used only when the head has no usable title.
ZarnMap parse(const QByteArray& bytes, const QString& fallback = QStringLiteral("file")) {
    return OpmlImportService::parseOpml(bytes, fallback, fixedHeight);
}

// "text@x,y#color" for every node after the root, in node order; "^parent" names the parent's text.
QStringList describe(const ZarnMap& map) {
    QStringList out;
    // mid(1) skips the root. A node without a parent looks up an empty id and is printed with "?".
    for (const ZarnNode& node : map.nodes().mid(1)) {
        const auto parent = map.nodeById(node.parentId().value_or(QString()));
        out << QStringLiteral("%1@%2,%3#%4^%5")
                   .arg(node.text())
                   .arg(node.positionX())
                   .arg(node.positionY())
                   .arg(node.colorIndex())
                   .arg(parent ? parent->text() : QStringLiteral("?"));
    }
    return out;
}

} // namespace

class TstOpmlImportService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function, so a language set by one test does not leak into the next.
    void cleanup() { overrideSystemLanguages(std::nullopt); }

    void buildsAnIndentedColumn_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("expected");
        // Top-level items sit at x 520 (160 + 360). B is at y 250 = 140 + 76 + 34.
        QTest::newRow("two top-level items") << QByteArray("<outline text='A'/><outline text='B'/>")
                                             << QStringList{"A@520,140#1^Talk", "B@520,250#1^Talk"};
        // A1 is one column right (880) and one row down. B then follows A1's row at 360, so rows
        // stack in document order whatever their depth.
        QTest::newRow("child then next item")
            << QByteArray("<outline text='A'><outline text='A1'/></outline><outline text='B'/>")
            << QStringList{"A@520,140#1^Talk", "A1@880,250#2^A", "B@520,360#1^Talk"};
        // Colours run 1 to 5 for depths 1 to 5, then depth 6 gets 0 and depth 7 gets 1, that is
        // depth modulo 6.
        QTest::newRow("colour wraps after depth 5")
            << QByteArray("<outline text='1'><outline text='2'><outline text='3'><outline text='4'>"
                          "<outline text='5'><outline text='6'><outline text='7'/></outline></outline>"
                          "</outline></outline></outline></outline>")
            << QStringList{"1@520,140#1^Talk", "2@880,250#2^1",  "3@1240,360#3^2", "4@1600,470#4^3",
                           "5@1960,580#5^4",   "6@2320,690#0^5", "7@2680,800#1^6"};
        QTest::newRow("title attribute when text is absent")
            << QByteArray("<outline title='From title'/>") << QStringList{"From title@520,140#1^Talk"};
        // An empty text attribute counts as present, so the title is not used and the item is
        // dropped.
        QTest::newRow("empty text does not fall back to title")
            << QByteArray("<outline text='' title='Ignored'/><outline text='Kept'/>")
            << QStringList{"Kept@520,140#1^Talk"};
        // An unlabelled item is kept as "Idea" only because it has a labelled child.
        QTest::newRow("unlabelled parent becomes Idea")
            << QByteArray("<outline><outline text='Child'/></outline>")
            << QStringList{"Idea@520,140#1^Talk", "Child@880,250#2^Idea"};
        // Its children are empty or whitespace only, so the parent is dropped along with them and
        // B becomes the first item.
        QTest::newRow("unlabelled parent of only empty items disappears")
            << QByteArray("<outline><outline/><outline text='  '/></outline><outline text='B'/>")
            << QStringList{"B@520,140#1^Talk"};
        // Elements and attributes are matched by local name, so o:outline and o:text count.
        // Outlines under a foreign element such as settings are ignored.
        QTest::newRow("namespace prefixes and foreign elements")
            << QByteArray("<o:outline xmlns:o='urn:x' o:text='P'><o:outline text='Q'/></o:outline>"
                          "<settings><outline text='hidden'/></settings>")
            << QStringList{"P@520,140#1^Talk", "Q@880,250#2^P"};
        // Each line is trimmed, and runs of spaces and tabs become one space. CRLF and &#13; both
        // end a line.
        QTest::newRow("labels are cleaned per line")
            << QByteArray("<outline text='  one \t two  \r\n\tthree&#13;four  '/>")
            << QStringList{"one two\nthree\nfour@520,140#1^Talk"};
    }
    void buildsAnIndentedColumn() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(parse(opml(body))), expected);
    }

    // Without fixedHeight the real NodeLayout measure is used. Sixty words wrap taller than 76,
    // and each following node starts 34 below the previous box.
    void stacksByMeasuredHeights() {
        const QString longText = QString("word ").repeated(60).trimmed();
        const ZarnMap map = OpmlImportService::parseOpml(
            opml("<outline text='" + longText.toUtf8() + "'/><outline text='B'/><outline text='C'/>"), "f");
        const double tall = NodeLayout::sizeFor(map.nodes()[1]).height();
        QVERIFY(tall > 76);
        QCOMPARE(map.nodes()[2].positionY(), 140 + tall + 34);
        QCOMPARE(map.nodes()[3].positionY(), 140 + tall + 34 + 76 + 34);
    }

    // Root text and notes both take the title, and a note is trimmed line by line. Each non-root
    // node gets one edge from its parent, with no reference flag and no label. The ids are all
    // distinct, and the map id is 36 characters long.
    void mapRecordsAreComplete() {
        const ZarnMap map =
            parse(opml("<outline text='A' _note=' first \n  second '><outline text='B'/></outline>"));
        QCOMPARE(map.title(), "Talk");
        QCOMPARE(map.createdAt(), map.updatedAt());
        QVERIFY(map.tags().isEmpty() && map.referenceDocuments().isEmpty());
        const ZarnNode root = map.nodes().first();
        QCOMPARE(map.rootNodeId(), root.id());
        QCOMPARE(root.text(), "Talk");
        QCOMPARE(root.notes(), "Talk");
        QCOMPARE(root.positionX(), 160.0);
        QCOMPARE(root.positionY(), 140.0);
        QVERIFY(!root.parentId());
        QCOMPARE(map.nodes()[1].notes(), "first\nsecond");
        QVERIFY(!map.nodes()[2].notes());
        QCOMPARE(map.edges().size(), 2);
        for (int i = 0; i < 2; ++i) {
            const ZarnEdge& edge = map.edges()[i];
            const ZarnNode& node = map.nodes()[i + 1];
            QCOMPARE(edge.toNodeId(), node.id());
            QCOMPARE(edge.fromNodeId(), *node.parentId());
            QVERIFY(!edge.isReference() && edge.label().isEmpty());
        }
        QCOMPARE(QSet<QString>({map.id(), root.id(), map.nodes()[1].id(), map.edges()[0].id()}).size(), 4);
        QCOMPARE(map.id().size(), 36);
    }

    // The title element is trimmed and its whitespace collapsed. Without a title, the file name is
    // used with only its last extension removed, matched case-insensitively. If nothing is left, a
    // localised default is used, chosen by the system language, including a region form such as
    // fr-FR.
    void titleFallsBack_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("expected");
        QTest::newRow("title element, cleaned") << QByteArray("<head><title>\n  My   talk \n</title></head>")
                                                << "x.opml" << QStringList{"en"} << "My talk";
        QTest::newRow("no title: file name") << QByteArray() << "Plan.OPML" << QStringList{"en"} << "Plan";
        QTest::newRow("blank title: file name")
            << QByteArray("<head><title> </title></head>") << "a.opml.opml" << QStringList{"en"} << "a.opml";
        QTest::newRow("nothing: English") << QByteArray() << ".opml" << QStringList{"en"} << "Imported map";
        QTest::newRow("nothing: French") << QByteArray() << " " << QStringList{"fr-FR"} << "Plan importé";
    }
    void titleFallsBack() {
        QFETCH(QByteArray, head);
        QFETCH(QString, fileName);
        QFETCH(QStringList, languages);
        QFETCH(QString, expected);
        overrideSystemLanguages(languages);
        const ZarnMap map =
            parse(opml("<outline text='A'/>", head), OpmlImportService::fallbackTitleFor(fileName));
        QCOMPARE(map.title(), expected);
        QCOMPARE(map.nodes().first().notes(), expected);
    }

    // Bytes that are not well-formed OPML with a body give the invalid message. A body with no
    // usable text, including outlines that sit only under another element, gives the empty-outline
    // message.
    void failsWithLocalisedErrors_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("french");
        const QString invalidEn = "The OPML file is invalid.";
        const QString invalidFr = "Le fichier OPML n'est pas valide.";
        const QString emptyEn = "No usable text was found in the OPML outline.";
        const QString emptyFr = "Aucun texte exploitable trouvé dans le plan OPML.";
        QTest::newRow("not xml") << QByteArray("{not xml :)") << invalidEn << invalidFr;
        QTest::newRow("empty file") << QByteArray() << invalidEn << invalidFr;
        QTest::newRow("missing end tag")
            << QByteArray("<opml><body><outline text='a'></body>") << invalidEn << invalidFr;
        QTest::newRow("no body") << QByteArray("<opml><head><title>t</title></head></opml>") << invalidEn
                                 << invalidFr;
        QTest::newRow("empty body") << opml("") << emptyEn << emptyFr;
        QTest::newRow("only empty items")
            << opml("<outline text=' '><outline/></outline>") << emptyEn << emptyFr;
        QTest::newRow("outlines below another element only")
            << opml("<group><outline text='a'/></group>") << emptyEn << emptyFr;
    }
    void failsWithLocalisedErrors() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, english);
        QFETCH(QString, french);
        // Every case is checked in both English and French by switching the overridden system
        // language.
        for (const auto& [language, expected] : {std::pair{"en", english}, std::pair{"fr", french}}) {
            overrideSystemLanguages(QStringList{language});
            QCOMPARE(thrownMessage<OutlineFormatError>([&] { parse(bytes); }), expected);
        }
    }

    // A truncated document must give a non-empty detail, taken from the XML parser's message.
    void syntaxErrorsCarryTheParserMessage() {
        try {
            parse("<opml><body>");
            QFAIL("no error");
        } catch (const OutlineFormatError& error) {
            QVERIFY(!error.detail().isEmpty());
        }
    }

    void decodesTheBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        // The byte-order mark is dropped, and control characters such as form feed and 0x01 are
        // removed from labels.
        QTest::newRow("byte-order mark and control characters")
            << "\xEF\xBB\xBF" + opml("<outline text='form\x0C"
                                     "feed\x01'/>")
            << "formfeed";
        QTest::newRow("malformed UTF-8 replaced")
            << opml("<outline text='caf\xC3 \xFF'/>") << QString("caf\uFFFD \uFFFD");
        // 0x80 and 0x96 are expected as € and –, so a declared ISO-8859-1 is read with
        // windows-1252 mappings.
        QTest::newRow("declared ISO-8859-1")
            << QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?><opml><body>"
                          "<outline text='\xC9t\xE9 \x80 \x96'/></body></opml>")
            << QString("Été € –");
        QTest::newRow("declared windows-1252 in double quotes")
            << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?><opml><body>"
                          "<outline text='\x93quoted\x94'/></body></opml>")
            << QString("“quoted”");
        QTest::newRow("unknown declared encoding read as UTF-8")
            << QByteArray("<?xml version='1.0' encoding='x-nothing'?><opml><body><outline text='\xC3\xA9'/>"
                          "</body></opml>")
            << QString("é");
        // WriteBom puts a UTF-16LE byte-order mark in front, which is what lets the parser detect
        // that encoding.
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        QTest::newRow("UTF-16 with byte-order mark")
            << QByteArray(utf16(QString::fromUtf8(opml("<outline text='Ça ∈'/>")))) << QString("Ça ∈");
        // Entities declared in a DTD stay as literal text such as "&b;", while &amp; and character
        // references are still expanded.
        QTest::newRow("entities of a DTD are not expanded")
            << QByteArray("<!DOCTYPE opml [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
                          "<opml><body><outline text='&b;&amp;&#233;'/></body></opml>")
            << QString("&b;&é");
        QTest::newRow("external entity is not read")
            << QByteArray("<!DOCTYPE opml [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>"
                          "<opml><body><outline text='&x;'/></body></opml>")
            << QString("&x;");
    }
    void decodesTheBytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(parse(bytes).nodes().at(1).text(), expected);
    }

    // 50,000 nested outlines must all be imported. The deepest sits depth columns right of the
    // root and depth - 1 rows below the first item.
    void deepAndWideOutlinesDoNotExhaustTheStack() {
        const int depth = 50000;
        QByteArray body;
        for (int i = 0; i < depth; ++i)
            body += "<outline text='n'>";
        for (int i = 0; i < depth; ++i)
            body += "</outline>";
        const ZarnMap map = parse(opml(body));
        QCOMPARE(map.nodes().size(), depth + 1);
        QCOMPARE(map.nodes().last().positionX(), 160.0 + 360.0 * depth);
        QCOMPARE(map.nodes().last().positionY(), 140.0 + 110.0 * (depth - 1));
    }

    // Replies are consumed in order. Cancel gives no map. Bytes with a name take their title from
    // "Plan.OPML". A path alone is read from disk and titled "On disk". A missing file gives the
    // read error. Each file's head is empty, so the title comes from its file name.
    void importAsksForAFile() {
        ScriptedFileDialogs dialogs;
        OpmlImportService service(dialogs);
        QTemporaryDir dir;
        QFile onDisk(dir.filePath("On disk.opml"));
        QVERIFY(onDisk.open(QIODevice::WriteOnly) && onDisk.write(opml("<outline text='A'/>", "")) > 0);
        onDisk.close();
        dialogs.replyToOpen(std::nullopt);
        dialogs.replyToOpen(OpenedFile{"Plan.OPML", "", opml("<outline text='A'/>", "")});
        dialogs.replyToOpen(OpenedFile{"", onDisk.fileName(), std::nullopt});
        dialogs.replyToOpen(OpenedFile{"gone.opml", dir.filePath("gone.opml"), std::nullopt});

        QVERIFY(!await(service.importOpmlOutline()));
        QCOMPARE(await(service.importOpmlOutline())->title(), "Plan");
        QCOMPARE(await(service.importOpmlOutline())->title(), "On disk");
        QCOMPARE(thrownMessage<OutlineFormatError>([&] { await(service.importOpmlOutline()); }),
                 "Unable to read the selected OPML file.");
        QVERIFY(dialogs.allRepliesUsed());
        const auto& call = dialogs.calls().first();
        QCOMPARE(call.title, "Import an OPML outline");
        QCOMPARE(call.extensions, QStringList{"opml"});
        QVERIFY(call.withBytes && !call.isSave);
    }

    // nodes: a positive value is the exact node count expected, 0 skips the count check, and -1
    // means parsing must throw.
    void readsRealFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("nodes"); // 0: fails
        QTest::addColumn<QString>("title");
        QTest::newRow("states") << "spec_states.opml" << 0 << "states.opml";
        QTest::newRow("places lived") << "spec_placesLived.opml" << 0 << "placesLived.opml";
        QTest::newRow("category") << "spec_category.opml" << 0 << "Illustrating the category attribute";
        QTest::newRow("feeder") << "feeder_namespaced.opml" << 8 << "Feeder";
        QTest::newRow("workflowy") << "workflowy_note-and-link.opml" << 9 << "workflowy_note-and-link";
        QTest::newRow("pandoc") << "pandoc_writer_notes.opml" << 0 << "Pandoc Test Suite";
        QTest::newRow("empty body") << "empty_body.opml" << -1 << "";
        QTest::newRow("no body") << "no-body-element.opml" << -1 << "";
        QTest::newRow("missing end tag") << "malformed_missing-end-tag.opml" << -1 << "";
        QTest::newRow("not xml") << "malformed_not-xml.opml" << -1 << "";
    }
    void readsRealFiles() {
        QFETCH(QString, file);
        QFETCH(int, nodes);
        QFETCH(QString, title);
        // ZARNMAP_CORPUS_DIR is fixed at build time. When the file cannot be opened, the case is
        // skipped rather than failed.
        QFile in(QStringLiteral(ZARNMAP_CORPUS_DIR "/opml/") + file);
        if (!in.open(QIODevice::ReadOnly))
            QSKIP("corpus not available");
        const QByteArray bytes = in.readAll();
        const QString fallback = OpmlImportService::fallbackTitleFor(file);
        if (nodes < 0) {
            QVERIFY_THROWS_EXCEPTION(OutlineFormatError, parse(bytes, fallback));
            return;
        }
        const ZarnMap map = parse(bytes, fallback);
        QCOMPARE(map.title(), title);
        if (nodes > 0)
            QCOMPARE(map.nodes().size(), nodes);
        // Any successful import has at least one node below the root, and no node is left with
        // empty text.
        QVERIFY(map.nodes().size() > 1);
        for (const ZarnNode& node : map.nodes())
            QVERIFY(!node.text().isEmpty());
    }
};

QTEST_MAIN(TstOpmlImportService)
#include "tst_opml_import_service.moc"
