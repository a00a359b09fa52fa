/*
 * Drives ReferenceDocumentPreviewService through synthetic and corpus inputs. docxWithBody wraps a
 * body into a one-part ZIP, which is passed to docxPreview or buildPreview. describe then flattens
 * the result into one string per paragraph, so whole previews compare as string lists. Data-driven
 * rows cover how run text is joined, whitespace rules, run flags, indentation, the 12000-character
 * cut and inputs that must yield no preview. Legacy .doc scanning is checked through
 * legacyDocText, and the helpers normalizeText, trimPreview and Preview::plain are checked
 * directly.
 */
#include "services/formats/ill_formed_word_xml.h"
#include "services/formats/reference_document_preview_service.h"
#include "services/formats/zip_archive.h"
#include "support/corpus.h"

#include <QFile>
#include <QTest>

namespace {

using Preview = ReferenceDocumentTextPreview;

// Wraps body in a minimal WordprocessingML document under the w prefix and stores it as the only
// part, word/document.xml, of a new ZIP; the passing rows show that part alone is enough for
// docxPreview.
QByteArray docxWithBody(const QByteArray& body) {
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:body>" +
        body + "</w:body></w:document>";
    return ZipArchive::write({{QStringLiteral("word/document.xml"), xml}});
}

// "[indent]{flags}text{flags}text" per paragraph; flags are B, I and U.
QStringList describe(const std::optional<Preview>& preview) {
    // An absent preview becomes the single line "none", so rows expecting no preview compare as a
    // list like any other row.
    if (!preview)
        return {QStringLiteral("none")};
    QStringList out;
    for (const auto& paragraph : preview->paragraphs) {
        // The indent goes through QString::arg with its default number format, so 36.0 prints as
        // 36 and 0.0 as 0.
        QString line = QStringLiteral("[%1]").arg(paragraph.indent);
        // Each run adds its flag group before its text, so "{B} bold" is a bold run whose text is
        // " bold", and "{}" marks a run with no flag set.
        for (const auto& run : paragraph.runs)
            line += QStringLiteral("{%1%2%3}")
                        .arg(run.bold ? "B" : "", run.italic ? "I" : "", run.underline ? "U" : "") +
                    run.text;
        out << line;
    }
    return out;
}

QStringList docx(const QByteArray& body) {
    return describe(ReferenceDocumentPreviewService::docxPreview(docxWithBody(body)));
}

// Splits text the way a plain preview does and keeps each paragraph's plain text, for checks on
// paragraph breaks and the "..." marker.
QStringList plainParagraphs(const QString& text) {
    QStringList out;
    for (const auto& paragraph : Preview::plain(text).paragraphs)
        out << paragraph.plainText();
    return out;
}

// Copies the string's UTF-16 code units as raw bytes, two per unit, with no byte-order mark or
// terminator; callers add those themselves.
QByteArray utf16Le(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

ReferenceDocument document(const QString& name, const QString& mimeType, const QByteArray& bytes) {
    // The bytes are stored as base64, the form buildPreview decodes; invalidBase64GivesNone shows
    // that undecodable data yields no preview.
    return ReferenceDocument({.id = "d", .name = name, .mimeType = mimeType, .data = bytes.toBase64()});
}

} // namespace

class TstReferenceDocumentPreviewService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void docxParagraphs_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("expected");
        // The first run loses its leading space and the last its trailing spaces, while "  bold "
        // reaches the output as " bold ": a space run inside the paragraph shrinks to one space
        // but stays in the run where it appeared.
        QTest::newRow("paragraph ends trimmed, inner spaces kept to one")
            << QByteArray("<w:p><w:r><w:t xml:space='preserve'> plain </w:t></w:r>"
                          "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space='preserve'>  bold </w:t></w:r>"
                          "<w:r><w:t xml:space='preserve'>end  </w:t></w:r></w:p>")
            << QStringList{"[0]{}plain {B} bold {}end"};
        // Inside one run, w:tab reads as a space and w:br as a line feed, and the w:t pieces join
        // into a single run text.
        QTest::newRow("tabs, breaks and several texts in one run")
            << QByteArray("<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t></w:r></w:p>")
            << QStringList{"[0]{}a b\nc"};
        // A run holding only whitespace is dropped, and a paragraph whose runs are all blank, like
        // the empty w:p, produces no line.
        QTest::newRow("blank runs dropped, blank paragraph skipped")
            << QByteArray("<w:p><w:r><w:t xml:space='preserve'>  </w:t></w:r><w:r><w:t>x</w:t></w:r></w:p>"
                          "<w:p><w:r><w:t xml:space='preserve'> \t </w:t></w:r></w:p><w:p/>")
            << QStringList{"[0]{}x"};
        // Runs under w:hyperlink are skipped: the first paragraph has nothing else and vanishes,
        // while the second keeps "An " trimmed to "An".
        QTest::newRow("text inside a hyperlink is not read")
            << QByteArray(
                   "<w:p><w:hyperlink><w:r><w:t>link</w:t></w:r></w:hyperlink></w:p>"
                   "<w:p><w:r><w:t>An </w:t></w:r><w:hyperlink><w:r><w:t>x</w:t></w:r></w:hyperlink></w:p>")
            << QStringList{"[0]{}An"};
        // Table cell paragraphs count like body paragraphs. A text box paragraph appears twice:
        // its text joins the enclosing run, giving "before boxed", and it is also listed as a
        // paragraph of its own.
        QTest::newRow("paragraphs in tables and text boxes")
            << QByteArray("<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
                          "<w:p><w:r><w:t>before </w:t><w:drawing><w:txbxContent><w:p><w:r><w:t>boxed</w:t>"
                          "</w:r></w:p></w:txbxContent></w:drawing></w:r></w:p>")
            << QStringList{"[0]{}cell", "[0]{}before boxed", "[0]{}boxed"};
        // Elements are matched by local name whatever the prefix or namespace, so x:ind and x:i
        // still give indent 36 and italic.
        QTest::newRow("any namespace prefix")
            << QByteArray(
                   "<x:p xmlns:x='urn:x'><x:pPr><x:ind x:left='720'/></x:pPr><x:r><x:rPr><x:i/></x:rPr>"
                   "<x:t>it</x:t></x:r></x:p>")
            << QStringList{"[36]{I}it"};
    }
    void docxParagraphs() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, expected);
        QCOMPARE(docx(body), expected);
    }

    // A bare flag element turns the flag on. For bold and italic, w:val of 0, false or off turns
    // it off, while true and 1 leave it on.
    void runStyles_data() {
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<QString>("flags");
        QTest::newRow("none") << QByteArray() << "";
        QTest::newRow("bold without val") << QByteArray("<w:rPr><w:b/></w:rPr>") << "B";
        QTest::newRow("bold val 0") << QByteArray("<w:rPr><w:b w:val='0'/></w:rPr>") << "";
        QTest::newRow("bold val true") << QByteArray("<w:rPr><w:b w:val='true'/></w:rPr>") << "B";
        QTest::newRow("italic off") << QByteArray("<w:rPr><w:i w:val='off'/><w:b w:val='false'/></w:rPr>")
                                    << "";
        QTest::newRow("underline single") << QByteArray("<w:rPr><w:u w:val='single'/></w:rPr>") << "U";
        // For w:u the value names an underline style and only none clears the flag, so off counts
        // as an unknown style and still underlines.
        QTest::newRow("underline none") << QByteArray("<w:rPr><w:u w:val='none'/></w:rPr>") << "";
        QTest::newRow("underline off is a style name")
            << QByteArray("<w:rPr><w:u w:val='off'/></w:rPr>") << "U";
        QTest::newRow("all three") << QByteArray("<w:rPr><w:u/><w:i w:val='1'/><w:b/></w:rPr>") << "BIU";
        // Only flag elements directly under the run's w:rPr count; the bold nested inside
        // w:rPrChange is ignored.
        QTest::newRow("only direct children count")
            << QByteArray("<w:rPr><w:rPrChange><w:rPr><w:b/></w:rPr></w:rPrChange></w:rPr>") << "";
    }
    void runStyles() {
        QFETCH(QByteArray, properties);
        QFETCH(QString, flags);
        // Each row's properties go into a single run with text x, so the flag group is the only
        // part that varies.
        QCOMPARE(docx("<w:p><w:r>" + properties + "<w:t>x</w:t></w:r></w:p>"),
                 QStringList{"[0]{" + flags + "}x"});
    }

    // The expected indents are the attribute divided by 20 and kept between 0 and 120: 720 gives
    // 36 and 200 gives 10, while 4000 would give 200 but is clamped to 120.
    void indentation_data() {
        QTest::addColumn<QByteArray>("ind");
        QTest::addColumn<double>("indent");
        QTest::newRow("left 720") << QByteArray("<w:ind w:left='720'/>") << 36.0;
        QTest::newRow("only start 4000, clamped") << QByteArray("<w:ind w:start='4000'/>") << 120.0;
        // w:left is used whenever it is present, and w:start only without it.
        QTest::newRow("left wins over start") << QByteArray("<w:ind w:start='400' w:left='200'/>") << 10.0;
        QTest::newRow("negative") << QByteArray("<w:ind w:left='-200'/>") << 0.0;
        // A w:left of 7.5 is not parsed, and the indent is 0 even though w:start='400' alone would
        // give 20; an unparsable left does not fall back to start.
        QTest::newRow("not a whole number") << QByteArray("<w:ind w:left='7.5' w:start='400'/>") << 0.0;
        // Only the first w:ind in w:pPr is read; it has no left or start, so the later left='400'
        // is ignored.
        QTest::newRow("first ind decides")
            << QByteArray("<w:ind w:hanging='360'/><w:ind w:left='400'/>") << 0.0;
    }
    void indentation() {
        QFETCH(QByteArray, ind);
        QFETCH(double, indent);
        const auto preview = ReferenceDocumentPreviewService::docxPreview(
            docxWithBody("<w:p><w:pPr>" + ind + "</w:pPr><w:r><w:t>x</w:t></w:r></w:p>"));
        QVERIFY(preview);
        QCOMPARE(preview->paragraphs.first().indent, indent);
    }

    void docxPreviewIsCut() {
        // Five paragraphs of 5000 characters each: paragraphs after the one that passes the limit
        // are dropped, and "..." is appended as a paragraph of its own.
        const QByteArray paragraph = "<w:p><w:r><w:t>" + QByteArray(5000, 'a') + "</w:t></w:r></w:p>";
        auto preview = ReferenceDocumentPreviewService::docxPreview(docxWithBody(paragraph.repeated(5)));
        QVERIFY(preview);
        QCOMPARE(preview->paragraphs.size(), 4); // 15,000 characters pass the limit after the third
        QCOMPARE(describe(preview).last(), "[0]{}...");

        // A single paragraph longer than the whole preview is cut too.
        preview = ReferenceDocumentPreviewService::docxPreview(
            docxWithBody("<w:p><w:r><w:t>" + QByteArray(30000, 'b') + "</w:t></w:r></w:p>"));
        QVERIFY(preview);
        QCOMPARE(preview->paragraphs.size(), 2);
        // The 30000-character paragraph is cut to exactly 12000 characters, the preview limit, and
        // followed by the "..." paragraph.
        QCOMPARE(preview->paragraphs.first().plainText().size(), 12000);
    }

    // Each row must yield nullopt: bytes that are not a ZIP, a ZIP without word/document.xml, a
    // part that is not valid UTF-8, XML cut off mid-element, and a body whose only text is
    // whitespace.
    void unreadableDocxGivesNone_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not an archive") << QByteArray("hello world, a plain text");
        QTest::newRow("no document part") << ZipArchive::write({{QStringLiteral("word/other.xml"), "<a/>"}});
        QTest::newRow("bad UTF-8") << ZipArchive::write(
            {{QStringLiteral("word/document.xml"), "<p><r><t>\xFF</t></r></p>"}});
        QTest::newRow("bad XML") << docxWithBody("<w:p><w:r>");
        QTest::newRow("no text") << docxWithBody("<w:p/><w:p><w:r><w:t> </w:t></w:r></w:p>");
        // Runs nested in runs are walked again for every enclosing run; the walk is bounded.
        QTest::newRow("deeply nested runs without text")
            << docxWithBody("<w:p><w:r><w:t/>" + QByteArray("<w:p><w:r><w:t/>").repeated(20000) +
                            QByteArray("</w:r></w:p>").repeated(20001));
    }
    void unreadableDocxGivesNone() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!ReferenceDocumentPreviewService::docxPreview(bytes));
    }

    // A part that is not well-formed XML gives no preview, not a preview showing "&testent;" as text.
    void illFormedPartGivesNone_data() { addIllFormedWordParts(); }
    // Each row from addIllFormedWordParts supplies the whole part in the xml column, packed as
    // word/document.xml with nothing else.
    void illFormedPartGivesNone() {
        QFETCH(QByteArray, xml);
        const QByteArray bytes = ZipArchive::write({{QStringLiteral("word/document.xml"), xml}});
        // Comparing describe output rather than only testing for nullopt makes a failing row print
        // the paragraphs that were produced.
        QCOMPARE(describe(ReferenceDocumentPreviewService::docxPreview(bytes)), QStringList{"none"});
    }

    // The rows show legacyDocText reading raw bytes both as 8-bit text and as UTF-16LE. It keeps
    // runs of at least four characters, drops a line already found by the other reading, and joins
    // lines with line feeds.
    void legacyScans_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<int>("lines");
        // 8-bit text also reads as a line of unrelated UTF-16 characters, counted in `lines`.
        QTest::newRow("8-bit text") << QByteArray("\x01\x02hello world\0", 14) << "hello world" << 2;
        // The FF FE mark and two trailing zero bytes frame the UTF-16 text, and this row expects
        // exactly one line.
        QTest::newRow("UTF-16 text") << QByteArray("\xFF\xFE") + utf16Le("hello world") + QByteArray(2, '\0')
                                     << "hello world" << 1;
        QTest::newRow("both: duplicate removed")
            << QByteArray("hello world\0\0", 13) + utf16Le("hello world") << "hello world" << 2;
        // Three characters fall below the minimum and give no text at all, while four are enough.
        QTest::newRow("3 characters never kept") << QByteArray("abc\0", 4) << "" << 0;
        QTest::newRow("4 characters kept") << QByteArray("abcd\0", 5) << "abcd" << 1;
        QTest::newRow("spaces and line feeds normalised")
            << QByteArray("\0 a \t b\n\n\n\nc \0", 14) << "a b" << 4;
        // Control bytes and high bytes only: no run is long enough, so the result is empty and
        // counts as zero lines.
        QTest::newRow("nothing readable") << QByteArray("\0\x01\x02\x03\xFF\xFE\x80", 7) << "" << 0;
    }
    void legacyScans() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, firstLine);
        QFETCH(int, lines);
        const QString text = ReferenceDocumentPreviewService::legacyDocText(bytes);
        // An empty result must count as zero lines, since splitting an empty QString would return
        // one empty element.
        const QStringList split = text.isEmpty() ? QStringList() : text.split(u'\n');
        QCOMPARE(split.size(), lines);
        QCOMPARE(split.value(0), firstLine);
        // "hello world" must appear exactly once when expected and never otherwise, which is what
        // catches a duplicate left by the two readings.
        QCOMPARE(split.count(QStringLiteral("hello world")), firstLine == "hello world" ? 1 : 0);
    }

    void legacyTextIsCut() {
        // 20000 bytes of 'a' form one 8-bit run; the text is cut to 12000 characters and the
        // marker becomes a second plain paragraph.
        const QString text = ReferenceDocumentPreviewService::legacyDocText(QByteArray(20000, 'a'));
        const QStringList paragraphs = plainParagraphs(text);
        QCOMPARE(paragraphs.first(), QString(12000, u'a'));
        QCOMPARE(paragraphs.last(), "...");
        QCOMPARE(paragraphs.size(), 2);
    }

    void textHelpers() {
        // Space and tab runs become one space, four line feeds become one blank line, \r\n is
        // kept, and both ends are trimmed, including the trailing U+00A0.
        QCOMPARE(ReferenceDocumentPreviewService::normalizeText(" a \t\t b\n\n\n\nc\r\n\nd \u00A0"),
                 "a b\n\nc\r\n\nd");
        // Preview::plain splits only on \n, trims each paragraph and drops blank ones; a lone \r
        // stays inside "second\rline".
        QCOMPARE(plainParagraphs("  first \n\n\n \t \nsecond\rline\n"),
                 (QStringList{"first", "second\rline"}));
        // The emoji takes UTF-16 units 11999 and 12000, so a cut at 12000 units would keep only
        // its high surrogate; trimPreview drops the whole character and appends \n... after the
        // x's.
        const QString emoji = QString(11999, u'x') + QString::fromUtf8("😀") + "tail";
        const QString cut = ReferenceDocumentPreviewService::trimPreview(emoji);
        QCOMPARE(cut, QString(11999, u'x') + "\n...");
    }

    // Docx is chosen by MIME type or by a .docx name in any letter case, and .doc by
    // application/msword or a .doc name. Other types give none even when the bytes hold readable
    // text.
    void buildPreviewChoosesByTypeAndName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        const QString docxType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
        const QByteArray word = docxWithBody("<w:p><w:r><w:t>Word</w:t></w:r></w:p>");
        const QByteArray legacy("\0\0hello world\0", 14);
        QTest::newRow("docx by type") << "file" << docxType << word << QStringList{"[0]{}Word"};
        QTest::newRow("docx by name") << "Talk.DOCX"
                                      << "application/octet-stream" << word << QStringList{"[0]{}Word"};
        // A .docx name whose bytes are not a ZIP gives none; the legacy scan, which would find
        // "hello world", is not tried.
        QTest::newRow("broken docx is not tried as doc") << "talk.docx"
                                                         << "" << legacy << QStringList{"none"};
        QTest::newRow("doc by name") << "old.Doc"
                                     << "" << legacy << QStringList{"[0]{}hello world"};
        QTest::newRow("doc by type") << "old"
                                     << "application/msword" << legacy << QStringList{"[0]{}hello world"};
        // Two bytes hold no readable run, so a .doc with no text also gives none.
        QTest::newRow("doc without text") << "old.doc"
                                          << "" << QByteArray("\0\x01", 2) << QStringList{"none"};
        QTest::newRow("plain text file") << "notes.txt"
                                         << "text/plain" << legacy << QStringList{"none"};
        QTest::newRow("pdf") << "a.pdf"
                             << "application/pdf" << legacy << QStringList{"none"};
    }
    void buildPreviewChoosesByTypeAndName() {
        QFETCH(QString, name);
        QFETCH(QString, mimeType);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        const auto preview = ReferenceDocumentPreviewService::buildPreview(document(name, mimeType, bytes));
        // Only the first expected.size() lines are compared, so legacy rows pass whatever extra
        // lines the scan adds after "hello world".
        QCOMPARE(describe(preview).mid(0, expected.size()), expected);
    }

    void invalidBase64GivesNone() {
        const ReferenceDocument bad(
            {.id = "d", .name = "a.doc", .mimeType = "application/msword", .data = "!!not base64"});
        QVERIFY(!ReferenceDocumentPreviewService::buildPreview(bad));
    }

    // Rows name files in the test corpus. An empty contains means no preview is expected, except
    // for .doc files, which must always give some paragraphs.
    void realFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("contains"); // empty: no preview
        QTest::newRow("text box") << "docx/mammoth_text-box.docx"
                                  << "Datum plane";
        QTest::newRow("formatting") << "docx/pandoc_inline-formatting.docx"
                                    << "italics";
        QTest::newRow("indented") << "docx/pandoc_indented-paragraphs.docx"
                                  << "List paragraph with more indent";
        QTest::newRow("empty docx") << "docx/mammoth_empty.docx"
                                    << "";
        QTest::newRow("truncated docx") << "docx/poi_truncated62886.docx"
                                        << "";
        QTest::newRow("encrypted docx") << "docx/poi_encrypted_password-is-pass.docx"
                                        << "";
        QTest::newRow("lists doc") << "doc/poi_lists.doc"
                                   << "This document has different lists";
        QTest::newRow("word 6 doc") << "doc/poi_word6.doc"
                                    << "";
    }
    void realFiles() {
        QFETCH(QString, file);
        QFETCH(QString, contains);
        const QByteArray bytes = corpusFile(file);
        // Without the corpus every row is skipped rather than failed.
        if (bytes.isEmpty())
            QSKIP("corpus not available");
        const QString name = file.section(u'/', -1);
        // Only the file name, without its folder, is passed, and the MIME type is empty, so
        // buildPreview has to choose by extension alone.
        const auto preview = ReferenceDocumentPreviewService::buildPreview(document(name, QString(), bytes));
        // With an empty contains, as for the Word 6 file, the check at the end still passes
        // because every string contains the empty string.
        if (file.endsWith(".doc")) {
            QVERIFY(preview && !preview->paragraphs.isEmpty());
        } else if (contains.isEmpty()) {
            QVERIFY(!preview);
            return;
        }
        QVERIFY(preview);
        QString all;
        for (const auto& paragraph : preview->paragraphs)
            all += paragraph.plainText() + "\n";
        // On failure, the first 300 characters of the joined preview are printed.
        QVERIFY2(all.contains(contains), qPrintable(all.left(300)));
    }
};

QTEST_GUILESS_MAIN(TstReferenceDocumentPreviewService)
#include "tst_reference_document_preview_service.moc"
