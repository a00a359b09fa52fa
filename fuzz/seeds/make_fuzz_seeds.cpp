// Writes seed inputs made by the program itself: map files, backup archives and library files, small and
// holding documents and pictures, so the fuzzers start from what users really have.
//   make_fuzz_seeds <output folder>   (one subfolder per fuzz target)
#include "models/zarn_map.h"
#include "services/formats/export_import_service.h"
#include "services/formats/zip_archive.h"
#include "services/store/json_file_stream.h"
#include "services/store/library_writer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

namespace {

// Encodes a 6 by 4 translucent picture in the given format; main skips any format whose bytes come
// back empty.
QByteArray encodedPicture(const char* format) {
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(QColor(40, 120, 200, 180));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Two paragraphs: an indented bold one, and one whose text keeps leading and trailing spaces and
// is followed by a tab, so the preview's indent, whitespace and tab rules have input to work on.
QByteArray smallDocx() {
    return ZipArchive::write(
        {{QStringLiteral("word/document.xml"),
          QByteArray(
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
              "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
              "<w:p><w:pPr><w:ind w:left=\"720\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>INTRO (5 mn)"
              "</w:t></w:r></w:p><w:p><w:r><w:t xml:space=\"preserve\"> point </w:t><w:tab/></w:r></w:p>"
              "</w:body></w:document>")}});
}

// Written by hand: a catalog, a page tree and one page of 200 by 100 points, small enough to
// mutate quickly.
QByteArray smallPdf() {
    return "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>"
           "endobj\n3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 100]>>endobj\ntrailer<</Root 1 0 "
           "R>>\n%%EOF\n";
}

// Three nodes, where the child hangs from the root and the third stands free, joined by two
// arrows. Every id starts with `id`, so the maps "m1" and "m2" share none.
ZarnMap map(const QString& id, bool withAttachments) {
    // A fixed time, so the created and updated times do not change from one run to the next.
    const QDateTime at = QDateTime::fromString(QStringLiteral("2026-03-01T10:00:00Z"), Qt::ISODate);
    ZarnNodeFields root{.id = id + "-r",
                        .text = QStringLiteral("Talk"),
                        .positionX = 1650,
                        .positionY = 1350,
                        .notes = QStringLiteral("notes")};
    ZarnNodeFields child{.id = id + "-a",
                         .text = QStringLiteral("Point é"),
                         .positionX = 1900,
                         .positionY = 1200,
                         .colorIndex = 2,
                         .width = 180,
                         .parentId = root.id};
    // The child carries a PNG encoded as base64, the same form used for the documents below.
    if (withAttachments) {
        child.imageData = encodedPicture("PNG").toBase64();
        child.imageMimeType = QStringLiteral("image/png");
        child.imageName = QStringLiteral("dot.png");
    }
    // No parentId, so this node is joined to the rest only by the arrow e2.
    ZarnNodeFields other{
        .id = id + "-b", .text = QStringLiteral("Free"), .positionX = 1400, .link = "https://x.test"};
    ZarnMapFields fields{.id = id,
                         .title = QStringLiteral("Seed ") + id,
                         .createdAt = at,
                         .updatedAt = at,
                         .tags = {QStringLiteral("talk")},
                         .nodes = {ZarnNode(root), ZarnNode(child), ZarnNode(other)},
                         .edges = {ZarnEdge(id + "-e1", root.id, child.id),
                                   ZarnEdge(id + "-e2", child.id, other.id, true, QStringLiteral("see"))},
                         .rootNodeId = root.id};
    // One docx and one PDF, the same bytes that are also saved as seeds for the preview and render
    // targets.
    if (withAttachments) {
        fields.referenceDocuments = {
            ReferenceDocument({.id = id + "-d1",
                               .name = QStringLiteral("outline.docx"),
                               .mimeType = QStringLiteral(
                                   "application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
                               .data = smallDocx().toBase64(),
                               .addedAt = at}),
            ReferenceDocument({.id = id + "-d2",
                               .name = QStringLiteral("page.pdf"),
                               .mimeType = QStringLiteral("application/pdf"),
                               .data = smallPdf().toBase64(),
                               .addedAt = at})};
    }
    return ZarnMap(fields);
}

// Creates the folder as needed. A failed open or short write is reported on the error stream, but
// the remaining seeds are still written and the exit status stays 0.
void save(const QString& folder, const QString& name, const QByteArray& bytes) {
    QDir().mkpath(folder);
    QFile file(folder + "/" + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
}

// Writes through LibraryWriter, the writer the library file is made with; `unreadable` holds texts
// stored as maps that could not be read. A file that cannot be opened is skipped silently.
void saveLibrary(const QString& folder, const QString& name, const QList<ZarnMap>& maps,
                 const QList<QByteArray>& unreadable) {
    QDir().mkpath(folder);
    QFile file(folder + "/" + name);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // The stream is flushed before `file` closes at the end of the scope.
    JsonFileStream out(file);
    LibraryWriter::write(out, maps, unreadable);
    out.Flush();
}

} // namespace

// A GUI application on the offscreen platform is created before any seed is made, so no display is
// needed.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // Two maps with different ids: one bare, and one with a picture and two documents.
    const ZarnMap plain = map(QStringLiteral("m1"), false);
    const ZarnMap full = map(QStringLiteral("m2"), true);

    // Each folder is named after the fuzz target whose corpus it feeds.
    save(out + "/fuzz_decode_map_file", "plain.zarnmap", ExportImportService::encodeMapFile(plain));
    save(out + "/fuzz_decode_map_file", "attachments.zarnmap", ExportImportService::encodeMapFile(full));
    save(out + "/fuzz_decode_maps_archive", "backup.zip",
         ExportImportService::encodeMapsArchive({plain, full}));
    save(out + "/fuzz_decode_maps_archive", "one.zip", ExportImportService::encodeMapsArchive({full}));
    saveLibrary(out + "/fuzz_read_library", "library.json", {plain, full}, {});
    // This seed holds a map whose nodes field is a number, so the reader's path that keeps
    // unreadable maps as text has an input from the start.
    saveLibrary(out + "/fuzz_read_library", "unreadable.json", {plain}, {R"({"id":"x","nodes":7})"});
    save(out + "/fuzz_read_library", "empty.json", "[]");
    // Formats without a writer in this Qt build give empty bytes and get no seed.
    for (const char* format : {"PNG", "JPEG", "WEBP", "BMP", "GIF"}) {
        const QByteArray bytes = encodedPicture(format);
        if (!bytes.isEmpty())
            save(out + "/fuzz_decode_picture", QString::fromLatin1(format).toLower() + ".pic", bytes);
    }
    save(out + "/fuzz_render_pdf", "small.pdf", smallPdf());
    save(out + "/fuzz_preview_docx", "small.docx", smallDocx());
    // The same archive seeds both docx targets.
    save(out + "/fuzz_parse_docx", "small.docx", smallDocx());
    return 0;
}
