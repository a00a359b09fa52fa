#pragma once

#include <QImage>
#include <QString>
#include <vector>

class QIODevice;
struct png_struct_def;
struct png_info_def;

// Streams an opaque RGB PNG to a device band by band, so an image far larger than memory can be
// written: only one band of rows is ever held by the caller.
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
    // Rows per band for bands of about 24 MB.
    static int bandRowsFor(int width, int height);
    ~PngBandWriter();
    PngBandWriter(const PngBandWriter&) = delete;
    PngBandWriter& operator=(const PngBandWriter&) = delete;

    // Appends the band's rows (never more than the height left). False once anything failed.
    bool writeBand(const QImage& band);
    // Ends the image; false when rows are missing or writing failed.
    bool finish();

    bool failed() const { return m_failed; }
    const QString& errorMessage() const { return m_error; }

    // libpng reports through these; they record the message.
    void setError(const char* message);

private:
    bool writeHeader();
    bool writeRows(const unsigned char* const* rows, int count);
    bool writeEnd();

    QIODevice* m_device;
    int m_width;
    int m_height;
    int m_compressionLevel;
    int m_rowsWritten = 0;
    bool m_started = false;
    bool m_finished = false;
    bool m_failed = false;
    QString m_error;
    png_struct_def* m_png = nullptr;
    png_info_def* m_info = nullptr;
    std::vector<const unsigned char*> m_rowPointers;
};
