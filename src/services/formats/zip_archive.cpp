/*
 * Reads ZIP archives held in memory through libzip under limits on entry count, entry size and
 * total bytes read, and writes new archives to memory. fromBytes opens the buffer and builds the
 * entry list from libzip's stat records; read streams one entry in chunks and adds to a running
 * total kept in Impl, so the total limit spans every read from one ZipArchive. write uses
 * ZipWriter when ZipWriter::fits accepts the entries, and otherwise has libzip close the archive
 * into a MemoryTarget whose committed bytes become the result. DeflateText entries are compressed
 * beforehand and passed to libzip as precompressed sources. Failures are thrown as ZipError with
 * localized messages.
 */
#include "services/formats/zip_archive.h"

#include "l10n/app_localizations.h"
#include "services/formats/zip_writer.h"

#include <array>
#include <cstring>
#include <zip.h>
#include <zlib.h>

namespace {

// The size of each zip_fread call in read, and the slack added to its first allocation.
constexpr qint64 kReadChunk = 64 * 1024;

// Rounds up to whole mebibytes: 1 byte gives "1", 1048576 gives "1", 1048577 gives "2".
QString megabytes(qint64 bytes) {
    return QString::number((bytes + (1 << 20) - 1) >> 20);
}

[[noreturn]] void throwNotAnArchive() {
    throw ZipError(systemL10n().zipNotAnArchive());
}

[[noreturn]] void throwWriteFailed() {
    throw ZipError(systemL10n().zipWriteFailed());
}

// zip_discard abandons an archive without writing anything, which is why write releases the
// pointer once zip_close has succeeded.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Password and encryption errors are reported as an encrypted entry, an unknown compression method
// as unsupported, and every other code as damage.
[[noreturn]] void throwEntryError(int zipError, const QString& name) {
    const AppLocalizations& l10n = systemL10n();
    switch (zipError) {
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_ENCRNOTSUPP:
        throw ZipError(l10n.zipEntryEncrypted(name));
    case ZIP_ER_COMPNOTSUPP:
        throw ZipError(l10n.zipEntryUnsupported(name));
    default:
        throw ZipError(l10n.zipEntryDamaged(name));
    }
}

// libzip's read of an in-memory source: the next bytes of `bytes` from `at` on, as many as fit.
zip_int64_t readFromBuffer(const QByteArray& bytes, zip_uint64_t& at, void* data, zip_uint64_t length) {
    // `at` only moves forward by the bytes copied, so it stays within `bytes`; once it reaches the
    // end the result is 0, which libzip reads as end of data.
    const zip_uint64_t n = qMin<zip_uint64_t>(length, zip_uint64_t(bytes.size()) - at);
    std::memcpy(data, bytes.constData() + at, n);
    at += n;
    return zip_int64_t(n);
}

// Fills in libzip's stat record of a source holding `size` bytes; the caller adds what else it knows.
zip_stat_t* statOfSize(void* data, zip_uint64_t size) {
    auto* stat = static_cast<zip_stat_t*>(data);
    zip_stat_init(stat);
    stat->valid = ZIP_STAT_SIZE;
    stat->size = size;
    return stat;
}

// A deflate stream made beforehand, handed to libzip as already compressed so it is copied as is.
struct Precompressed {
    // `size` and `crc` describe the uncompressed text and `deflated` the stream; `offset` is the
    // read position, reset on each open.
    QByteArray deflated;
    zip_uint64_t size = 0;
    zip_uint32_t crc = 0;
    zip_uint64_t offset = 0;
    zip_error_t error;
};

// Ownership passes to the source on creation: ZIP_SOURCE_FREE deletes the state, so
// addDeflatedText deletes it itself only when the source was never created.
zip_int64_t precompressedSource(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* state = static_cast<Precompressed*>(userdata);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        state->offset = 0;
        return 0;
    case ZIP_SOURCE_READ:
        return readFromBuffer(state->deflated, state->offset, data, length);
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        zip_stat_t* stat = statOfSize(data, state->size);
        // The stat gives the uncompressed size, the deflated size, the method and the CRC of the
        // original text, the values that describe this entry.
        stat->valid |= ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
        stat->comp_size = zip_uint64_t(state->deflated.size());
        stat->comp_method = ZIP_CM_DEFLATE;
        stat->crc = state->crc;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&state->error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&state->error);
        delete state;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // SEEK is not listed, so libzip can only read this source from start to end.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&state->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// Where libzip writes a new archive: one growing byte array, reserved up front, so the archive is
// neither assembled from fragments nor copied out at the end.
struct MemoryTarget {
    // `committed` is the last finished archive, served to libzip's reads; `pending` collects a
    // write in progress until it is committed or rolled back.
    QByteArray committed;
    QByteArray pending;
    zip_uint64_t length = 0; // bytes of `pending` written so far
    zip_uint64_t writeAt = 0;
    zip_uint64_t readAt = 0;
    // Only a reservation hint for `pending`; writes grow the buffer past it when needed.
    qsizetype expectedSize = 0;
    zip_error_t error;
};

// libzip writes through BEGIN_WRITE, WRITE and SEEK_WRITE, then COMMIT_WRITE or ROLLBACK_WRITE;
// reads, seeks and stat see only `committed`.
zip_int64_t memoryTargetSource(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* target = static_cast<MemoryTarget*>(userdata);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        target->readAt = 0;
        return 0;
    case ZIP_SOURCE_READ:
        return readFromBuffer(target->committed, target->readAt, data, length);
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT:
        statOfSize(data, zip_uint64_t(target->committed.size()));
        return sizeof(zip_stat_t);
    case ZIP_SOURCE_SEEK: {
        const zip_int64_t at = zip_source_seek_compute_offset(
            target->readAt, zip_uint64_t(target->committed.size()), data, length, &target->error);
        if (at < 0)
            return -1;
        target->readAt = zip_uint64_t(at);
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return zip_int64_t(target->readAt);
    case ZIP_SOURCE_BEGIN_WRITE:
        target->pending = QByteArray();
        target->pending.reserve(target->expectedSize);
        target->length = 0;
        target->writeAt = 0;
        return 0;
    case ZIP_SOURCE_WRITE: {
        // A write after a seek back overwrites bytes already there; the buffer grows only when the
        // write ends past its size, reserving 1.5 times the end (end 1000 past a capacity of 800
        // reserves 1500).
        const zip_uint64_t end = target->writeAt + length;
        if (end > zip_uint64_t(target->pending.size())) {
            if (end > zip_uint64_t(target->pending.capacity()))
                target->pending.reserve(qsizetype(end) * 3 / 2);
            target->pending.resize(qsizetype(end));
        }
        std::memcpy(target->pending.data() + target->writeAt, data, length);
        target->writeAt = end;
        // `length` keeps the furthest byte ever written, so a seek back followed by a shorter
        // write does not shorten the archive.
        target->length = qMax(target->length, end);
        return zip_int64_t(length);
    }
    case ZIP_SOURCE_SEEK_WRITE: {
        const zip_int64_t at =
            zip_source_seek_compute_offset(target->writeAt, target->length, data, length, &target->error);
        if (at < 0)
            return -1;
        target->writeAt = zip_uint64_t(at);
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
        return zip_int64_t(target->writeAt);
    case ZIP_SOURCE_COMMIT_WRITE:
        // Cuts off the room resize left beyond the furthest byte written before the buffer becomes
        // `committed`.
        target->pending.truncate(qsizetype(target->length));
        target->committed = std::move(target->pending);
        target->pending = QByteArray();
        return 0;
    case ZIP_SOURCE_ROLLBACK_WRITE:
        target->pending = QByteArray();
        return 0;
    case ZIP_SOURCE_REMOVE:
        target->committed = QByteArray();
        return 0;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&target->error, data, length);
    case ZIP_SOURCE_FREE:
        // The MemoryTarget lives on write's stack, so this must not delete it.
        return 0; // owned by the writer
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
    default:
        zip_error_set(&target->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// Adds a DeflateText entry through a precompressed source; false when anything fails.
bool addDeflatedText(zip_t* archive, const QByteArray& name, const QByteArray& data) {
    QByteArray deflated;
    if (!zip_deflate::deflateText(data, deflated))
        return false;
    auto* state = new Precompressed;
    state->deflated = std::move(deflated);
    state->size = zip_uint64_t(data.size());
    state->crc =
        zip_uint32_t(crc32_z(0, reinterpret_cast<const Bytef*>(data.constData()), z_size_t(data.size())));
    zip_error_init(&state->error);
    zip_source_t* source = zip_source_function(archive, precompressedSource, state);
    if (!source) {
        zip_error_fini(&state->error);
        delete state;
        return false;
    }
    if (zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        return false;
    }
    return true;
}

} // namespace

// `bytes` is declared before `archive`, so the archive is destroyed first and never outlives the
// buffer it reads; `totalRead` is mutable so the const read can keep the running total.
struct ZipArchive::Impl {
    QByteArray bytes; // libzip reads from this buffer without copying it
    std::unique_ptr<zip_t, ZipCloser> archive;
    QList<ZipEntry> entries;
    ZipLimits limits;
    mutable qint64 totalRead = 0;
};

ZipArchive::ZipArchive(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

ZipArchive ZipArchive::fromBytes(const QByteArray& bytes, const ZipLimits& limits) {
    auto impl = std::make_unique<Impl>();
    // The buffer source is created over impl->bytes, which the archive then keeps alive.
    impl->bytes = bytes;
    impl->limits = limits;
    // libzip takes an empty buffer for a new archive; an empty file is simply not an archive here.
    if (bytes.isEmpty())
        throwNotAnArchive();

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(impl->bytes.constData(), zip_uint64_t(impl->bytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throwNotAnArchive();
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
        // zip_open_from_source does not take the source when it fails, so it is freed here.
        zip_source_free(source);
        throwNotAnArchive();
    }
    impl->archive.reset(archive);

    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0)
        throwNotAnArchive();
    // Checked before any entry is statted, so a huge central directory costs no per-entry work.
    if (count > limits.maxEntries)
        throw ZipError(systemL10n().zipTooManyEntries(QString::number(limits.maxEntries)));
    impl->entries.reserve(qsizetype(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            throwNotAnArchive();
        ZipEntry entry;
        // libzip turns names that are not flagged UTF-8 and are not valid UTF-8 into UTF-8 (CP437).
        entry.name = QString::fromUtf8(stat.name);
        // A size libzip cannot report becomes 0, and values beyond INT64_MAX are clamped so they
        // fit a qint64.
        entry.size = (stat.valid & ZIP_STAT_SIZE) ? qint64(qMin<zip_uint64_t>(stat.size, INT64_MAX)) : 0;
        entry.compressedSize =
            (stat.valid & ZIP_STAT_COMP_SIZE) ? qint64(qMin<zip_uint64_t>(stat.comp_size, INT64_MAX)) : 0;
        entry.isDirectory = entry.name.endsWith(QLatin1Char('/'));
        impl->entries.append(entry);
    }
    return ZipArchive(std::move(impl));
}

const QList<ZipEntry>& ZipArchive::entries() const {
    return d->entries;
}

// A linear search over the names; with duplicate names the first file wins, and directory entries
// never match.
std::optional<qsizetype> ZipArchive::indexOfFile(const QString& name) const {
    for (qsizetype i = 0; i < d->entries.size(); ++i) {
        const ZipEntry& entry = d->entries.at(i);
        if (!entry.isDirectory && entry.name == name)
            return i;
    }
    return std::nullopt;
}

QByteArray ZipArchive::read(qsizetype index) const {
    const ZipEntry& entry = d->entries.at(index);
    const AppLocalizations& l10n = systemL10n();
    const ZipLimits& limits = d->limits;
    auto tooLarge = [&] {
        return ZipError(l10n.zipEntryTooLarge(entry.name, megabytes(limits.maxEntrySize)));
    };
    auto totalTooLarge = [&] { return ZipError(l10n.zipTotalTooLarge(megabytes(limits.maxTotalSize))); };

    // Declared sizes are only a first filter: the loop below counts what really comes out.
    if (entry.size > limits.maxEntrySize)
        throw tooLarge();
    // Counts the bytes of earlier successful reads plus this entry's declared size.
    if (d->totalRead + entry.size > limits.maxTotalSize)
        throw totalTooLarge();

    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(d->archive.get(), zip_uint64_t(index), 0));
    if (!file)
        throwEntryError(zip_error_code_zip(zip_get_error(d->archive.get())), entry.name);

    // Trust the declared size for the first allocation only as far as deflate could expand the data.
    QByteArray data(qsizetype(qMin(entry.size, entry.compressedSize * 1100 + kReadChunk)) + 1,
                    Qt::Uninitialized);
    qint64 length = 0;
    for (;;) {
        // Never ask for more than one byte past a limit, so a bomb is stopped within one chunk.
        const qint64 room = qMin(limits.maxEntrySize - length, limits.maxTotalSize - d->totalRead - length);
        // Example: with a 10 MB limit and 100 bytes of room left, want is 101; if all 101 arrive,
        // length passes the limit and the read throws.
        const qint64 want = qMin(kReadChunk, room + 1);
        if (data.size() < length + want)
            data.resize(qMax(length + want, data.size() * 2));
        const zip_int64_t got = zip_fread(file.get(), data.data() + length, zip_uint64_t(want));
        if (got < 0)
            throwEntryError(zip_error_code_zip(zip_file_get_error(file.get())), entry.name);
        if (got == 0)
            break;
        length += got;
        if (length > limits.maxEntrySize)
            throw tooLarge();
        if (d->totalRead + length > limits.maxTotalSize)
            throw totalTooLarge();
    }
    // libzip checks the CRC when the end is reached; a mismatch in length is damage as well.
    if (length != entry.size)
        throwEntryError(ZIP_ER_INCONS, entry.name);
    // Only a read that succeeded counts toward the total; a thrown read adds nothing.
    d->totalRead += length;
    data.truncate(length);
    return data;
}

std::optional<QByteArray> ZipArchive::readFile(const QString& name) const {
    const std::optional<qsizetype> index = indexOfFile(name);
    if (!index)
        return std::nullopt;
    return read(*index);
}

// The fixed 22-byte end record alone is the archive returned for no entries, four signature bytes
// and eighteen zero bytes.
QByteArray ZipArchive::write(const QList<ZipWriteEntry>& entries) {
    // libzip writes nothing for an archive without entries; the end record alone is a valid archive.
    if (entries.isEmpty())
        return QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');

    if (ZipWriter::fits(entries)) {
        std::optional<QByteArray> bytes = ZipWriter::write(entries);
        if (!bytes)
            throwWriteFailed();
        return std::move(*bytes);
    }

    MemoryTarget memory;
    zip_error_init(&memory.error);
    // Estimated size: 22 bytes for the end record plus, for each entry, its data, six bytes per
    // name character and 128 bytes of headers; one 1000-byte entry named "a.txt" gives 22 + 1000 +
    // 30 + 128 = 1180.
    memory.expectedSize = 22;
    for (const ZipWriteEntry& entry : entries)
        memory.expectedSize += entry.data.size() + 2 * entry.name.size() * 3 + 128;
    // Releases memory.error on every exit, including each throw below; declared after `memory`, it
    // runs before `memory` is destroyed.
    struct ErrorFini {
        zip_error_t* error;
        ~ErrorFini() { zip_error_fini(error); }
    } finiLater{&memory.error};

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_function_create(memoryTargetSource, &memory, &error);
    if (!target) {
        zip_error_fini(&error);
        throwWriteFailed();
    }
    // ZIP_TRUNCATE starts an empty archive; the target's existing bytes are not read as one.
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(target, ZIP_TRUNCATE, &error));
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(target);
        throwWriteFailed();
    }

    for (const ZipWriteEntry& entry : entries) {
        if (entry.method == ZipMethod::DeflateText) {
            if (!addDeflatedText(archive.get(), entry.name.toUtf8(), entry.data))
                throwWriteFailed();
            continue;
        }
        // The entry's bytes stay alive in `entries` until zip_close has copied them out.
        zip_source_t* source =
            zip_source_buffer(archive.get(), entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        if (!source)
            throwWriteFailed();
        const QByteArray name = entry.name.toUtf8();
        const zip_int64_t index = zip_file_add(archive.get(), name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            throwWriteFailed();
        }
        int rc = 0;
        switch (entry.method) {
        case ZipMethod::Store:
            rc = zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_STORE, 0);
            break;
        case ZipMethod::Deflate:
            rc = zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
            break;
        case ZipMethod::DeflateFast:
            // Level 1 trades ratio for speed; level 0 for Deflate leaves libzip its default level.
            rc = zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
            break;
        case ZipMethod::DeflateText: // added above
            break;
        }
        if (rc != 0)
            throwWriteFailed();
    }
    // zip_close runs the compression and drives memoryTargetSource; on failure the unique_ptr
    // discards the archive when the exception unwinds.
    if (zip_close(archive.get()) != 0)
        throwWriteFailed();
    (void)archive.release();
    if (memory.committed.isEmpty())
        throwWriteFailed();
    return std::move(memory.committed);
}

quint32 ZipArchive::crcOf(const QByteArray& data) {
    // The standard CRC-32 from zlib, the same checksum addDeflatedText stores for precompressed
    // entries.
    return quint32(crc32_z(0, reinterpret_cast<const Bytef*>(data.constData()), z_size_t(data.size())));
}

bool ZipArchive::looksLikeZip(const QByteArray& data) {
    // Recognizes data that starts with a local file header or with the end record of an empty
    // archive; no other bytes may come first.
    return data.startsWith(QByteArray("PK\x03\x04", 4)) || data.startsWith(QByteArray("PK\x05\x06", 4));
}
