#pragma once

#include "models/zarn_map.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <functional>
#include <optional>

class FileDialogs;

// Builds a new map from an OPML outline: a root carrying the document title and one node per outline
// item, laid out as an indented column. Holds no state besides the dialogs it asks.
class OpmlImportService {
public:
    // `dialogs` must outlive the service.
    explicit OpmlImportService(FileDialogs& dialogs) : m_dialogs(dialogs) {}

    // Asks for an OPML file and builds its map off the calling thread; nullopt when the user cancelled.
    // Failures finish the future with OutlineFormatError.
    QFuture<std::optional<ZarnMap>> importOpmlOutline();

    // The height of a node's box, used to stack the imported nodes.
    using NodeHeight = std::function<double(const ZarnNode&)>;

    // The map built from the bytes of an OPML file; throws OutlineFormatError with a localised message.
    // Malformed text is not an error: bad sequences become replacement characters. Nodes are stacked by
    // the heights NodeLayout gives them (needs a QGuiApplication for text measurement).
    static ZarnMap parseOpml(const QByteArray& bytes, const QString& fallbackTitle);
    static ZarnMap parseOpml(const QByteArray& bytes, const QString& fallbackTitle, const NodeHeight& height);

    // Removes the first byte-order mark and the control characters XML does not allow (tab, line feed
    // and carriage return stay).
    static QString sanitizeXml(QString text);
    // Line breaks normalised to line feeds, each line trimmed with inner runs of spaces and tabs reduced to
    // one space, the whole trimmed.
    static QString cleanText(const QString& text);
    // The file name without a final ".opml" (any case).
    static QString fallbackTitleFor(const QString& fileName);

private:
    FileDialogs& m_dialogs;
};
