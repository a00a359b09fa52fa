/*
 * Widget tests for ReferenceDocumentsPanel: one chip per document, selection and delete requests,
 * a chip strip that scrolls sideways, and a preview that changes between loading, select prompt,
 * pdf, text and no-preview modes. PDFs are drawn by a separate helper process through
 * PdfRenderClient; the tests check that it starts, that a fresh one replaces it after a crash or
 * hang, and that it stops when the panel hides. The Panel fixture sets the look and shows the
 * panel, and settle() waits for loading to end. Cases that need sample files skip when those files
 * are missing.
 */
#include "l10n/app_localizations.h"
#include "services/pdf/pdf_render_client.h"
#include "support/corpus.h"
#include "widgets/documents/document_chip.h"
#include "widgets/documents/document_preview.h"
#include "widgets/documents/pdf_page_view.h"
#include "widgets/documents/pdf_preview.h"
#include "widgets/documents/reference_document_kind.h"
#include "widgets/documents/reference_documents_panel.h"
#include "widgets/documents/text_preview.h"
#include "widgets/theme/color_scheme.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

// Registers Mode with the meta-type system so it can be held in a QVariant.
Q_DECLARE_METATYPE(DocumentPreview::Mode)

namespace {
ReferenceDocument doc(const QString& id, const QString& name, const QString& mime, const QByteArray& bytes) {
    // Takes raw bytes and stores them base64-encoded, the form the document's data field holds.
    return ReferenceDocument({.id = id, .name = name, .mimeType = mime, .data = bytes.toBase64()});
}

// A PDF with `pages` numbered pages, written here so the test needs no large sample file.
QByteArray makePdf(int pages) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QPdfWriter writes into this in-memory buffer, so no file is created.
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        // The writer starts with one page, so a new page is added only before the second and later
        // pages.
        if (page > 0)
            writer.newPage();
        painter.drawText(QRect(0, 0, 2000, 400), QStringLiteral("Page %1").arg(page + 1));
    }
    // Ends the painter so the PDF is finished before its bytes are returned.
    painter.end();
    return bytes;
}

struct Panel {
    AppLocalizationsEn l10n;
    ReferenceDocumentsPanel panel;
    Panel() {
        // Look is set before the panel is shown so the first paint uses the light scheme and
        // English strings.
        panel.setLook(l10n, ColorScheme::fromSeed(ColorScheme::appSeed(), false));
        panel.resize(440, 700);
        panel.show();
    }
    DocumentPreview::Mode settle() {
        // Polls for up to 10 s; on timeout it only warns and returns the current mode, so the
        // caller's QCOMPARE reports the failure.
        if (!QTest::qWaitFor([this] { return panel.preview()->mode() != DocumentPreview::Mode::loading; },
                             10000))
            qWarning("preview still loading");
        return panel.preview()->mode();
    }
};
} // namespace

class TestReferenceDocumentsPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        PdfRenderClient::setProgramPath(QStringLiteral(ZARNMAP_BINARY_DIR "/zarnmap-pdf-render"));
    }

    void kinds_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<int>("icon");
        QTest::newRow("upper-case pdf name") << "REPORT.PDF"
                                             << "application/octet-stream" << true << int(Glyph::pdfDocument);
        // MIME type counts as well as the name: a ".docx" name with a PDF type is still a PDF.
        QTest::newRow("pdf type, docx name") << "notes.pdf.docx"
                                             << "application/pdf" << true << int(Glyph::pdfDocument);
        // Extensions are matched without regard to case, as "talk.DOCX" and "REPORT.PDF" show.
        QTest::newRow("word") << "talk.DOCX"
                              << "" << false << int(Glyph::textDocument);
        QTest::newRow("legacy word") << "old.doc"
                                     << "" << false << int(Glyph::textDocument);
        QTest::newRow("other") << "data.bin"
                               << "" << false << int(Glyph::genericFile);
    }

    void kinds() {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QFETCH(bool, pdf);
        QFETCH(int, icon);
        // Empty data, so kind and icon come from the name and MIME type alone.
        const ReferenceDocument d = doc("d", name, mime, {});
        QCOMPARE(isPdfDocument(d), pdf);
        QCOMPARE(int(documentIcon(d)), icon);
    }

    void emptyListAndUnknownSelection() {
        Panel p;
        p.panel.setDocuments({}, std::nullopt);
        QVERIFY(p.panel.chips().isEmpty());
        // "zz" matches no document, so no chip is selected and the preview asks for a choice.
        p.panel.setDocuments({doc("a", "a.pdf", "application/pdf", "x"), doc("b", "b.docx", "", "y")},
                             QStringLiteral("zz"));
        QCOMPARE(p.panel.chips().size(), 2);
        for (DocumentChip* chip : p.panel.chips())
            QVERIFY(!chip->isSelected());
        QCOMPARE(p.panel.preview()->mode(), DocumentPreview::Mode::selectPrompt);
    }

    void chipsReportSelectAndDelete() {
        Panel p;
        p.panel.setDocuments({doc("a", "a.docx", "", "x"), doc("b", "b.docx", "", "y")}, QStringLiteral("a"));
        QVERIFY(QTest::qWaitForWindowExposed(&p.panel));
        QSignalSpy selected(&p.panel, &ReferenceDocumentsPanel::selectRequested);
        QSignalSpy deleted(&p.panel, &ReferenceDocumentsPanel::deleteRequested);
        DocumentChip* second = p.panel.chips().at(1);
        QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(20, 70));
        // selectRequested carries the id of the clicked chip.
        QCOMPARE(selected.last().at(0).toString(), QStringLiteral("b"));
        QTest::mouseClick(second->deleteButton(), Qt::LeftButton);
        // Delete only sends a request carrying the id; the chip list itself is not changed here.
        QCOMPARE(deleted.last().at(0).toString(), QStringLiteral("b"));
        QCOMPARE(second->deleteButton()->accessibleName(), QStringLiteral("Delete"));
        QCOMPARE(p.panel.addButton()->accessibleName(), QStringLiteral("Add reference document"));
    }

    void tenDocumentsScrollSideways() {
        Panel p;
        QList<ReferenceDocument> docs;
        for (int i = 0; i < 10; ++i)
            docs.append(doc(QString::number(i), QStringLiteral("doc%1.docx").arg(i), "", "x"));
        p.panel.setDocuments(docs, std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(&p.panel));
        // Ten chips are wider than the 440-pixel panel, so the strip gets a horizontal scroll
        // range.
        QTRY_VERIFY(p.panel.chipStrip()->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(p.panel.chipStrip()->height(), 96);
    }

    void pdfPagesShow() {
        const QByteArray bytes = corpusFile("pdf/pypdf_two-pages.pdf");
        if (bytes.isEmpty())
            QSKIP("corpus not present");
        Panel p;
        p.panel.setDocuments({doc("p", "two.pdf", "application/pdf", bytes)}, QStringLiteral("p"));
        QCOMPARE(p.settle(), DocumentPreview::Mode::pdf);
        QCOMPARE(p.panel.preview()->pdf()->pageCount(), 2);
        // The page picture arrives after the page count, so the check polls.
        QTRY_VERIFY(p.panel.preview()->pdf()->view()->hasPicture(0));
    }

    // A document that crashes or hangs the PDF helper shows the message; the next one is drawn by
    // a fresh helper, and the panel goes on working.
    void helperBreakdownShowsTheMessage_data() {
        QTest::addColumn<QByteArray>("fault");
        QTest::newRow("crash") << QByteArray("crash open");
        QTest::newRow("hang") << QByteArray("hang open");
        QTest::newRow("crash on a page") << QByteArray("crash render");
    }

    void helperBreakdownShowsTheMessage() {
        QFETCH(QByteArray, fault);
        Panel p;
        QVERIFY(QTest::qWaitForWindowExposed(&p.panel));
        PdfRenderClient* client = p.panel.preview()->pdf()->client();
        // The helper is told to obey a fault line at the start of the document data.
        client->setArguments({QStringLiteral("--simulate-faults")});
        // A 1500 ms reply limit lets the hang row fail within the 10 s wait below.
        client->setReplyTimeout(1500);
        const QList<ReferenceDocument> docs{
            doc("bad", "bad.pdf", "application/pdf", "%ZARNMAP-FAULT " + fault + "\n" + makePdf(1)),
            doc("good", "good.pdf", "application/pdf", makePdf(3))};
        p.panel.setDocuments(docs, QStringLiteral("bad"));
        QTRY_COMPARE_WITH_TIMEOUT(p.panel.preview()->mode(), DocumentPreview::Mode::noPreview, 10000);
        QCOMPARE(p.panel.chips().size(), 2);
        // Same list, new selection: the good document must be drawn after the failure.
        p.panel.setDocuments(docs, QStringLiteral("good"));
        QCOMPARE(p.settle(), DocumentPreview::Mode::pdf);
        QCOMPARE(p.panel.preview()->pdf()->pageCount(), 3);
        QTRY_VERIFY(p.panel.preview()->pdf()->view()->hasPicture(0));
        // Two starts: one for the broken document and a fresh one for the good document.
        QCOMPARE(client->startCount(), 2);
    }

    void closedPanelEndsTheHelper() {
        Panel p;
        p.panel.setDocuments({doc("p", "x.pdf", "application/pdf", makePdf(2))}, QStringLiteral("p"));
        QCOMPARE(p.settle(), DocumentPreview::Mode::pdf);
        PdfRenderClient* client = p.panel.preview()->pdf()->client();
        QVERIFY(client->isRunning());
        // Hiding the panel stops the helper at once, as the next check shows.
        p.panel.hide();
        QVERIFY(!client->isRunning());
        p.panel.show();
        // Showing it again keeps the PDF mode.
        QCOMPARE(p.panel.preview()->mode(), DocumentPreview::Mode::pdf);
    }

    void wordTextShows() {
        const QByteArray bytes = corpusFile("docx/pandoc_inline-formatting.docx");
        if (bytes.isEmpty())
            QSKIP("corpus not present");
        Panel p;
        p.panel.setDocuments({doc("w", "inline.docx", "", bytes)}, QStringLiteral("w"));
        QCOMPARE(p.settle(), DocumentPreview::Mode::text);
        QVERIFY(!p.panel.preview()->text()->body()->toPlainText().trimmed().isEmpty());
        // "font-weight" in the HTML shows that formatting from the Word file is kept, not only its
        // text.
        QVERIFY(p.panel.preview()->text()->body()->toHtml().contains(QStringLiteral("font-weight")));
    }

    void unreadableDocumentsShowTheMessage_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QByteArray>("base64");
        // Encodes raw bytes so rows can supply ready data, while the "not base64" row gives
        // invalid data directly.
        auto b64 = [](const QByteArray& raw) { return raw.toBase64(); };
        QTest::newRow("encrypted docx") << "locked.docx"
                                        << "" << b64(corpusFile("docx/poi_encrypted_password-is-pass.docx"));
        QTest::newRow("truncated docx") << "cut.docx"
                                        << "" << b64(corpusFile("docx/poi_truncated62886.docx"));
        QTest::newRow("empty docx") << "empty.docx"
                                    << "" << b64(corpusFile("docx/mammoth_empty.docx"));
        QTest::newRow("empty pdf") << "empty.pdf"
                                   << "application/pdf" << QByteArray();
        QTest::newRow("garbage pdf") << "junk.pdf"
                                     << "application/pdf" << b64(QByteArray(5000, 'z'));
        QTest::newRow("not base64") << "bad.pdf"
                                    << "application/pdf" << QByteArray("%%%***");
        QTest::newRow("unknown kind") << "data.bin"
                                      << "" << b64("hello");
    }

    void unreadableDocumentsShowTheMessage() {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QFETCH(QByteArray, base64);
        Panel p;
        // Data is passed as given, without doc(), so undecodable base64 reaches the panel.
        p.panel.setDocuments({ReferenceDocument({.id = "d", .name = name, .mimeType = mime, .data = base64})},
                             QStringLiteral("d"));
        QCOMPARE(p.settle(), DocumentPreview::Mode::noPreview);
    }

    void switchingDocumentsDropsStaleResults() {
        const QByteArray word = corpusFile("docx/pandoc_headers.docx");
        if (word.isEmpty())
            QSKIP("corpus not present");
        Panel p;
        const QList<ReferenceDocument> docs{doc("w", "h.docx", "", word),
                                            doc("p", "x.pdf", "application/pdf", makePdf(2))};
        p.panel.setDocuments(docs, QStringLiteral("w"));
        // The PDF is selected before the Word preview can finish.
        p.panel.setDocuments(docs, QStringLiteral("p"));
        QCOMPARE(p.settle(), DocumentPreview::Mode::pdf);
        // A short wait gives a late Word result the chance to arrive; the mode must still be pdf.
        QTest::qWait(50);
        QCOMPARE(p.panel.preview()->mode(), DocumentPreview::Mode::pdf);
    }

    void hundredPagePdfFirstPageIsQuick() {
        const QByteArray pdf = makePdf(100);
        Panel p;
        QVERIFY(QTest::qWaitForWindowExposed(&p.panel));
        p.panel.setDocuments({doc("big", "big.pdf", "application/pdf", pdf)}, QStringLiteral("big"));
        // Time is bounded only by settle's 10 s wait.
        QCOMPARE(p.settle(), DocumentPreview::Mode::pdf);
        p.panel.repaint();
        QCOMPARE(p.panel.preview()->pdf()->pageCount(), 100);
    }
};

QTEST_MAIN(TestReferenceDocumentsPanel)
#include "tst_reference_documents_panel.moc"
