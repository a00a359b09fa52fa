#pragma once

#include "services/formats/imported_map_builder.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <optional>

class FileDialogs;

// Maps from and to other mind-map editors: FreeMind/Freeplane, XMind, Markdown and indented plain text
// in; OPML, Markdown and FreeMind out. Every failure names the file and the problem. Holds no state
// besides the dialogs it asks.
class InterchangeService {
public:
    enum class ExportFormat { opml, markdown, freeMind };

    // `dialogs` must outlive the service.
    explicit InterchangeService(FileDialogs& dialogs) : m_dialogs(dialogs) {}

    // Asks for a file of another editor and reads it off the calling thread; nullopt when cancelled.
    QFuture<std::optional<ImportedMaps>> importFile();
    // Reads the file at `path` off the calling thread; OPML and Word outlines are read as their own
    // imports read them.
    QFuture<ImportedMaps> importFromPath(const QString& path);
    // Asks where to save the map in that format and writes it; nullopt when cancelled.
    QFuture<std::optional<QString>> exportMap(const ZarnMap& map, ExportFormat format);

    // By the file name's extension; throws LocalizedError "name: problem".
    static ImportedMaps parse(const QByteArray& bytes, const QString& fileName);
    static QByteArray encode(const ZarnMap& map, ExportFormat format);

    // Files `importFromPath` reads: .mm, .xmind, .md, .markdown, .txt, .opml, .docx (any case).
    static bool isImportablePath(const QString& path);
    static std::optional<ExportFormat> exportFormatFor(const QString& path);
    static QString extensionOf(ExportFormat format);
    static constexpr qint64 maxFileSize = qint64(256) << 20;

private:
    FileDialogs& m_dialogs;
};
