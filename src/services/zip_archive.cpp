/*
 * Opens a ZIP archive held in memory with libzip, lists its entries, reads single entries under
 * size limits, and builds new archives into a byte array. fromBytes copies the bytes into Impl,
 * opens them read-only and records each entry's name, sizes and directory flag in libzip's index
 * order. read and readFile then decompress one entry in chunks, counting the real output against a
 * per-entry limit and against a running total shared by every read on the same archive. write does
 * not touch any opened archive. Every failure is thrown as a ZipError with localized text.
 */
#include "services/zip_archive.h"

#include "l10n/app_localizations.h"

#include <cstring>
#include <zip.h>

namespace {

// Largest single zip_fread request (64 KiB), and also the slack added to the first buffer guess in
// read.
constexpr qint64 kReadChunk = 64 * 1024;

// Rounds up to whole MiB for messages: 1 byte gives 1, 1048576 gives 1, 1048577 gives 2.
QString megabytes(qint64 bytes) {
    return QString::number((bytes + (1 << 20) - 1) >> 20);
}

[[noreturn]] void throwNotAnArchive() {
    throw ZipError(systemL10n().zipNotAnArchive());
}

[[noreturn]] void throwWriteFailed() {
    throw ZipError(systemL10n().zipWriteFailed());
}

// Deleters for unique_ptr. ZipCloser uses zip_discard, so an archive that is only read, or that is
// dropped part way through a write, is freed without writing anything.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct SourceFreer {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

// Sorts libzip error codes into three messages: password or encryption problems, an unsupported
// compression method, and everything else as damage, which includes the ZIP_ER_INCONS that read
// throws on a length mismatch.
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

} // namespace

// bytes is declared before archive, so the archive is destroyed first and never outlives the
// buffer it reads. totalRead is mutable because the const read still has to add to it.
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

// The bytes are copied into Impl before the source is created, so the buffer libzip reads stays
// valid for the archive's whole life, whatever the caller later does with its own array.
ZipArchive ZipArchive::fromBytes(const QByteArray& bytes, const ZipLimits& limits) {
    auto impl = std::make_unique<Impl>();
    impl->bytes = bytes;
    impl->limits = limits;
    // libzip takes an empty buffer for a new archive; an empty file is simply not an archive here.
    if (bytes.isEmpty())
        throwNotAnArchive();

    // Every path out of this block pairs zip_error_init with zip_error_fini before throwing or
    // going on.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(impl->bytes.constData(), zip_uint64_t(impl->bytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throwNotAnArchive();
    }
    // If opening fails the source still belongs to this code and is freed here; if it succeeds the
    // archive owns the source, and only the archive is freed later.
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        throwNotAnArchive();
    }
    impl->archive.reset(archive);

    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0)
        throwNotAnArchive();
    // The count is checked against the limit before reserving, so a forged count cannot cause a
    // huge allocation.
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
        // Sizes are clamped to INT64_MAX so the cast to qint64 cannot turn negative; a size libzip
        // does not report counts as 0.
        entry.size = (stat.valid & ZIP_STAT_SIZE) ? qint64(qMin<zip_uint64_t>(stat.size, INT64_MAX)) : 0;
        entry.compressedSize =
            (stat.valid & ZIP_STAT_COMP_SIZE) ? qint64(qMin<zip_uint64_t>(stat.comp_size, INT64_MAX)) : 0;
        // An entry counts as a directory only by a trailing slash in its name.
        entry.isDirectory = entry.name.endsWith(QLatin1Char('/'));
        impl->entries.append(entry);
    }
    return ZipArchive(std::move(impl));
}

const QList<ZipEntry>& ZipArchive::entries() const {
    return d->entries;
}

// Directories are skipped; with duplicate names the first file in archive order wins.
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
    // Checked against what earlier successful reads on this archive have already produced.
    if (d->totalRead + entry.size > limits.maxTotalSize)
        throw totalTooLarge();

    // The position in entries is the libzip index, since fromBytes appended the entries in index
    // order.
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
        const qint64 want = qMin(kReadChunk, room + 1);
        if (data.size() < length + want)
            data.resize(qMax(length + want, data.size() * 2));
        const zip_int64_t got = zip_fread(file.get(), data.data() + length, zip_uint64_t(want));
        if (got < 0)
            throwEntryError(zip_error_code_zip(zip_file_get_error(file.get())), entry.name);
        // zip_fread returns 0 only at the end of the entry's data.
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
    // The total advances only after a full, consistent read; a read that throws charges nothing.
    d->totalRead += length;
    // Drops the unused tail of the buffer, which can be larger than the data read.
    data.truncate(length);
    return data;
}

// nullopt only when no non-directory entry has this name; reading errors still throw.
std::optional<QByteArray> ZipArchive::readFile(const QString& name) const {
    const std::optional<qsizetype> index = indexOfFile(name);
    if (!index)
        return std::nullopt;
    return read(*index);
}

// Builds a whole archive in memory and returns its bytes; throws ZipError on any libzip failure.
QByteArray ZipArchive::write(const QList<ZipWriteEntry>& entries) {
    // libzip writes nothing for an archive without entries; the end record alone is a valid archive.
    if (entries.isEmpty())
        return QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');

    zip_error_t error;
    zip_error_init(&error);
    // An empty buffer source that the archive writes its output into.
    std::unique_ptr<zip_source_t, SourceFreer> target(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!target) {
        zip_error_fini(&error);
        throwWriteFailed();
    }
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(target.get(), ZIP_TRUNCATE, &error));
    zip_error_fini(&error);
    if (!archive)
        throwWriteFailed();
    // The archive now owns one reference to the target; keep ours to read the result after closing.
    zip_source_keep(target.get());

    for (const ZipWriteEntry& entry : entries) {
        // The entry's bytes stay alive in `entries` until zip_close has copied them out.
        zip_source_t* source =
            zip_source_buffer(archive.get(), entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        // zip_source_buffer with freep 0 reads entry.data in place without taking ownership of it.
        if (!source)
            throwWriteFailed();
        const QByteArray name = entry.name.toUtf8();
        const zip_int64_t index = zip_file_add(archive.get(), name.constData(), source, ZIP_FL_ENC_UTF_8);
        // A source that zip_file_add refused still belongs to this code, so it is freed here
        // before throwing.
        if (index < 0) {
            zip_source_free(source);
            throwWriteFailed();
        }
        // The last argument of zip_set_file_compression is the level: 0 asks for the default, 1
        // for the fastest deflate.
        int rc = 0;
        switch (entry.method) {
        case ZipMethod::Store:
            rc = zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_STORE, 0);
            break;
        case ZipMethod::Deflate:
            rc = zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
            break;
        case ZipMethod::DeflateFast:
            rc = zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
            break;
        }
        if (rc != 0)
            throwWriteFailed();
    }
    // If zip_close fails, the unique_ptr still holds the archive and discards it. On success
    // zip_close has already freed the handle, so it is released rather than discarded a second
    // time.
    if (zip_close(archive.get()) != 0)
        throwWriteFailed();
    (void)archive.release();

    // Reads the finished archive back: open, seek to the end to learn the size, seek back, then
    // read it all in one call.
    zip_source_t* src = target.get();
    if (zip_source_open(src) != 0)
        throwWriteFailed();
    QByteArray out;
    zip_source_seek(src, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(src);
    zip_source_seek(src, 0, SEEK_SET);
    if (size > 0) {
        out.resize(qsizetype(size));
        if (zip_source_read(src, out.data(), zip_uint64_t(size)) != size) {
            zip_source_close(src);
            throwWriteFailed();
        }
    }
    zip_source_close(src);
    // An empty result counts as a failed write, since entries was not empty.
    if (out.isEmpty())
        throwWriteFailed();
    return out;
}

// Only the first four bytes are checked: the local file header signature, or the end record alone
// that write returns for an archive with no entries.
bool ZipArchive::looksLikeZip(const QByteArray& data) {
    return data.startsWith(QByteArray("PK\x03\x04", 4)) || data.startsWith(QByteArray("PK\x05\x06", 4));
}
