#pragma once

#include "models/zarn_map.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <optional>

class FileDialogs;

// Builds a new map from a talk outline written in Word (.docx): the first paragraph is the title, headings
// in capitals with a duration such as "(5 mn)" are sections, other paragraphs are points placed by their
// indentation, and framing paragraphs (outline number, speaker notes) become the root's notes. Holds no
// state besides the dialogs it asks.
class DocxOutlineImportService {
public:
    // `dialogs` must outlive the service.
    explicit DocxOutlineImportService(FileDialogs& dialogs) : m_dialogs(dialogs) {}

    // Asks for a .docx file and builds its map off the calling thread; nullopt when the user cancelled.
    // Failures finish the future with OutlineFormatError.
    QFuture<std::optional<ZarnMap>> importOfficialOutline();

    // Throws OutlineFormatError with a localised message when the bytes are not a readable .docx or hold
    // no text.
    static ZarnMap parseDocx(const QByteArray& bytes, const QString& fallbackTitle);

    // Title case for French titles: small words stay lower case, a lone "a" becomes "à".
    static QString cleanTitle(const QString& text);
    // A node's text without durations, bracket groups and parenthesised references.
    static QString cleanNodeText(const QString& text);
    // The file name without a final ".docx" (any case).
    static QString fallbackTitleFor(const QString& fileName);

private:
    FileDialogs& m_dialogs;
};
