#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// ISO 8601 date-times as the map format stores them.
namespace iso_date {

// Local times: "2024-05-01T09:30:00.000" (no zone); UTC times end in "Z".
QString format(const QDateTime& dateTime);
QByteArray formatUtf8(const QDateTime& dateTime);

// Accepts a date, or a date and time joined by "T" or a space, with optional seconds and fraction,
// and an optional "Z" or numeric offset (which makes the value UTC). Anything else gives nullopt.
std::optional<QDateTime> parse(QStringView text);
std::optional<QDateTime> parseUtf8(const char* text, qsizetype length);

// The current local time, as every date the program creates is.
QDateTime now();

} // namespace iso_date
