#pragma once

#include <QImage>
#include <QString>
#include <vector>

class QIODevice;
struct png_struct_def;
struct png_info_def;

// libpng encoding bands exactly as the export's own writer is set up (same filter, zlib level and
// strategy, IDAT chunk size): the yardstick the PNG benchmark measures the export against.
class LibpngBandWriter {
public:
    // The rows come from RGB32 or ARGB32 bands exactly `width` wide; alpha is dropped.
    // `compressionLevel` is zlib's 0..9, or -1 for its default.
    LibpngBandWriter(QIODevice* device, int width, int height, int compressionLevel = -1);
    ~LibpngBandWriter();
    LibpngBandWriter(const LibpngBandWriter&) = delete;
    LibpngBandWriter& operator=(const LibpngBandWriter&) = delete;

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
