#include "services/formats/xml_encoding.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>

namespace xml_encoding {

namespace {

QString decodeWith(QStringConverter::Encoding encoding, const QByteArray& bytes) {
    QStringDecoder decoder(encoding);
    return decoder.decode(bytes);
}

bool startsWith(const QByteArray& bytes, const char* prefix, qsizetype length) {
    return bytes.size() >= length && std::equal(prefix, prefix + length, bytes.constData());
}

} // namespace

QByteArray declaredEncoding(const QByteArray& bytes) {
    if (!bytes.startsWith("<?xml"))
        return {};
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0 || end > 1024)
        return {};
    static const QRegularExpression pattern(
        QStringLiteral("\\sencoding\\s*=\\s*[\"']([A-Za-z][A-Za-z0-9._:-]{0,63})[\"']"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(bytes.left(end)));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

QString decodeLenient(const QByteArray& bytes) {
    if (startsWith(bytes, "\xFF\xFE", 2) || startsWith(bytes, "<\0?\0", 4))
        return decodeWith(QStringConverter::Utf16LE, bytes);
    if (startsWith(bytes, "\xFE\xFF", 2) || startsWith(bytes, "\0<\0?", 4))
        return decodeWith(QStringConverter::Utf16BE, bytes);
    if (startsWith(bytes, "\xEF\xBB\xBF", 3))
        return QString::fromUtf8(bytes);

    QByteArray name = declaredEncoding(bytes).toLower();
    // The declaration was read as ASCII, so an encoding that is not ASCII-compatible cannot be right.
    if (name.isEmpty() || name.startsWith("utf-16") || name.startsWith("utf-32") || name.startsWith("ucs") ||
        name == "utf-8" || name == "utf8")
        return QString::fromUtf8(bytes);
    // As web browsers do: files labelled Latin-1 or ASCII are in practice written in windows-1252, whose
    // extra characters (curly quotes, the euro sign) would otherwise become invisible control codes.
    if (name == "iso-8859-1" || name == "iso8859-1" || name == "latin1" || name == "latin-1" ||
        name == "us-ascii" || name == "ascii")
        name = "windows-1252";
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        return QString::fromUtf8(bytes);
    return decoder.decode(bytes);
}

} // namespace xml_encoding
