/*
 * Checks that documentPreviewState sorts PDF data into readable, encrypted or damaged, as the
 * reference-document panel does. onePagePdf writes a minimal PDF in memory and records each
 * object's byte offset as it goes, so the cross-reference table is right and rows differ only in
 * encryption or truncation. initTestCase points PdfRenderClient at the helper program in the build
 * directory before any case runs.
 */
#include "services/pdf/pdf_render_client.h"
#include "widgets/documents/document_preview_probe.h"

#include <QTest>

namespace {

// A one-page PDF with a correct cross-reference table; `encrypt` adds a standard security handler
// whose user password is not empty, so the file cannot be opened without it.
QByteArray onePagePdf(bool encrypt) {
    // Objects are numbered from 1 in list order: catalog 1, page tree 2, page 3, and the
    // encryption dictionary 4, which the trailer names.
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
    };
    if (encrypt)
        objects.append("<< /Filter /Standard /V 1 /R 2 /Length 40 /P -4 /O <" + QByteArray(64, 'a') +
                       "> /U <" + QByteArray(64, 'b') + "> >>");
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Offset is taken before the object is appended, so each table entry points at its "N 0
        // obj" line.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Count is objects + 1 because entry 0 is the fixed free entry.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R";
    if (encrypt)
        pdf += " /Encrypt 4 0 R /ID [<0123456789abcdef0123456789abcdef> <0123456789abcdef0123456789abcdef>]";
    // startxref gives the byte offset of the "xref" keyword recorded above.
    pdf += " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

class TestDocumentPreviewProbe : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        PdfRenderClient::setProgramPath(QStringLiteral(ZARNMAP_BINARY_DIR "/zarnmap-pdf-render"));
    }

    void pdfsAreOpenedAsThePanelWould_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("state");
        QTest::newRow("readable") << onePagePdf(false) << int(DocumentState::readable);
        QTest::newRow("password") << onePagePdf(true) << int(DocumentState::encrypted);
        QTest::newRow("header only") << QByteArray("%PDF-1.4\nnothing here\n%%EOF\n")
                                     << int(DocumentState::damaged);
        // The first 60 bytes keep the header but lose the objects, the table and the trailer.
        QTest::newRow("cut short") << onePagePdf(false).left(60) << int(DocumentState::damaged);
    }

    void pdfsAreOpenedAsThePanelWould() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, state);
        const ReferenceDocument document(
            {.id = "d", .name = "deck.pdf", .mimeType = "application/pdf", .data = bytes.toBase64()});
        QCOMPARE(int(documentPreviewState(document)), state);
    }
};

QTEST_MAIN(TestDocumentPreviewProbe)
#include "tst_document_preview_probe.moc"
