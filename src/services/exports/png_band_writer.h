#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>
#include <vector>

class QIODevice;
struct z_stream_s;
struct isal_zstream;

// Streams an opaque RGB PNG to a device band by band, so an image far larger than memory can be
// written: only one band of rows is ever held by the caller.
//
// Rows are filtered and converted in one pass (UP filter, with a shortcut for the runs that repeat
// the row above, most of a sheet), then deflated by zlib or, for huge sheets, by ISA-L's much faster
// streaming deflate; either library writes the zlib wrapper and its checksum.
class PngBandWriter {
public:
    enum class Deflater { zlib, isal };
    struct Settings {
        Deflater deflater = Deflater::zlib;
        // zlib's 0..9 or -1 for its default; ISA-L's 0..3.
        int level = -1;
    };
    // The settings the sheet export uses for an image of this size: huge sheets trade a little
    // size for much less time.
    static Settings settingsFor(int width, int height);
    // Rows per band for bands of about 12 MB.
    static int bandRowsFor(int width, int height);

    // The rows come from RGB32 or ARGB32 bands exactly `width` wide; alpha is dropped.
    PngBandWriter(QIODevice* device, int width, int height, Settings settings);
    // zlib at its default level.
    PngBandWriter(QIODevice* device, int width, int height);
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
    // deflates and writes them, so the painting thread takes the first and a second thread the
    // other. Each stage takes the bands in order; `writeBand` must not be mixed in, and `finish`
    // comes once both stages are done.
    bool prepareBand(const QImage& band, PreparedRows& out);
    bool compressPrepared(const PreparedRows& rows);

    // Ends the image; false when rows are missing or writing failed.
    bool finish();

    bool failed() const { return m_failed || m_prepareFailed; }
    const QString& errorMessage() const { return m_failed ? m_error : m_prepareError; }

private:
    void setError(const char* message);
    bool setUpZlib(int level);
    bool setUpIsal(int level);
    bool acceptBand(const QImage& band);
    // Filters `count` rows of `band` from `first` into `out`.
    void filterRows(const QImage& band, int first, int count, unsigned char* out);
    // The band's last row, the one above the next band's first.
    void keepLastRow(const QImage& band, int count);
    // Writes the header before the first compressed rows; false once compression failed.
    bool startOnce();
    void writeChunk(const char type[4], const unsigned char* data, size_t size);
    bool writeHeader();
    bool compress(const unsigned char* data, size_t size, bool last);
    bool compressWithZlib(const unsigned char* data, size_t size, bool last);
    bool compressWithIsal(const unsigned char* data, size_t size, bool last);
    // The deflater wrote `used` bytes of the stream buffer; a full buffer becomes an IDAT chunk.
    bool streamFilled(size_t used);
    void emitIdat();
    bool drainOutput();

    QIODevice* m_device;
    int m_width;
    int m_height;
    // Owned by the preparing stage.
    int m_rowsPrepared = 0;
    std::vector<quint32> m_lastRow;
    bool m_prepareFailed = false;
    QString m_prepareError;
    bool m_started = false;
    bool m_finished = false;
    bool m_failed = false;
    QString m_error;
    // One of the two deflaters.
    std::unique_ptr<z_stream_s> m_zlib;
    std::unique_ptr<isal_zstream> m_isal;
    std::vector<unsigned char> m_isalLevelBuffer; // ISA-L's working memory for its level
    PreparedRows m_rows;                          // `writeBand`'s filtered rows
    std::vector<unsigned char> m_stream;          // the zlib stream's next IDAT chunk
    size_t m_streamUsed = 0;
    QByteArray m_out; // whole chunks waiting for the device
};
