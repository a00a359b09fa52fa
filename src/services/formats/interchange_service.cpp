/*
 * Reads maps written by other editors and writes maps for them, choosing the reader or writer by
 * the file's lower-cased extension. parse checks the type and a size limit, hands the bytes to a
 * format reader through parseAs, and rewraps reader errors with the file name. importFile and
 * importFromPath feed it bytes on a worker thread, the first from an open dialog and the second
 * from a path. Indented plain text goes through the clipboard fragment decoder and an
 * ImportedMapBuilder. encode and exportMap pick the OPML, Markdown or FreeMind writer, and
 * exportMap hands the bytes to a save dialog.
 */
#include "services/formats/interchange_service.h"

#include "l10n/app_localizations.h"
#include "services/file_dialogs.h"
#include "services/formats/docx_outline_import_service.h"
#include "services/formats/export_import_service.h"
#include "services/formats/freemind_format.h"
#include "services/formats/map_fragment.h"
#include "services/formats/markdown_format.h"
#include "services/formats/opml_export.h"
#include "services/formats/opml_import_service.h"
#include "services/formats/outline_format_error.h"
#include "services/formats/xmind_import.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Import has six formats; export has its own three-value enum in the class.
enum class ImportFormat { freeMind, xmind, markdown, plainText, opml, docx };

// Maps the lower-cased suffix to a reader, so "Plan.MD" and "plan.markdown" both read as Markdown;
// an unknown or missing suffix gives nullopt, which parse turns into the unknown-type error.
std::optional<ImportFormat> importFormatFor(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("mm"))
        return ImportFormat::freeMind;
    if (suffix == QLatin1String("xmind"))
        return ImportFormat::xmind;
    if (suffix == QLatin1String("md") || suffix == QLatin1String("markdown"))
        return ImportFormat::markdown;
    if (suffix == QLatin1String("txt"))
        return ImportFormat::plainText;
    if (suffix == QLatin1String("opml"))
        return ImportFormat::opml;
    if (suffix == QLatin1String("docx"))
        return ImportFormat::docx;
    return std::nullopt;
}

// The file name without its extension, the title of a map whose file names none.
QString baseTitle(const QString& fileName) {
    const QFileInfo info(fileName);
    // For "notes.txt" this gives "notes", for "a.b.mm" it gives "a.b" (everything before the last
    // dot), and for "README" it gives the whole name.
    return info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
}

// Indented text reuses the clipboard decoder, so it has the same line rules, node limit and text
// cut; its nodes arrive parents first, which the id lookup below relies on.
ImportedMaps fromPlainText(const QByteArray& bytes, const QString& fallbackTitle) {
    const AppLocalizations& l10n = systemL10n();
    MapFragment fragment;
    try {
        fragment = map_fragment::decodePlainText(QString::fromUtf8(bytes));
    } catch (const MapFragmentError& error) {
        // Fragment errors become the localised import messages: too many nodes becomes too large,
        // and anything else becomes no text.
        throw OutlineFormatError(error.kind() == MapFragmentError::Kind::tooLarge ? l10n.interchangeTooLarge()
                                                                                  : l10n.interchangeNoText());
    }
    if (fragment.isEmpty())
        throw OutlineFormatError(l10n.interchangeNoText());
    ImportedMapBuilder builder;
    // One line at the top is the root; several hang under a root named after the file.
    const qsizetype tops = fragment.tops().size();
    // Stays -1 with a single top, until the first node is added and becomes the root.
    int root = -1;
    if (tops > 1) {
        ZarnNodeFields fields;
        fields.text = fallbackTitle.trimmed().isEmpty() ? l10n.outlineImportedMapTitle() : fallbackTitle;
        root = builder.add(std::move(fields), ImportedMapBuilder::topLevel);
    }
    QHash<QString, int> indexById;
    for (const ZarnNode& node : std::as_const(fragment.nodes)) {
        // An unknown parent id falls back to root. Example: "a\n\tb\nc" has two tops, so a root
        // named after the file is added, a and c hang under it, and b hangs under a.
        const int parent = node.parentId() ? indexById.value(*node.parentId(), root) : root;
        ZarnNodeFields fields;
        fields.text = node.text();
        const int index = builder.add(std::move(fields), parent);
        indexById.insert(node.id(), index);
        if (root < 0)
            root = index;
    }
    builder.colourByDepth({});
    // The title is the root's text with whitespace collapsed, so a single-top file takes its first
    // line as the title; a blank one falls back to the file name.
    QString title = builder.node(root).text.simplified();
    if (title.isEmpty())
        title = fallbackTitle;
    return {builder.build(title, root), {}, 0};
}

ImportedMaps parseAs(ImportFormat format, const QByteArray& bytes, const QString& fileName) {
    // OPML and Word outlines take their own fallback titles from the full file name rather than
    // from baseTitle.
    const QString title = baseTitle(fileName);
    switch (format) {
    case ImportFormat::freeMind:
        return freemind_format::parse(bytes, title);
    case ImportFormat::xmind:
        return xmind_import::parse(bytes, title);
    case ImportFormat::markdown:
        return markdown_format::parse(bytes, title);
    case ImportFormat::plainText:
        return fromPlainText(bytes, title);
    case ImportFormat::opml:
        return {OpmlImportService::parseOpml(bytes, OpmlImportService::fallbackTitleFor(fileName)), {}, 0};
    case ImportFormat::docx:
        return {
            DocxOutlineImportService::parseDocx(bytes, DocxOutlineImportService::fallbackTitleFor(fileName)),
            {},
            0};
    }
    // Reached only for a value outside the enum.
    throw OutlineFormatError(systemL10n().interchangeUnknownType());
}

} // namespace

ImportedMaps InterchangeService::parse(const QByteArray& bytes, const QString& fileName) {
    const AppLocalizations& l10n = systemL10n();
    // Only the last path component appears in error messages.
    const QString name = QFileInfo(fileName).fileName();
    const std::optional<ImportFormat> format = importFormatFor(fileName);
    try {
        if (!format)
            throw OutlineFormatError(l10n.interchangeUnknownType());
        // The size check runs on the bytes as given, so a caller that has already read the file is
        // still held to maxFileSize (256 MiB).
        if (bytes.size() > maxFileSize)
            throw OutlineFormatError(l10n.interchangeTooLarge());
        return parseAs(*format, bytes, fileName);
    } catch (const LocalizedError& error) {
        // Reader errors that carry a localised message are combined with the file name by
        // interchangeFileProblem.
        throw OutlineFormatError(l10n.interchangeFileProblem(name, error.message()));
    } catch (const std::exception&) {
        // Readers below report their own errors; anything else still names the file.
        throw OutlineFormatError(l10n.interchangeFileProblem(name, l10n.interchangeNoText()));
    }
}

QByteArray InterchangeService::encode(const ZarnMap& map, ExportFormat format) {
    switch (format) {
    case ExportFormat::opml:
        return opml_export::encode(map);
    case ExportFormat::markdown:
        return markdown_format::encode(map);
    case ExportFormat::freeMind:
        return freemind_format::encode(map);
    }
    // Only for a value outside the enum; callers then get empty bytes.
    return {};
}

bool InterchangeService::isImportablePath(const QString& path) {
    return importFormatFor(path).has_value();
}

// Narrower than the import mapping: only .md counts as Markdown here, and .markdown gives nullopt.
std::optional<InterchangeService::ExportFormat> InterchangeService::exportFormatFor(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("opml"))
        return ExportFormat::opml;
    if (suffix == QLatin1String("md"))
        return ExportFormat::markdown;
    if (suffix == QLatin1String("mm"))
        return ExportFormat::freeMind;
    return std::nullopt;
}

QString InterchangeService::extensionOf(ExportFormat format) {
    switch (format) {
    case ExportFormat::opml:
        return QStringLiteral("opml");
    case ExportFormat::markdown:
        return QStringLiteral("md");
    case ExportFormat::freeMind:
        return QStringLiteral("mm");
    }
    return {};
}

QFuture<std::optional<ImportedMaps>> InterchangeService::importFile() {
    // The dialog offers five extensions; .opml and .docx are not among them.
    const QStringList extensions{QStringLiteral("mm"), QStringLiteral("xmind"), QStringLiteral("md"),
                                 QStringLiteral("markdown"), QStringLiteral("txt")};
    return m_dialogs.openFile(systemL10n().interchangeImportDialogTitle(), extensions, true)
        .then(QtFuture::Launch::Async,
              [](const std::optional<OpenedFile>& file) -> std::optional<ImportedMaps> {
                  if (!file)
                      return std::nullopt;
                  const QString name = openedFileName(*file);
                  return parse(readOpenedFile(*file), name);
              });
}

QFuture<ImportedMaps> InterchangeService::importFromPath(const QString& path) {
    return QtConcurrent::run([path] {
        const QFileInfo info(path);
        // Checks the size on disk before reading, so an oversized file is refused without being
        // loaded; parse checks the bytes again.
        if (info.size() > maxFileSize)
            throw OutlineFormatError(
                systemL10n().interchangeFileProblem(info.fileName(), systemL10n().interchangeTooLarge()));
        return parse(readWholeFile(path), info.fileName());
    });
}

QFuture<std::optional<QString>> InterchangeService::exportMap(const ZarnMap& map, ExportFormat format) {
    // The map is encoded on the calling thread before the dialog opens; the suggested name is the
    // map's title made file-safe plus the extension, such as "Plan.md".
    const QString extension = extensionOf(format);
    return m_dialogs.saveFile(systemL10n().interchangeExportDialogTitle(), {extension},
                              ExportImportService::safeFileName(map.title()) + u'.' + extension,
                              encode(map, format));
}
