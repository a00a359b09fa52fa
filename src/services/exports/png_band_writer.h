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
// written: the caller holds only the band it hands over. One band at a time, from any one thread
// at a time (the export hands each band to a thread of its own while it paints the next).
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

    // Filters, deflates and writes the band's rows (never more than the height left), in batches that
    // stay in the cache. False once anything failed.
    bool writeBand(const QImage& band);

    // Ends the image; false when rows are missing or writing failed.
    bool finish();

    bool failed() const { return m_failed; }
    const QString& errorMessage() const { return m_error; }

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
    int m_rowsWritten = 0;
    std::vector<quint32> m_lastRow;
    bool m_started = false;
    bool m_finished = false;
    bool m_failed = false;
    QString m_error;
    // One of the two deflaters.
    std::unique_ptr<z_stream_s> m_zlib;
    std::unique_ptr<isal_zstream> m_isal;
    std::vector<unsigned char> m_isalLevelBuffer; // ISA-L's working memory for its level
    std::vector<unsigned char> m_rows;            // a batch of filtered rows
    std::vector<unsigned char> m_stream;          // the zlib stream's next IDAT chunk
    size_t m_streamUsed = 0;
    QByteArray m_out; // whole chunks waiting for the device
};
