#pragma once

#include <QByteArray>
#include <QString>

// Turning the bytes of an XML file into text.
namespace xml_encoding {

// Decodes an XML file leniently: a UTF-16 byte-order mark (or a UTF-16 "<?" start) selects UTF-16; else
// an encoding named by the XML declaration is honoured when it is a known single- or multi-byte
// encoding; else UTF-8. Malformed sequences become U+FFFD, never an error. A UTF-8 byte-order mark is
// kept as U+FEFF for the caller to drop.
QString decodeLenient(const QByteArray& bytes);

// The encoding named by the XML declaration at the start of `bytes`, or an empty string.
QByteArray declaredEncoding(const QByteArray& bytes);

} // namespace xml_encoding
