#include "services/formats/zip_writer.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <array>
#include <cstring>
#include <zlib.h>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {

// Room for `more` bytes past the end, growing by half at least so appends stay linear.
void reserveMore(QByteArray& out, qsizetype more) {
    const qsizetype need = out.size() + more;
    if (out.capacity() < need)
        out.reserve(qMax(need, out.capacity() + out.capacity() / 2));
}

} // namespace

bool zip_deflate::deflate(const QByteArray& data, int level, QByteArray& out) {
    z_stream stream{};
    // As libzip deflates: a 32 KB window and the default memory level.
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    const qsizetype used = out.size();
    const qsizetype bound = qsizetype(deflateBound(&stream, uLong(data.size())));
    reserveMore(out, bound);
    out.resize(used + bound);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    stream.avail_out = uInt(bound);
    const int rc = ::deflate(&stream, Z_FINISH);
    out.resize(used + bound - qsizetype(stream.avail_out));
    deflateEnd(&stream);
    return rc == Z_STREAM_END;
}

// Raw deflate of `data` in which base64 runs of at least `kMinRun` characters become stored blocks
// written here directly (zlib's own stored mode copies slowly). Each text segment is compressed from a
// fresh state and ends byte-aligned, so no back-reference spans a stored run.
bool zip_deflate::deflateText(const QByteArray& data, QByteArray& out) {
    constexpr qsizetype kMinRun = 4096;
    constexpr qsizetype kStoredBlock = 65535;
    static const auto base64Table = [] {
        std::array<bool, 256> table{};
        for (int c = 0; c < 256; ++c)
            table[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '+' || c == '/' || c == '=';
        return table;
    }();

    // Segments: [from, to), stored or deflated.
    struct Segment {
        qsizetype from;
        qsizetype to;
        bool stored;
    };
    QList<Segment> segments;
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype n = data.size();
    qsizetype textStart = 0;
    for (qsizetype i = 0; i < n;) {
        if (!base64Table[bytes[i]]) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && base64Table[bytes[end]])
            ++end;
        if (end - i >= kMinRun) {
            if (i > textStart)
                segments.append({textStart, i, false});
            segments.append({i, end, true});
            textStart = end;
        }
        i = end;
    }
    if (textStart < n || segments.isEmpty())
        segments.append({textStart, n, false});

    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    reserveMore(out, n + n / 1000 * 6 + 65536);
    bool ok = true;
    for (qsizetype k = 0; ok && k < segments.size(); ++k) {
        const Segment& segment = segments.at(k);
        const bool last = k == segments.size() - 1;
        if (segment.stored) {
            for (qsizetype at = segment.from; at < segment.to; at += kStoredBlock) {
                const auto length = quint16(qMin(kStoredBlock, segment.to - at));
                const bool final = last && at + length == segment.to;
                const char header[5] = {char(final ? 1 : 0), char(length & 0xff), char(length >> 8),
                                        char(~length & 0xff), char((~length >> 8) & 0xff)};
                reserveMore(out, 5 + length);
                out.append(header, 5);
                out.append(data.constData() + at, length);
            }
            continue;
        }
        deflateReset(&stream);
        stream.next_in = const_cast<Bytef*>(bytes + segment.from);
        stream.avail_in = uInt(segment.to - segment.from);
        const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            const qsizetype used = out.size();
            const qsizetype room = qMax<qsizetype>(65536, qsizetype(stream.avail_in) / 2);
            reserveMore(out, room);
            out.resize(used + room);
            stream.next_out = reinterpret_cast<Bytef*>(out.data() + used);
            stream.avail_out = uInt(room);
            const int rc = deflate(&stream, flush);
            out.resize(used + room - qsizetype(stream.avail_out));
            if (rc == Z_STREAM_END)
                break;
            if (rc != Z_OK && rc != Z_BUF_ERROR) {
                ok = false;
                break;
            }
            if (flush == Z_SYNC_FLUSH && stream.avail_in == 0 && stream.avail_out > 0)
                break;
        }
    }
    deflateEnd(&stream);
    return ok;
}

namespace {

constexpr quint16 kMadeBy = (3 << 8) | 63;          // Unix, format version 6.3, as libzip
constexpr quint32 kFileAttributes = 0100666u << 16; // a regular file, read and write for all
constexpr quint16 kUtf8Name = 1 << 11;
constexpr qsizetype kLocalHeader = 30;
constexpr qsizetype kCentralHeader = 46;
constexpr qsizetype kEndRecord = 22;
// Below the classic format's 32-bit limits, with room for what compression may add.
constexpr qint64 kMaxArchiveBytes = 0xF0000000LL;
constexpr qsizetype kMaxEntries = 0xFFFF - 1;

void put16(char*& at, quint16 value) {
    at[0] = char(value & 0xFF);
    at[1] = char(value >> 8);
    at += 2;
}

void put32(char*& at, quint32 value) {
    put16(at, quint16(value & 0xFFFF));
    put16(at, quint16(value >> 16));
}

// What deflate may add to incompressible data, generously.
qint64 worstCompressed(qint64 size) {
    return size + size / 1000 * 6 + 65536;
}

// A backup is written into one buffer of a hundred megabytes or more, touched once: asking for
// large pages saves most of the page faults, which cost more than the copying itself.
void preferLargePages(QByteArray& buffer) {
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr quintptr large = quintptr(2) << 20;
    if (buffer.capacity() < qsizetype(4 * large))
        return;
    const auto begin = (reinterpret_cast<quintptr>(buffer.data()) + large - 1) & ~(large - 1);
    const auto end = (reinterpret_cast<quintptr>(buffer.data()) + quintptr(buffer.capacity())) & ~(large - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(buffer);
#endif
}

struct Written {
    QByteArray name;
    quint16 flags;
    quint16 method;
    quint32 crc;
    quint32 compressedSize;
    quint32 size;
    quint32 offset;
};

// The common part of the local and central headers, from "version needed" on.
void putRecord(char*& at, const Written& entry, quint16 time, quint16 date) {
    put16(at, entry.method == 8 ? 20 : 10);
    put16(at, entry.flags);
    put16(at, entry.method);
    put16(at, time);
    put16(at, date);
    put32(at, entry.crc);
    put32(at, entry.compressedSize);
    put32(at, entry.size);
    put16(at, quint16(entry.name.size()));
    put16(at, 0); // no extra field
}

} // namespace

bool ZipWriter::fits(const QList<ZipWriteEntry>& entries) {
    if (entries.size() > kMaxEntries)
        return false;
    qint64 total = kEndRecord;
    for (const ZipWriteEntry& entry : entries) {
        if (entry.name.size() * 3 > 0xFFFF)
            return false;
        total += worstCompressed(entry.data.size()) + 2 * (entry.name.size() * 3 + kCentralHeader);
    }
    return total <= kMaxArchiveBytes;
}

namespace {

// One buffer for the whole archive, with room for the worst case of every entry.
QByteArray reservedArchive(const QList<ZipWriteEntry>& entries) {
    qint64 expected = kEndRecord;
    for (const ZipWriteEntry& entry : entries)
        expected +=
            (entry.method == ZipMethod::Store ? entry.data.size() : worstCompressed(entry.data.size())) +
            2 * (entry.name.size() * 3 + kCentralHeader);
    QByteArray out;
    out.reserve(qsizetype(expected));
    preferLargePages(out);
    return out;
}

// DOS time and date of now, local time as libzip writes it.
struct DosStamp {
    quint16 time;
    quint16 date;

    static DosStamp now() {
        const QDateTime now = QDateTime::currentDateTime();
        const QDate day = now.date();
        const QTime clock = now.time();
        return {quint16((clock.hour() << 11) | (clock.minute() << 5) | (clock.second() / 2)),
                quint16(((std::clamp(day.year(), 1980, 2107) - 1980) << 9) | (day.month() << 5) | day.day())};
    }
};

bool appendData(const ZipWriteEntry& entry, QByteArray& out) {
    switch (entry.method) {
    case ZipMethod::Store:
        reserveMore(out, entry.data.size());
        out.append(entry.data);
        return true;
    case ZipMethod::Deflate: // libzip's default level
        return zip_deflate::deflate(entry.data, Z_BEST_COMPRESSION, out);
    case ZipMethod::DeflateFast:
        return zip_deflate::deflate(entry.data, 1, out);
    case ZipMethod::DeflateText:
        return zip_deflate::deflateText(entry.data, out);
    }
    return true;
}

// The entry's local header, name and data; nullopt when its data cannot be compressed.
std::optional<Written> appendLocalEntry(const ZipWriteEntry& entry, DosStamp stamp, QByteArray& out) {
    Written record;
    record.name = entry.name.toUtf8();
    const bool ascii =
        std::all_of(record.name.cbegin(), record.name.cend(), [](char c) { return uchar(c) < 0x80; });
    record.flags = ascii ? 0 : kUtf8Name;
    record.method = entry.method == ZipMethod::Store ? 0 : 8;
    record.crc = entry.crc ? *entry.crc
                           : quint32(crc32_z(0, reinterpret_cast<const Bytef*>(entry.data.constData()),
                                             z_size_t(entry.data.size())));
    record.size = quint32(entry.data.size());
    record.offset = quint32(out.size());

    const qsizetype header = out.size();
    reserveMore(out, kLocalHeader + record.name.size());
    out.resize(header + kLocalHeader); // filled in once the compressed size is known
    out.append(record.name);
    const qsizetype dataStart = out.size();
    if (!appendData(entry, out))
        return std::nullopt;
    record.compressedSize = quint32(out.size() - dataStart);
    char* at = out.data() + header;
    put32(at, 0x04034B50);
    putRecord(at, record, stamp.time, stamp.date);
    return record;
}

void appendCentralEntry(const Written& entry, DosStamp stamp, QByteArray& out) {
    const qsizetype start = out.size();
    reserveMore(out, kCentralHeader + entry.name.size() + kEndRecord);
    out.resize(start + kCentralHeader);
    char* at = out.data() + start;
    put32(at, 0x02014B50);
    put16(at, kMadeBy);
    putRecord(at, entry, stamp.time, stamp.date);
    put16(at, 0); // no comment
    put16(at, 0); // first disk
    put16(at, 0); // binary
    put32(at, kFileAttributes);
    put32(at, entry.offset);
    out.append(entry.name);
}

void appendEndRecord(qsizetype entries, qsizetype directory, QByteArray& out) {
    const qsizetype end = out.size();
    out.resize(end + kEndRecord);
    char* at = out.data() + end;
    put32(at, 0x06054B50);
    put16(at, 0);
    put16(at, 0);
    put16(at, quint16(entries));
    put16(at, quint16(entries));
    put32(at, quint32(end - directory));
    put32(at, quint32(directory));
    put16(at, 0); // no comment
}

} // namespace

std::optional<QByteArray> ZipWriter::write(const QList<ZipWriteEntry>& entries) {
    QByteArray out = reservedArchive(entries);
    const DosStamp stamp = DosStamp::now();

    QList<Written> written;
    written.reserve(entries.size());
    QSet<QString> names;
    for (const ZipWriteEntry& entry : entries) {
        if (names.contains(entry.name))
            return std::nullopt;
        names.insert(entry.name);
        std::optional<Written> record = appendLocalEntry(entry, stamp, out);
        if (!record)
            return std::nullopt;
        written.append(std::move(*record));
    }

    const qsizetype directory = out.size();
    for (const Written& entry : written)
        appendCentralEntry(entry, stamp, out);
    appendEndRecord(written.size(), directory, out);
    return out;
}
