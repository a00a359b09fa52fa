/*
 * Writes and reads ISO 8601 date-times with hand-written digit handling. formatUtf8 builds the
 * text in a fixed stack buffer, and format widens those same bytes to a QString. parse walks the
 * trimmed string with a single position index, reading fixed-width digit groups through readDigits
 * and checking the separators between them. A value with no zone comes back as local time, and one
 * with "Z" or an offset comes back as UTC.
 */
#include "models/iso_date.h"

#include <QTimeZone>

namespace iso_date {

namespace {

// Writes `value` as exactly `width` digits, filling from the right and padding with zeros; higher
// digits are dropped, so 7 at width 2 gives "07".
void appendDigits(char*& out, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    out += width;
}

// Reads exactly `count` digits at `pos`.
bool readDigits(QStringView s, qsizetype& pos, int count, int& value) {
    if (pos + count > s.size())
        return false;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = s[pos + i];
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    value = v;
    pos += count;
    return true;
}

bool atEnd(QStringView s, qsizetype pos) {
    return pos == s.size();
}

} // namespace

QByteArray formatUtf8(const QDateTime& dt) {
    // Local and UTC values are written as they are; any other spec is converted to UTC first, so
    // the text ends either with no suffix or with "Z".
    const QDateTime value = dt.timeSpec() == Qt::LocalTime || dt.timeSpec() == Qt::UTC ? dt : dt.toUTC();
    const QDate d = value.date();
    const QTime t = value.time();
    char buffer[32];
    char* out = buffer;
    int year = d.year();
    // A negative year gets a leading minus and then its magnitude, so -44 becomes "-0044".
    if (year < 0) {
        *out++ = '-';
        year = -year;
    }
    // Years above 9999 take six digits, so 12345 is written "012345".
    appendDigits(out, year, year > 9999 ? 6 : 4);
    *out++ = '-';
    appendDigits(out, d.month(), 2);
    *out++ = '-';
    appendDigits(out, d.day(), 2);
    *out++ = 'T';
    appendDigits(out, t.hour(), 2);
    *out++ = ':';
    appendDigits(out, t.minute(), 2);
    *out++ = ':';
    appendDigits(out, t.second(), 2);
    *out++ = '.';
    appendDigits(out, t.msec(), 3);
    if (value.timeSpec() == Qt::UTC)
        *out++ = 'Z';
    return QByteArray(buffer, out - buffer);
}

QString format(const QDateTime& dateTime) {
    return QString::fromLatin1(formatUtf8(dateTime));
}

std::optional<QDateTime> parse(QStringView s) {
    s = s.trimmed();
    qsizetype pos = 0;
    int sign = 1;
    // A sign may only come first, so "-000044-03-15" gives the year -44.
    if (pos < s.size() && (s[pos] == u'+' || s[pos] == u'-')) {
        sign = s[pos] == u'-' ? -1 : 1;
        ++pos;
    }
    int year = 0, month = 0, day = 0;
    // Four-digit years, or six with a sign (expanded form).
    if (!readDigits(s, pos, pos == 1 ? 6 : 4, year))
        return std::nullopt;
    year *= sign;
    // Without a hyphen after the year, the date is the basic form "20240501", and no hyphen may
    // then come before the day either.
    bool compact = false;
    if (pos < s.size() && s[pos] == u'-')
        ++pos;
    else
        compact = true;
    if (!readDigits(s, pos, 2, month))
        return std::nullopt;
    if (!compact) {
        if (pos >= s.size() || s[pos] != u'-')
            return std::nullopt;
        ++pos;
    }
    if (!readDigits(s, pos, 2, day))
        return std::nullopt;
    // QDate rejects impossible dates such as February 30, so month and day need no range checks of
    // their own.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    if (atEnd(s, pos))
        return QDateTime(date, QTime(0, 0), Qt::LocalTime);
    if (s[pos] != u'T' && s[pos] != u't' && s[pos] != u' ')
        return std::nullopt;
    ++pos;
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (!readDigits(s, pos, 2, hour))
        return std::nullopt;
    // A colon after the hour selects the extended form, where seconds must also follow a colon;
    // without one, "0930" and "093015" are read as basic times.
    const bool colon = pos < s.size() && s[pos] == u':';
    if (colon)
        ++pos;
    if (!readDigits(s, pos, 2, minute))
        return std::nullopt;
    if (pos < s.size() && (colon ? s[pos] == u':' : s[pos].isDigit())) {
        if (colon)
            ++pos;
        if (!readDigits(s, pos, 2, second))
            return std::nullopt;
        if (pos < s.size() && (s[pos] == u'.' || s[pos] == u',')) {
            ++pos;
            const qsizetype start = pos;
            // Fraction digits are weighted 100, 10 and 1, and later digits are read but ignored,
            // so ".4567" gives 456 ms, truncated rather than rounded.
            int scale = 100;
            while (pos < s.size() && s[pos].isDigit()) {
                if (scale > 0) {
                    msec += (s[pos].unicode() - u'0') * scale;
                    scale /= 10;
                }
                ++pos;
            }
            // A decimal separator with no digit after it is rejected.
            if (pos == start)
                return std::nullopt;
        }
    }
    // The hour is set to -1 so that, when a zone still follows, the code below builds 00:00 on the
    // following date.
    if (hour == 24 && minute == 0 && second == 0 && msec == 0) {
        // "24:00" is the end of the day.
        QDateTime end(date.addDays(1), QTime(0, 0), Qt::LocalTime);
        hour = -1;
        if (atEnd(s, pos))
            return end;
    }
    // An hour of 24 not caught above (24:30), or minutes or seconds above 59, make the time
    // invalid.
    const QTime time(hour < 0 ? 0 : hour, minute, second, msec);
    if (!time.isValid())
        return std::nullopt;
    const QDate effectiveDate = hour < 0 ? date.addDays(1) : date;
    if (atEnd(s, pos))
        return QDateTime(effectiveDate, time, Qt::LocalTime);
    if (s[pos] == u'Z' || s[pos] == u'z') {
        if (!atEnd(s, pos + 1))
            return std::nullopt;
        return QDateTime(effectiveDate, time, Qt::UTC);
    }
    if (s[pos] != u'+' && s[pos] != u'-')
        return std::nullopt;
    const int offsetSign = s[pos] == u'-' ? -1 : 1;
    ++pos;
    int offH = 0, offM = 0;
    if (!readDigits(s, pos, 2, offH))
        return std::nullopt;
    // Offset minutes are optional, with or without a colon, so "+05", "+0530" and "+05:30" are all
    // read.
    if (pos < s.size() && s[pos] == u':')
        ++pos;
    if (pos < s.size() && !readDigits(s, pos, 2, offM))
        return std::nullopt;
    if (!atEnd(s, pos) || offH > 23 || offM > 59)
        return std::nullopt;
    // The wall time is taken as UTC and shifted back by the offset: 10:00+02:00 gives 08:00 UTC,
    // and 10:00-02:00 gives 12:00 UTC.
    QDateTime utc(effectiveDate, time, Qt::UTC);
    return utc.addSecs(-offsetSign * (offH * 3600 + offM * 60));
}

// The bytes are decoded from UTF-8 first, so the same rules apply as for parse.
std::optional<QDateTime> parseUtf8(const char* text, qsizetype length) {
    return parse(QString::fromUtf8(text, length));
}

QDateTime now() {
    return QDateTime::currentDateTime();
}

} // namespace iso_date
