#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>
#include <vector>

class QIODevice;
struct z_stream_s;
class FastDeflater;

// Streams an opaque RGB PNG to a device band by band, so an image far larger than memory can be
// written: only one band of rows is ever held by the caller.
//
// The encoder is its own: rows are filtered and converted in one pass and deflated raw (by zlib, or
// at its fast levels by FastDeflater, which writes the same bytes quicker), with the stream's
// checksum computed here. Its bytes are those libpng writes with the same settings (SUB filter, the
// same zlib level and strategy, IDAT chunks of 8 KB), at a fraction of the CPU time: most of a sheet
// is blank, which a generic transform, checksum and deflate do not exploit.
class PngBandWriter {
public:
    // The rows come from RGB32 or ARGB32 bands exactly `width` wide; alpha is dropped.
    // `compressionLevel` is zlib's 0..9, or -1 for its default.
    PngBandWriter(QIODevice* device, int width, int height, int compressionLevel = -1);

    // The settings the sheet export uses for an image of this size: huge sheets trade a little size
    // for much less time.
    struct Settings {
        int compressionLevel = -1;
    };
    static Settings settingsFor(int width, int height);
    PngBandWriter(QIODevice* device, int width, int height, const Settings& settings)
        : PngBandWriter(device, width, height, settings.compressionLevel) {}
    // Rows per band for bands of about 12 MB.
    static int bandRowsFor(int width, int height);
    ~PngBandWriter();
    PngBandWriter(const PngBandWriter&) = delete;
    PngBandWriter& operator=(const PngBandWriter&) = delete;

    // Appends the band's rows (never more than the height left). False once anything failed.
    bool writeBand(const QImage& band);

    // Filtered rows waiting for deflate.
    struct PreparedRows {
        std::vector<unsigned char> bytes;
        size_t size = 0;
    };
    // The same in two stages for a pipeline: `prepareBand` filters the rows, `compressPrepared`
    // checksums, deflates and writes them; they weigh about the same, so the painting thread takes
    // the first and a second thread the other. Each stage takes the bands in order; `writeBand` must
    // not be mixed in, and `finish` comes once both stages are done.
    bool prepareBand(const QImage& band, PreparedRows& out);
    bool compressPrepared(const PreparedRows& rows);

    // Ends the image; false when rows are missing or writing failed.
    bool finish();

    bool failed() const { return m_failed || m_prepareFailed; }
    const QString& errorMessage() const { return m_failed ? m_error : m_prepareError; }

private:
    void setError(const char* message);
    bool acceptBand(const QImage& band);
    // Filters `count` rows of `band` from `first` into `out`.
    void filterRows(const QImage& band, int first, int count, unsigned char* out);
    // Writes the header before the first compressed rows; false once compression failed.
    bool startOnce();
    void writeChunk(const char type[4], const unsigned char* data, size_t size);
    bool writeHeader();
    bool compress(const unsigned char* data, size_t size, bool last);
    void appendToStream(const unsigned char* data, size_t size);
    void writeTrailer(quint32 adler);
    void emitIdat();
    bool drainOutput();

    QIODevice* m_device;
    int m_width;
    int m_height;
    int m_level;
    // Owned by the preparing stage.
    int m_rowsPrepared = 0;
    bool m_prepareFailed = false;
    QString m_prepareError;
    bool m_started = false;
    bool m_finished = false;
    bool m_failed = false;
    QString m_error;
    std::unique_ptr<z_stream_s> m_zlib;
    bool m_zlibReady = false;
    quint32 m_adler = 1;                  // zlib's checksum when zlib deflates
    std::unique_ptr<FastDeflater> m_fast; // instead of zlib at its fast levels
    PreparedRows m_rows;                  // `writeBand`'s filtered rows
    std::vector<unsigned char> m_stream;  // the zlib stream's next IDAT chunk
    size_t m_streamUsed = 0;
    QByteArray m_out; // whole chunks waiting for the device
};
