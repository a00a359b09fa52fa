#pragma once

#include "services/localized_error.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// A ZIP archive that cannot be read or written; the message is localised and meant for the user.
class ZipError : public LocalizedError {
public:
    using LocalizedError::LocalizedError;
    void raise() const override { throw *this; }
    ZipError* clone() const override { return new ZipError(*this); }
};

// Bounds on what reading may inflate, so a small hostile archive cannot exhaust memory. Sizes are
// enforced on the bytes actually inflated, not only on the sizes the archive declares.
struct ZipLimits {
    qint64 maxEntrySize = qint64(512) << 20;  // one entry, uncompressed
    qint64 maxTotalSize = qint64(2048) << 20; // all entries read from one archive, uncompressed
    qint64 maxEntries = 100000;
};

struct ZipEntry {
    QString name;              // as stored; never a path on this machine
    qint64 size = 0;           // uncompressed size the archive declares
    qint64 compressedSize = 0; // as declared
    bool isDirectory = false;  // the name ends with "/"
};

enum class ZipMethod {
    Store,   // for data that does not shrink (pictures, PDFs, nested archives)
    Deflate, // the usual level
    DeflateFast,
    // Text with embedded pictures (map JSON): deflated, except long runs of base64 text, which are
    // stored inside the same deflate stream. Base64 shrinks by a quarter at best, at many times the
    // cost of writing it out, so this keeps a picture-heavy file as fast to write as to copy.
    DeflateText,
};

struct ZipWriteEntry {
    QString name;
    QByteArray data;
    ZipMethod method = ZipMethod::Deflate;
    // The CRC-32 of `data` when the caller has it already (computed in parallel, say).
    std::optional<quint32> crc = std::nullopt;
};

// An archive read from bytes in memory (stored and deflated entries, CRCs checked), or written to bytes.
// Entry names are only ever compared as text; nothing here touches the file system.
class ZipArchive {
public:
    // Throws ZipError when the bytes are not a readable archive or hold more entries than allowed.
    static ZipArchive fromBytes(const QByteArray& bytes, const ZipLimits& limits = {});

    const QList<ZipEntry>& entries() const;

    // Index of the first entry that is not a directory and has exactly this name.
    std::optional<qsizetype> indexOfFile(const QString& name) const;

    // Inflates one entry; throws ZipError when it is damaged (CRC, truncated), encrypted, uses an
    // unsupported method, or exceeds the entry or total size limit.
    QByteArray read(qsizetype index) const;
    // The first file entry with this name, or nullopt when there is none; throws as read(index).
    std::optional<QByteArray> readFile(const QString& name) const;

    // Writes the entries in order. Names must be distinct; throws ZipError when writing fails.
    static QByteArray write(const QList<ZipWriteEntry>& entries);

    // The CRC-32 an entry of these bytes gets.
    static quint32 crcOf(const QByteArray& data);

    // True when `data` starts like a ZIP archive (local header or empty-archive record).
    static bool looksLikeZip(const QByteArray& data);

    ZipArchive(ZipArchive&&) noexcept;
    ZipArchive& operator=(ZipArchive&&) noexcept;
    ~ZipArchive();

private:
    struct Impl;
    explicit ZipArchive(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};
