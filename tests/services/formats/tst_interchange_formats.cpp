/*
 * Tests the import side of the interchange formats by comparing text dumps from interchangeDump,
 * one line per node with two spaces of indent per level. Real files of other editors are parsed
 * through InterchangeService and checked against hand-written rows. FreeMind and XMind files are
 * also checked against a second reading by corpus_outline. Smaller tests feed inline FreeMind XML
 * and Markdown straight to the format parsers to pin rich text, sides, free nodes, arrows,
 * colours, inline markup and block structure. Archive tests build ZIPs with ZipArchive::write,
 * damage them, and expect an OutlineFormatError carrying the localized file-problem message.
 */
#include "corpus_outline.h"
#include "interchange_dump.h"
#include "l10n/app_localizations.h"
#include "services/formats/freemind_format.h"
#include "services/formats/interchange_service.h"
#include "services/formats/markdown_format.h"
#include "services/formats/outline_format_error.h"
#include "services/formats/zip_archive.h"
#include "support/corpus.h"
#include "support/thrown_message.h"
#include "utils/node_layout.h"

#include <QFile>
#include <QGuiApplication>
#include <QtTest>

namespace {

// Gives the horizontal centre of the first node whose text matches: its X position plus half the
// width NodeLayout gives it. With no match it returns NaN, and any comparison with NaN is false,
// so a QVERIFY on it fails.
double centreX(const ZarnMap& map, const QString& text) {
    for (const ZarnNode& node : map.nodes()) {
        if (node.text() == text)
            return node.positionX() + NodeLayout::sizeFor(node).width() / 2;
    }
    return qQNaN();
}

// Wraps a JSON body as the single deflated entry content.json of a ZIP, the archive shape the
// refusal rows build on.
QByteArray xmindJson(const QByteArray& json) {
    return ZipArchive::write({{QStringLiteral("content.json"), json, ZipMethod::Deflate}});
}

} // namespace

// Each _data slot fills a QTest table that the slot of the same name without the suffix runs once
// per row.
class TstInterchangeFormats : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void corpusFilesGiveTheTreeTheyHold_data();
    void corpusFilesGiveTheTreeTheyHold();
    void freeMindRichTextKeepsParagraphsAndStyles();
    void freeMindSidesFreeNodesArrowsAndColours();
    void markdownInline_data();
    void markdownInline();
    void markdownStructure();
    void damagedAndHostileArchivesAreRefused_data();
    void damagedAndHostileArchivesAreRefused();
    void declaredEntitiesAreNeverExpanded();
};

// Every real file gives the tree it holds. FreeMind and XMind files are also read a second time by the
// plain walk of corpus_outline.h, and the import must match it line for line (texts without their
// layout, notes, links, folds, free nodes, arrows with captions) and in what it left out. The counts
// were taken from the files by hand; the lines, also written from reading the files, pin exact texts.
void TstInterchangeFormats::corpusFilesGiveTheTreeTheyHold_data() {
    // The file is a path below the corpus interchange folder. dropped and furtherMaps are the
    // expected counts in ImportedMaps. whole chooses between equality with the entire dump and an
    // in-order search for each line.
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("nodes");
    QTest::addColumn<int>("dropped");
    QTest::addColumn<int>("furtherMaps");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("whole");
    // whole is true, so these five lines must be the entire dump.
    QTest::newRow("markdown headings and bullets")
        << "md/tana_headings-nested-bullets_tiny.md" << 5 << 0 << 0
        << QStringList{"Header 1", "  First bullet", "    sub bullet", "  Header 2", "    second bullet"}
        << true;
    // The code block and the table come back as notes of their headings, shown in parentheses,
    // with each line break shown as "|".
    QTest::newRow("markdown with front matter, code, table and picture")
        << "md/typora-markmap_frontmatter-options.md" << 9 << 1 << 0
        << QStringList{"Markmap",
                       "  List",
                       "    strong ~~del~~ italic ==highlight==",
                       "    inline code",
                       "    [x] checkbox",
                       "    Katex: $x = {-b \\pm \\sqrt{b^2-4ac} \\over 2a}$",
                       "  Code (for (let i = 0; i < 5; i++) {|    console.log(\"value\", i);|})",
                       "  Table (| Header 1 | Header 2                     ||| -------- | "
                       "---------------------------- ||| item 1   | 1. item one|2. item two |)",
                       "  Image"}
        << true;
    // A link written as a paragraph of its own under a heading is the heading's link.
    QTest::newRow("markdown of six heading levels and two sheets")
        << "md/xmindparser_xmind-export_6-level-headings.md" << 44 << 0 << 0
        << QStringList{"Sheet 1",
                       "  test",
                       "    a <http://test.com> (Link)",
                       "      e",
                       "        f",
                       "          g",
                       "      e (this is a note)",
                       "          note2 (line1|line2)",
                       "        label (Labels: this is a  label)",
                       "          to file <file:////abc/ef> (Link)",
                       "      </>{}[]*+-",
                       "~Sheet 2",
                       "  test2"}
        << false;
    // The last line is a child of Node3 with empty text, so it shows as its indentation alone.
    QTest::newRow("freemind small")
        << "mm/mmd-plugin_freemind-1.0.1_small.mm" << 7 << 1 << 0
        << QStringList{"Root",    "  Node1", "    Node1.1", "  Node2", "    Node2.2 (Hello world)",
                       "  Node3", "    "}
        << true;
    // A dump line starting with U+21E2 is an arrow, written as "source -> destination [caption]".
    // Here the caption is empty.
    QTest::newRow("freemind 0.8 html in text, old notes, arrow")
        << "mm/freemind_0.8.0_features_html-in-TEXT.mm" << 62 << 0 << 0
        << QStringList{"Features 0.8.0", "\u21E2 Reminders -> Reminder []"} << false;
    // The root text holds a line break, shown as "|". A link is shown in angle brackets after the
    // text.
    QTest::newRow("freemind 1.0 manual")
        << "mm/freemind_1.0.1_user-manual.mm" << 482 << 34 << 0
        << QStringList{"FreeMind|- free mind mapping software -",
                       "  Home page of FreeMind <http://freemind.sourceforge.net>",
                       "\u21E2 Link to another part -> Subnode []"}
        << false;
    // Links that are local references, such as another file with an ID fragment or a bare ID, are
    // kept as written.
    QTest::newRow("freeplane 1.12 features")
        << "mm/freeplane_1.12.1_latest-features.mm" << 196 << 0 << 0
        << QStringList{"Latest Freeplane features", "        Node tags <freeplaneUserGuide.mm#ID_889515076>",
                       "    Presentations <ID_1747402695>",
                       "  Detailed changelog <https://www.freeplane.org/info/history/history_en.txt>"}
        << false;
    // The non-breaking spaces of the rich text stay U+00A0 and are not turned into plain spaces.
    QTest::newRow("freeplane 1.3 rich text")
        << "mm/freeplane_1.3.0_richtext-tests.mm" << 7 << 0 << 0
        << QStringList{"Notes and rich-text nodes", "  Now this is a rich-text node|containing some "
                                                    "paragraphs\u00A0and|some character-level\u00A0styles."}
        << false;
    // A line starting with "~" opens a free tree. This archive also gives one further map beyond
    // the imported one.
    QTest::newRow("xmind sdk, xmind 8 archive")
        << "xmind/xmind-sdk-py_sdk-generated_minimal.xmind" << 7 << 1 << 1
        << QStringList{"root node",          "  first sub topic", "    I'm a sub topic too",
                       "  second sub topic", "  third sub topic", "  fourth sub topic",
                       "~detached topic"}
        << true;
    QTest::newRow("xmind 8 with comments and revisions")
        << "xmind/xmindparser_xmind8-pro_comments-revisions.xmind" << 39 << 12 << 1
        << QStringList{"test",
                       "  a <http://test.com>",
                       "      note (1 line note)",
                       "        note2 (line1|line2)",
                       "        test.txt",
                       "      pic {folded}",
                       "        to file <file:////abc/ef>",
                       "        to topic",
                       "    </>{}[]*+-",
                       "~floating test"}
        << false;
    // The empty-text topic shows as spaces only, and its child is one level deeper.
    QTest::newRow("xmind zen, json archive") << "xmind/xmindparser_zen_feature-tour.xmind" << 25 << 11 << 1
                                             << QStringList{"Central Topic",
                                                            "    note topic (note info|new line of note)",
                                                            "      formatted note (hello world)",
                                                            "    link topic <http://www.link.com>",
                                                            "      Callout",
                                                            "      test.txt",
                                                            "    ",
                                                            "      topic after empty",
                                                            "~Floating Topic"}
                                             << false;
}

// Runs one corpus row: the hand-written checks first, then a line-by-line match with
// corpus_outline's own reading for .mm and .xmind files.
void TstInterchangeFormats::corpusFilesGiveTheTreeTheyHold() {
    QFETCH(QString, file);
    QFETCH(int, nodes);
    QFETCH(int, dropped);
    QFETCH(int, furtherMaps);
    QFETCH(QStringList, lines);
    QFETCH(bool, whole);
    // An empty result is taken to mean the corpus is missing, so the row is skipped rather than
    // failed.
    const QByteArray bytes = corpusFile(QStringLiteral("interchange/") + file);
    if (bytes.isEmpty())
        QSKIP("corpus not available");
    // Only the last section of the path, the bare file name, is passed as the name.
    const ImportedMaps imported = InterchangeService::parse(bytes, file.section(u'/', -1));
    const QStringList dump = interchangeDump(imported.map);
    // The leading newline makes each failure message print the whole dump below the reason.
    const QString shown = QStringLiteral("\n") + dump.join(u'\n');
    // QVERIFY2 is used instead of QCOMPARE so that a wrong count also prints the dump it came
    // from.
    QVERIFY2(imported.map.nodes().size() == nodes,
             qPrintable(QString::number(imported.map.nodes().size()) + shown));
    QCOMPARE(imported.droppedItems, dropped);
    QCOMPARE(imported.furtherMaps.size(), furtherMaps);
    if (whole) {
        QVERIFY2(dump == lines, qPrintable(shown));
    } else {
        // The listed lines must appear in order, not necessarily next to each other. Each search
        // starts just after the previous match. For example, a match at index 3 makes the next
        // search start at 4, so a line listed twice needs two occurrences.
        qsizetype at = 0;
        for (const QString& line : std::as_const(lines)) {
            const qsizetype found = dump.indexOf(line, at);
            QVERIFY2(found >= 0, qPrintable(QStringLiteral("missing: ") + line + shown));
            at = found + 1;
        }
    }

    // Only FreeMind and XMind files have a second reader, so Markdown rows end after the checks
    // above.
    std::optional<corpus_outline::Outline> read;
    int sheets = 0;
    if (file.endsWith(QLatin1String(".mm")))
        read = corpus_outline::freeMind(bytes);
    else if (file.endsWith(QLatin1String(".xmind")))
        read = corpus_outline::xmind(bytes, sheets);
    if (!read)
        return;
    // Both sides pass through comparable before matching. The loop runs to the longer list, and
    // QStringList::value gives an empty string past the end, so a missing or extra line fails at
    // its own index.
    const QStringList expected = corpus_outline::comparable(read->lines);
    const QStringList actual = corpus_outline::comparable(dump);
    for (qsizetype i = 0; i < std::max(expected.size(), actual.size()); ++i)
        QVERIFY2(expected.value(i) == actual.value(i),
                 qPrintable(QStringLiteral("line %1: file holds \"%2\", import gave \"%3\"")
                                .arg(i)
                                .arg(expected.value(i), actual.value(i))));
    QCOMPARE(imported.droppedItems, read->dropped);
    // sheets counts every sheet, and the first one is the imported map, so the further maps number
    // one less. A count of zero skips the check.
    if (sheets > 0)
        QCOMPARE(imported.furtherMaps.size(), sheets - 1);
    // Sides the file gives its root's branches are kept through the arrangement.
    for (const auto& [text, right] : std::as_const(read->sides)) {
        // Nodes are matched by comparable text, and the first node in map order with that text is
        // taken.
        const auto node =
            std::find_if(imported.map.nodes().begin(), imported.map.nodes().end(), [&](const ZarnNode& each) {
                return corpus_outline::comparable({each.text()}) == corpus_outline::comparable({text});
            });
        QVERIFY2(node != imported.map.nodes().end(), qPrintable(text));
        QVERIFY2(interchange::isOnRightSide(imported.map, *node) == right, qPrintable(text));
    }
}

void TstInterchangeFormats::freeMindRichTextKeepsParagraphsAndStyles() {
    // The rich text's head and title must not reach the node text. The &#160; entity becomes
    // U+00A0, and the two paragraphs are joined by a newline.
    const QByteArray mm = R"(<map version="freeplane 1.3.0"><node TEXT="Root">
<node ID="a" POSITION="right"><richcontent TYPE="NODE">
<html>
  <head>
    <title>ignored</title>
  </head>
  <body>
    <p>
      Plain <b>bold</b>&#160;and <i>italic</i> and <u>under</u>
    </p>
    <p>
      second line
    </p>
  </body>
</html>
</richcontent>
<richcontent TYPE="NOTE"><html><head/><body><p>first</p><p></p><p>  kept  spaces</p><ul><li>item</li></ul></body></html></richcontent>
</node></node></map>)";
    const ZarnMap map = freemind_format::parse(mm, "x").map;
    const ZarnNode node = map.nodes().at(1);
    QCOMPARE(node.text(), QString("Plain bold\u00A0and italic and under\nsecond line"));
    const QList<ZarnTextStyleRange> expected = {ZarnTextStyleRange(6, 10, std::nullopt, true),
                                                ZarnTextStyleRange(15, 21, std::nullopt, false, true),
                                                ZarnTextStyleRange(26, 31, std::nullopt, false, false, true)};
    QCOMPARE(node.textStyles(), expected);
    // The empty paragraph gives an empty line, the spaces inside a paragraph are kept, and a list
    // item becomes a line of its own.
    QCOMPARE(node.notes(), std::optional<QString>("first\n\n  kept  spaces\nitem"));
}

void TstInterchangeFormats::freeMindSidesFreeNodesArrowsAndColours() {
    // The sample covers a left folded branch with a link, an icon and an attribute. It also has a
    // right branch with two arrows, one aimed at a missing ID, a FreeNode hook, and an old 0.8
    // note kept in a hook.
    const QByteArray mm = R"(<map version="1.0.1"><node TEXT="Root" ID="r" BACKGROUND_COLOR="#ffcccc">
<node TEXT="L1" POSITION="left" ID="l1" FOLDED="true" LINK="https://a.example"><node TEXT="L1a"/><icon BUILTIN="idea"/><attribute NAME="k" VALUE="v"/></node>
<node TEXT="R1" POSITION="right" ID="r1" COLOR="#00b439"><arrowlink DESTINATION="l1" MIDDLE_LABEL="see"/><arrowlink DESTINATION="nowhere"/></node>
<node TEXT="Free" ID="f"><hook NAME="FreeNode"/><node TEXT="Under free"/></node>
<node TEXT="Old note"><hook NAME="accessories/plugins/NodeNote.properties"><text>From 0.8</text></hook></node>
</node></map>)";
    const ImportedMaps imported = freemind_format::parse(mm, "x");
    const ZarnMap& map = imported.map;
    // The main tree comes first, then the free tree, then arrows. Only the arrow whose destination
    // exists is shown.
    QCOMPARE(interchangeDump(map),
             QStringList({"Root", "  L1 {folded} <https://a.example>", "    L1a", "  R1",
                          "  Old note (From 0.8)", "~Free", "  Under free", "\u21E2 R1 -> L1 [see]"}));
    QCOMPARE(imported.droppedItems, 2);
    // Left-side branches must sit left of the root and grow further left, while right-side
    // branches sit right of it.
    const double root = centreX(map, "Root");
    QVERIFY(centreX(map, "L1") < root);
    QVERIFY(centreX(map, "L1a") < centreX(map, "L1"));
    QVERIFY(centreX(map, "R1") > root);
    QCOMPARE(map.nodes().at(0).colorIndex(), 4); // red
    QCOMPARE(map.nodes().at(3).colorIndex(), 1); // green
}

void TstInterchangeFormats::markdownInline_data() {
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("link");
    // For example, "0-6b 11-13i" means bold over 0 to 6 and italic over 11 to 13. An empty string
    // means no ranges.
    QTest::addColumn<QString>("styles"); // start-end and b/i/u per range
    QTest::newRow("bold and italic") << "**strong** and *em*"
                                     << "strong and em"
                                     << ""
                                     << "0-6b 11-13i";
    // Underscores inside a word do not open emphasis, so snake_case_name comes through unchanged.
    QTest::newRow("underscores") << "__b__ _i_ snake_case_name"
                                 << "b i snake_case_name"
                                 << ""
                                 << "0-1b 2-3i";
    // Balanced parentheses inside the address stay part of it. The link text stays in the node
    // text and the address becomes the link.
    QTest::newRow("link") << "See [the docs](https://x.org/a_(b)) now"
                          << "See the docs now"
                          << "https://x.org/a_(b)"
                          << "";
    // An address in angle brackets may hold a space, and a backslash escapes the closing bracket.
    QTest::newRow("angle link") << "[t](<a b\\>c>)"
                                << "t"
                                << "a b>c"
                                << "";
    // "&#32;" decodes to a space and "&#x41;" to "A", so "&amp; &#32;y&#x41;" gives "&", a space,
    // a space, then "yA".
    QTest::newRow("escapes and entities") << "\\*x\\* &amp; &#32;y&#x41;"
                                          << "*x* &  yA"
                                          << ""
                                          << "";
    QTest::newRow("code keeps markup") << "`**x**` y"
                                       << "**x** y"
                                       << ""
                                       << "";
    // The <br> becomes a newline, which shifts the underline. In "a\nb c" the "c" is at index 4,
    // hence 4-5.
    QTest::newRow("line break and underline") << "a<br>b <u>c</u>"
                                              << "a\nb c"
                                              << ""
                                              << "4-5u";
    // The image is removed, and the space before it stays.
    QTest::newRow("image dropped") << "x ![alt](p.png)"
                                   << "x "
                                   << ""
                                   << "";
    // Brackets not followed directly by a parenthesised address are left as plain text.
    QTest::newRow("not a link") << "[x] done (y)"
                                << "[x] done (y)"
                                << ""
                                << "";
}

// Decodes one line of inline Markdown, checks its text, link and style ranges, and then encodes
// and decodes it again to check the text survives.
void TstInterchangeFormats::markdownInline() {
    QFETCH(QString, markdown);
    QFETCH(QString, text);
    QFETCH(QString, link);
    QFETCH(QString, styles);
    const markdown_format::Inline decoded = markdown_format::decodeInline(markdown);
    QCOMPARE(decoded.text, text);
    // A missing link is compared as an empty string, matching the empty column.
    QCOMPARE(decoded.link.value_or(QString()), link);
    QStringList ranges;
    // Each range is rendered as "start-end" plus b, i or u, and the ranges are joined by spaces to
    // match the styles column.
    for (const ZarnTextStyleRange& range : decoded.styles)
        ranges.append(
            QStringLiteral("%1-%2%3%4%5")
                .arg(range.start())
                .arg(range.end())
                .arg(range.bold() ? "b" : "", range.italic() ? "i" : "", range.underline() ? "u" : ""));
    QCOMPARE(ranges.join(u' '), styles);
    // Written back, the text reads the same.
    QCOMPARE(markdown_format::decodeInline(markdown_format::encodeInline(decoded.text, decoded.styles)).text,
             text);
}

void TstInterchangeFormats::markdownStructure() {
    // The front matter and the intro line before the first heading do not appear. The first "#"
    // heading becomes the root, and the following paragraph becomes its notes. The fold comment
    // folds Part. Indented items nest, and a continuation line plus a second paragraph become
    // notes joined by a blank line, shown "||". The fenced block is notes of Two, and its "#" is
    // not a heading. "### Sub" sits beside the items, the second "#" heading becomes a free tree,
    // and both "1." and "2)" start items.
    const QByteArray md =
        "---\ntitle: x\n---\nIntro line\n\n# Talk\n\nRoot note\n\n## Part <!-- markmap: fold -->\n\n"
        "- One\n  note of one\n\n  second paragraph\n  - Deep\n    - Deeper\n- Two\n\n"
        "```\ncode # not a heading\n```\n\n### Sub\n\n# Other\n\n1. first\n2) second\n";
    const ImportedMaps imported = markdown_format::parse(md, "file");
    QCOMPARE(interchangeDump(imported.map),
             QStringList({"Talk (Root note)", "  Part {folded}", "    One (note of one||second paragraph)",
                          "      Deep", "        Deeper", "    Two (code # not a heading)", "    Sub",
                          "~Other", "  first", "  second"}));
    // A link in the notes is the node's own when it has none; otherwise its address stays in the notes.
    QCOMPARE(interchangeDump(markdown_format::parse(
                                 "# T\n\n[x](http://a)\n\n- i [y](http://b)\n  see [z](http://c)\n", "file")
                                 .map),
             QStringList({"T <http://a> (x)", "  i y <http://b> (see z <http://c>)"}));
    // Without headings the file names the root.
    QCOMPARE(interchangeDump(markdown_format::parse("- a\n  - b\n- c\n", "Notes").map),
             QStringList({"Notes", "  a", "    b", "  c"}));
}

void TstInterchangeFormats::damagedAndHostileArchivesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const AppLocalizations& l10n = systemL10n();
    // The bytes are not a ZIP at all, which gets the not-XMind message rather than the
    // damaged-archive one.
    QTest::newRow("not a zip") << QByteArray("<xmap-content/>") << l10n.interchangeNotXMind();
    // Cutting 30 bytes from the end damages the archive's tail.
    QByteArray truncated = xmindJson("[{\"rootTopic\":{\"title\":\"a\"}}]");
    truncated.chop(30);
    QTest::newRow("truncated") << truncated << l10n.interchangeDamagedArchive();
    // The entry is stored uncompressed, so changing one byte inside its data leaves the archive
    // readable but mismatches its checksum.
    QByteArray corrupt =
        ZipArchive::write({{QStringLiteral("content.json"), QByteArray(4000, 'x'), ZipMethod::Store}});
    corrupt[200] = 'y';
    QTest::newRow("checksum") << corrupt << l10n.interchangeDamagedArchive();
    // 64 MB of zeros in a few kilobytes: refused before inflating.
    QTest::newRow("bomb") << ZipArchive::write({{QStringLiteral("content.json"), QByteArray(64 << 20, '\0'),
                                                 ZipMethod::Deflate}})
                          << l10n.interchangeDamagedArchive();
    // An entry whose name climbs out with "../" refuses the archive, even alongside a valid
    // content.json.
    QTest::newRow("escaping name") << ZipArchive::write(
                                          {{QStringLiteral("../content.json"), QByteArray("[]")},
                                           {QStringLiteral("content.json"), QByteArray("[]")}})
                                   << l10n.interchangeDamagedArchive();
    // A well-formed archive with no content entry is treated as not XMind.
    QTest::newRow("no content") << ZipArchive::write({{QStringLiteral("meta.xml"), QByteArray("<m/>")}})
                                << l10n.interchangeNotXMind();
    QTest::newRow("json not a list") << xmindJson("{\"rootTopic\":{}}") << l10n.interchangeNotXMind();
    QTest::newRow("json broken") << xmindJson("[{\"rootTopic\":") << l10n.interchangeNotXMind();
    // A JSON list whose entry has no rootTopic gets its own no-sheet message.
    QTest::newRow("no sheet") << xmindJson("[{\"title\":\"s\"}]") << l10n.interchangeXMindNoSheet();
}

// thrownMessage runs the call and returns the message of the OutlineFormatError it throws. The
// expected text wraps the row's message with the file name given to parse.
void TstInterchangeFormats::damagedAndHostileArchivesAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString thrown =
        thrownMessage<OutlineFormatError>([&] { InterchangeService::parse(bytes, "talk.xmind"); });
    QCOMPARE(thrown, systemL10n().interchangeFileProblem("talk.xmind", message));
}

void TstInterchangeFormats::declaredEntitiesAreNeverExpanded() {
    // An internal DTD declares an entity. Neither the XMind XML nor the FreeMind file may let its
    // replacement text into a node.
    const QByteArray xml = "<!DOCTYPE x [<!ENTITY e \"boom\">]><xmap-content><sheet><topic><title>&e;</title>"
                           "</topic></sheet></xmap-content>";
    const ImportedMaps fromXMind =
        InterchangeService::parse(ZipArchive::write({{QStringLiteral("content.xml"), xml}}), "talk.xmind");
    QVERIFY(!fromXMind.map.nodes().first().text().contains("boom"));
    const QByteArray mm = "<!DOCTYPE map [<!ENTITY e \"boom\">]><map><node TEXT=\"&e;\"/></map>";
    QVERIFY(!InterchangeService::parse(mm, "talk.mm").map.nodes().first().text().contains("boom"));
}

// A QGuiApplication exists before QTest::qExec runs the slots.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    TstInterchangeFormats test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_interchange_formats.moc"
