#include "l10n/app_localizations.h"
#include "services/file_dialogs.h"
#include "services/formats/docx_outline_import_service.h"
#include "services/formats/ill_formed_word_xml.h"
#include "services/formats/outline_format_error.h"
#include "services/formats/zip_archive.h"
#include "support/await_future.h"
#include "support/corpus.h"
#include "support/thrown_message.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Para {
    QString text;
    int indent = 0;
};

QByteArray documentXml(const QList<Para>& paragraphs) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                     "<w:body>";
    for (const Para& p : paragraphs) {
        xml += "<w:p>";
        if (p.indent)
            xml +=
                "<w:pPr><w:ind w:left=\"" + QByteArray::number(p.indent) + "\" w:hanging=\"360\"/></w:pPr>";
        // Split into two runs to show that runs are joined without separator.
        const qsizetype half = p.text.size() / 2;
        xml += "<w:r><w:t xml:space=\"preserve\">" + p.text.left(half).toHtmlEscaped().toUtf8() +
               "</w:t></w:r><w:r><w:t>" + p.text.mid(half).toHtmlEscaped().toUtf8() + "</w:t></w:r></w:p>";
    }
    return xml + "</w:body></w:document>";
}

QByteArray docxWith(const QByteArray& documentXml) {
    return ZipArchive::write({{QStringLiteral("[Content_Types].xml"), QByteArray("<Types/>")},
                              {QStringLiteral("word/document.xml"), documentXml}});
}

QByteArray docx(const QList<Para>& paragraphs) {
    return docxWith(documentXml(paragraphs));
}

ZarnMap parse(const QByteArray& bytes) {
    return DocxOutlineImportService::parseDocx(bytes, QStringLiteral("file"));
}

// "text@x,y#color^parent[note]" for every node after the root.
QStringList describe(const ZarnMap& map) {
    QStringList out;
    for (const ZarnNode& node : map.nodes().mid(1)) {
        const auto parent = map.nodeById(node.parentId().value_or(QString()));
        QString line = QStringLiteral("%1@%2,%3#%4^%5")
                           .arg(node.text())
                           .arg(node.positionX())
                           .arg(node.positionY())
                           .arg(node.colorIndex())
                           .arg(!parent                            ? QStringLiteral("?")
                                : parent->id() == map.rootNodeId() ? "root"
                                                                   : parent->text());
        if (node.notes())
            line += "[" + *node.notes() + "]";
        out << line;
    }
    return out;
}

} // namespace

class TstDocxOutlineImportService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { overrideSystemLanguages(std::nullopt); }

    void titleCase_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("capitals") << "COMMENT VIVRE EN PAIX"
                                  << "Comment Vivre en Paix";
        QTest::newRow("lone a") << "la vie a paris"
                                << "La Vie à Paris";
        QTest::newRow("small first word") << "de l’amour et des autres"
                                          << "De L’amour et des Autres";
        QTest::newRow("elided article") << "L’ AMOUR DANS l' ÉGLISE"
                                        << "L’ Amour dans l' Église";
    }
    void titleCase() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(DocxOutlineImportService::cleanTitle(text), expected);
    }

    void nodeTextCleaning_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("reference and bracket") << "Aimer son prochain (Mt 22:39) [voir image]"
                                               << "Aimer son prochain";
        QTest::newRow("durations anywhere") << "INTRODUCTION (5 mn)  suite ( 12 MN )"
                                            << "INTRODUCTION suite";
        QTest::newRow("publication references") << "Texte (w21 3/15 p. 4) et (it-1 p. 2) (g 5) (g5) fin"
                                                << "Texte et (g 5) fin";
        QTest::newRow("marker case ignored") << "Voir (ps 23) (HÉBREUX 1) (amour)"
                                             << "Voir";
        QTest::newRow("plain parentheses stay") << "Un (petit) mot"
                                                << "Un (petit) mot";
        QTest::newRow("group ends at first close") << "a (x (Mt 1) y) b"
                                                   << "a y) b";
        QTest::newRow("empty and open brackets stay") << "a [] b [c"
                                                      << "a [] b [c";
    }
    void nodeTextCleaning() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(DocxOutlineImportService::cleanNodeText(text), expected);
    }

    void levelsFollowIndentation_data() {
        QTest::addColumn<int>("indent");
        QTest::addColumn<int>("level");
        QTest::newRow("none") << 0 << 2;
        QTest::newRow("negative") << -300 << 2;
        QTest::newRow("100") << 100 << 2;
        QTest::newRow("144 rounds half up") << 144 << 3;
        QTest::newRow("576") << 576 << 4;
        QTest::newRow("720 rounds half up") << 720 << 5;
        QTest::newRow("2000 limited") << 2000 << 5;
    }
    void levelsFollowIndentation() {
        QFETCH(int, indent);
        QFETCH(int, level);
        const ZarnMap map = parse(docx({{"Title"}, {"Point", indent}}));
        const ZarnNode point = map.nodes().at(1);
        QCOMPARE(point.positionX(), 1950.0 + 290 * level);
        QCOMPARE(point.positionY(), 472.0 + 105 + 34 * level);
        QCOMPARE(point.colorIndex(), level % 6);
    }

    void buildsSectionsAndPoints_data() {
        QTest::addColumn<QList<Para>>("paragraphs");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("section with points")
            << QList<Para>{{"Title"}, {"INTRODUCTION (5 mn)"}, {"Un point (2 mn) [image]"},
                           {"   "},   {"Détail", 288},         {"DEUXIÈME PARTIE 1 (10 mn)"},
                           {"Autre"}}
            << QStringList{"INTRODUCTION@2240,980#1^root[Suggested duration: (5 mn)]",
                           "Un point@2530,1005#3^INTRODUCTION[Suggested duration: (2 mn)]",
                           "Détail@2820,1144#4^Un point",
                           "DEUXIÈME PARTIE 1@2240,1340#2^root[Suggested duration: (10 mn)]",
                           "Autre@2530,1365#4^DEUXIÈME PARTIE 1"};
        QTest::newRow("points before the first section")
            << QList<Para>{{"Title"}, {"Avant"}, {"Encore", 576}, {"SECTION (1 mn)"}}
            << QStringList{"Avant@2530,645#2^root", "Encore@3110,818#4^root",
                           "SECTION@2240,980#1^root[Suggested duration: (1 mn)]"};
        QTest::newRow("deep point right after a section hangs from the root")
            << QList<Para>{{"Title"}, {"S (3 mn)"}, {"Profond", 576}}
            << QStringList{"S@2240,980#1^root[Suggested duration: (3 mn)]", "Profond@3110,1073#5^root"};
        QTest::newRow("a new section forgets deeper levels")
            << QList<Para>{{"Title"}, {"A (1 mn)"}, {"a1"}, {"B (1 mn)"}, {"b0", 288}, {"b1"}, {"b2", 288}}
            << QStringList{"A@2240,980#1^root[Suggested duration: (1 mn)]",
                           "a1@2530,1005#3^A",
                           "B@2240,1340#2^root[Suggested duration: (1 mn)]",
                           "b0@2820,1399#5^root",
                           "b1@2530,1470#4^B",
                           "b2@2820,1609#5^b1"};
        QTest::newRow("mixed case with a duration is a point")
            << QList<Para>{{"Title"}, {"Une idée (4 mn)"}}
            << QStringList{"Une idée@2530,645#2^root[Suggested duration: (4 mn)]"};
        QTest::newRow("text may end up empty")
            << QList<Para>{{"Title"}, {"[note]"}} << QStringList{"@2530,645#2^root"};
    }
    void buildsSectionsAndPoints() {
        QFETCH(QList<Para>, paragraphs);
        QFETCH(QStringList, expected);
        const ZarnMap map = parse(docx(paragraphs));
        QCOMPARE(describe(map), expected);
        QCOMPARE(map.edges().size(), map.nodes().size() - 1);
        for (qsizetype i = 0; i < map.edges().size(); ++i) {
            QCOMPARE(map.edges()[i].toNodeId(), map.nodes()[i + 1].id());
            QCOMPARE(map.edges()[i].fromNodeId(), map.nodes()[i + 1].parentId().value());
        }
    }

    void rootNotesCollectFramingParagraphs() {
        const ZarnMap map = parse(docx({{"LA VIE A PARIS"},
                                        {"No 12"},
                                        {"Note à l’orateur : parler lentement"},
                                        {"joins the notes"},
                                        {"INTRO (2 mn)"},
                                        {"point"},
                                        {"n° 3 (Il n’est pas"},
                                        {"(Il n’est pas nécessaire de tout lire)"},
                                        {"NOTE A L’ORATEUR"}}));
        const ZarnNode root = map.nodes().first();
        QCOMPARE(map.title(), "La Vie à Paris");
        QCOMPARE(root.text(), "La Vie à Paris");
        QCOMPARE(root.positionX(), 1650.0);
        QCOMPARE(root.positionY(), 1350.0);
        QCOMPARE(root.notes(),
                 "No 12\nNote à l’orateur : parler lentement\njoins the notes\nn° 3 (Il n’est pas\n"
                 "(Il n’est pas nécessaire de tout lire)\nNOTE A L’ORATEUR");
        QCOMPARE(describe(map), (QStringList{"INTRO@2240,980#1^root[Suggested duration: (2 mn)]",
                                             "point@2530,1005#3^INTRO"}));
    }

    void withoutNotesTheRootNotesHoldTheTitle() {
        overrideSystemLanguages(QStringList{"fr"});
        const ZarnMap map = parse(docx({{"  plan  "}, {"X (3 mn)"}}));
        QCOMPARE(map.nodes().first().notes(), "Plan");
        QCOMPARE(map.nodes().at(1).notes(), "Durée indicative: (3 mn)");
        QCOMPARE(map.id().size(), 36);
        QCOMPARE(map.createdAt(), map.updatedAt());
    }

    void readsAnyPrefixAndNestedText() {
        const QByteArray xml = "<x:document xmlns:x='urn:other'><x:body>"
                               "<x:p><x:r><x:t>My</x:t></x:r><x:hyperlink><x:r><x:t> </x:t><x:t>talk</x:t>"
                               "</x:r></x:hyperlink></x:p>"
                               "<x:p><x:pPr><x:ind x:start='900' x:left='abc'/><x:ind x:left='900'/></x:pPr>"
                               "<x:r><x:t>\tpoint\u00A0 one\n</x:t></x:r></x:p>"
                               "</x:body></x:document>";
        const ZarnMap map = parse(docxWith(xml));
        QCOMPARE(map.title(), "My Talk");
        QCOMPARE(describe(map), QStringList{"point one@2530,645#2^root"});
    }

    void failsWithLocalisedErrors_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("french");
        const QString damagedEn = AppLocalizationsEn().docxDamagedArchive();
        const QString damagedFr = AppLocalizationsFr().docxDamagedArchive();
        QTest::newRow("not an archive") << QByteArray("plain text, not a zip") << damagedEn << damagedFr;
        QTest::newRow("empty") << QByteArray() << damagedEn << damagedFr;
        QByteArray corrupt = docx({{"Title"}});
        corrupt[corrupt.indexOf("word/document.xml") + 40] ^= 0x55; // inside the compressed data
        QTest::newRow("checksum") << corrupt << damagedEn << damagedFr;
        QTest::newRow("no document part")
            << ZipArchive::write({{QStringLiteral("word/other.xml"), QByteArray("<a/>")}})
            << "This DOCX file does not contain word/document.xml."
            << "Ce fichier DOCX ne contient pas word/document.xml.";
        QTest::newRow("bad UTF-8") << docxWith("<document><p><t>caf\xC3</t></p></document>")
                                   << AppLocalizationsEn().docxInvalidText()
                                   << AppLocalizationsFr().docxInvalidText();
        QTest::newRow("bad XML") << docxWith("<document><p><t>x</p></document>")
                                 << AppLocalizationsEn().docxInvalidXml()
                                 << AppLocalizationsFr().docxInvalidXml();
        QTest::newRow("no text") << docx({{""}, {" \t "}}) << "No usable text was found in the Word outline."
                                 << "Aucun texte exploitable trouvé dans le plan Word.";
    }
    void failsWithLocalisedErrors() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, english);
        QFETCH(QString, french);
        for (const auto& [language, expected] : {std::pair{"en", english}, std::pair{"fr", french}}) {
            overrideSystemLanguages(QStringList{language});
            QCOMPARE(thrownMessage<OutlineFormatError>([&] { parse(bytes); }), expected);
        }
    }

    void illFormedPartFails_data() { addIllFormedWordParts(); }
    void illFormedPartFails() {
        QFETCH(QByteArray, xml);
        overrideSystemLanguages(QStringList{"en"});
        QCOMPARE(thrownMessage<OutlineFormatError>([&] { parse(docxWith(xml)); }),
                 AppLocalizationsEn().docxInvalidXml());
    }

    void readsLargeDocuments() {
        QList<Para> paragraphs{{"Grand plan"}};
        for (int i = 0; i < 40000; ++i)
            paragraphs.append(
                i % 100 == 0 ? Para{QStringLiteral("PARTIE %1 (5 mn)").arg(i)}
                             : Para{QStringLiteral("Point numéro %1 avec du texte").arg(i), 288 * (i % 4)});
        const ZarnMap map = parse(docx(paragraphs));
        QCOMPARE(map.nodes().size(), 40001);
        QCOMPARE(map.nodes().last().text(), "Point numéro 39999 avec du texte");
        QCOMPARE(map.nodes().last().positionY(), 360.0 * 400 + 472 + 105 * 99 + 34 * 5);
    }

    void nestedParagraphsCannotMultiplyText() {
        // Each paragraph repeats the text of the paragraphs nested in it: 150 KB nested 1,500 deep would
        // otherwise become over 100 million characters.
        QByteArray xml = "<document>";
        const QByteArray chunk = "<p><r><t>" + QByteArray(100, 'x') + "</t></r>";
        for (int i = 0; i < 1500; ++i)
            xml += chunk;
        for (int i = 0; i < 1500; ++i)
            xml += "</p>";
        xml += "</document>";
        QCOMPARE(thrownMessage<OutlineFormatError>([&] { parse(docxWith(xml)); }),
                 AppLocalizationsEn().docxTooMuchText());
    }

    void importAsksForAFile() {
        overrideSystemLanguages(QStringList{"fr"});
        ScriptedFileDialogs dialogs;
        DocxOutlineImportService service(dialogs);
        QTemporaryDir dir;
        QFile onDisk(dir.filePath("disk.docx"));
        QVERIFY(onDisk.open(QIODevice::WriteOnly) && onDisk.write(docx({{"Sur disque"}})) > 0);
        onDisk.close();
        dialogs.replyToOpen(std::nullopt);
        dialogs.replyToOpen(OpenedFile{"Plan.DOCX", "", docx({{""}, {"  "}, {"texte"}})});
        dialogs.replyToOpen(OpenedFile{"", onDisk.fileName(), std::nullopt});
        dialogs.replyToOpen(OpenedFile{"", "", std::nullopt});

        QVERIFY(!await(service.importOfficialOutline()));
        QCOMPARE(await(service.importOfficialOutline())->title(), "Texte");
        QCOMPARE(await(service.importOfficialOutline())->title(), "Sur Disque");
        QCOMPARE(thrownMessage<OutlineFormatError>([&] { await(service.importOfficialOutline()); }),
                 "Impossible de lire le fichier Word sélectionné.");
        QVERIFY(dialogs.allRepliesUsed());
        const auto& call = dialogs.calls().first();
        QCOMPARE(call.title, "Importer un plan Word");
        QCOMPARE(call.extensions, QStringList{"docx"});
        QVERIFY(call.withBytes);
        QCOMPARE(DocxOutlineImportService::fallbackTitleFor("Plan.final.Docx"), "Plan.final");
    }

    void readsRealFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("error"); // empty: imports
        const AppLocalizationsEn en;
        QTest::newRow("headers") << "docx/pandoc_headers.docx"
                                 << "A Test Of Headers"
                                 << "";
        QTest::newRow("indented") << "docx/pandoc_indented-paragraphs.docx"
                                  << ""
                                  << "";
        QTest::newRow("links") << "docx/pandoc_links.docx"
                               << ""
                               << "";
        QTest::newRow("inline formatting") << "docx/pandoc_inline-formatting.docx"
                                           << ""
                                           << "";
        QTest::newRow("text box") << "docx/mammoth_text-box.docx"
                                  << ""
                                  << "";
        QTest::newRow("empty") << "docx/mammoth_empty.docx"
                               << "" << en.docxNoUsableText();
        QTest::newRow("truncated") << "docx/poi_truncated62886.docx"
                                   << "" << en.docxDamagedArchive();
        QTest::newRow("encrypted") << "docx/poi_encrypted_password-is-pass.docx"
                                   << "" << en.docxDamagedArchive();
        QTest::newRow("legacy doc") << "doc/poi_lists.doc"
                                    << "" << en.docxDamagedArchive();
    }
    void readsRealFiles() {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(QString, error);
        const QByteArray bytes = corpusFile(file);
        if (bytes.isEmpty())
            QSKIP("corpus not available");
        try {
            const ZarnMap map = parse(bytes);
            QVERIFY2(error.isEmpty(), qPrintable(map.title()));
            if (!title.isEmpty())
                QCOMPARE(map.title(), title);
            QVERIFY(map.nodes().size() > 1);
        } catch (const OutlineFormatError& e) {
            QCOMPARE(e.message(), error);
        }
    }
};

QTEST_GUILESS_MAIN(TstDocxOutlineImportService)
#include "tst_docx_outline_import_service.moc"
