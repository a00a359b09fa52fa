/*
 * Encodes an image to PNG through libpng, one band of rows at a time. The constructor creates the
 * write and info structs. The first writeBand writes the header, and each band's scanlines go
 * straight to png_write_rows. finish checks the row count and then writes the end. libpng errors
 * reach onError, which records the message and longjmps to the setjmp of whichever write helper is
 * running, and that helper then returns false. Once m_failed is set, writeBand and finish do no
 * more work.
 */
#include "common/libpng_band_writer.h"

#include <QIODevice>
#include <algorithm>
#include <csetjmp>
#include <png.h>

namespace {

// This is libpng's write callback. A short write raises png_error, which leads through onError to
// the longjmp.
void writeData(png_structp png, png_bytep data, png_size_t length) {
    auto* device = static_cast<QIODevice*>(png_get_io_ptr(png));
    if (device->write(reinterpret_cast<const char*>(data), static_cast<qint64>(length)) !=
        static_cast<qint64>(length))
        png_error(png, "the PNG data could not be written");
}

// Data goes to the device as libpng hands it over, so this flush callback does nothing.
void flushData(png_structp) {}

// The error pointer is the writer given at creation. This handler must not return to libpng, hence
// png_longjmp.
void onError(png_structp png, png_const_charp message) {
    static_cast<LibpngBandWriter*>(png_get_error_ptr(png))->setError(message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

} // namespace

LibpngBandWriter::LibpngBandWriter(QIODevice* device, int width, int height, int compressionLevel)
    : m_device(device), m_width(width), m_height(height), m_compressionLevel(compressionLevel) {
    // Passing `this` is what lets onError reach setError.
    m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, onError, onWarning);
    if (m_png)
        m_info = png_create_info_struct(m_png);
    // A failed setup sets m_failed, so the first writeBand returns false before touching libpng.
    // The destructor frees whatever was created.
    if (!m_png || !m_info || width <= 0 || height <= 0 || !device)
        setError("the PNG encoder could not be set up");
}

LibpngBandWriter::~LibpngBandWriter() {
    if (m_png)
        png_destroy_write_struct(&m_png, m_info ? &m_info : nullptr);
}

void LibpngBandWriter::setError(const char* message) {
    // Only the first message is kept, and later errors just keep m_failed set.
    if (!m_failed)
        m_error = QString::fromUtf8(message);
    m_failed = true;
}

// The three functions below hold only trivially destructible locals: libpng reports errors by
// jumping back to their setjmp.
bool LibpngBandWriter::writeHeader() {
    // setjmp returns non-zero when onError jumps back here.
    if (setjmp(png_jmpbuf(m_png)))
        return false;
    png_set_write_fn(m_png, m_device, writeData, flushData);
    png_set_IHDR(m_png, m_info, static_cast<png_uint_32>(m_width), static_cast<png_uint_32>(m_height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // One pixel per canvas unit, shown at the usual 96 dpi.
    png_set_pHYs(m_png, m_info, 3780, 3780, PNG_RESOLUTION_METER);
    // The sheet is mostly flat colour: one cheap filter compresses it about as well as trying all
    // five on every row, at a fraction of the time.
    png_set_filter(m_png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    // A level of -1 leaves zlib's default.
    if (m_compressionLevel >= 0)
        png_set_compression_level(m_png, m_compressionLevel);
    png_write_info(m_png, m_info);
    // Rows arrive as 32-bit pixels 0xffRRGGBB in native order; libpng drops the filler byte.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_bgr(m_png);
    // On little-endian machines a 0xffRRGGBB pixel is stored as B, G, R, 0xff. png_set_bgr
    // restores the R, G, B order, and the filler comes after. On big-endian machines the bytes are
    // 0xff, R, G, B, so the filler comes first.
    png_set_filler(m_png, 0, PNG_FILLER_AFTER);
#else
    png_set_filler(m_png, 0, PNG_FILLER_BEFORE);
#endif
    return true;
}

bool LibpngBandWriter::writeRows(const unsigned char* const* rows, int count) {
    if (setjmp(png_jmpbuf(m_png)))
        return false;
    png_write_rows(m_png, const_cast<png_bytepp>(rows), static_cast<png_uint_32>(count));
    return true;
}

bool LibpngBandWriter::writeEnd() {
    if (setjmp(png_jmpbuf(m_png)))
        return false;
    png_write_end(m_png, m_info);
    return true;
}

bool LibpngBandWriter::writeBand(const QImage& band) {
    if (m_failed || m_finished)
        return false;
    if (band.width() != m_width ||
        (band.format() != QImage::Format_RGB32 && band.format() != QImage::Format_ARGB32)) {
        setError("a band of the wrong format was given");
        return false;
    }
    // The header is written lazily, so a band rejected above leaves the device untouched.
    // m_started is set first so that a failed header is not retried.
    if (!m_started) {
        m_started = true;
        if (!writeHeader())
            return false;
    }
    // Rows beyond the height are ignored. For example, with a height of 1000 and 960 rows written,
    // a 64-row band adds only 40.
    const int count = std::min(band.height(), m_height - m_rowsWritten);
    // The pointer vector is reused across bands and points into `band`, which stays alive for the
    // call.
    m_rowPointers.resize(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row)
        m_rowPointers[static_cast<size_t>(row)] = band.constScanLine(row);
    if (!writeRows(m_rowPointers.data(), count))
        return false;
    m_rowsWritten += count;
    return true;
}

bool LibpngBandWriter::finish() {
    // A repeated call returns true only when an earlier finish succeeded.
    if (m_failed || m_finished)
        return !m_failed && m_finished;
    if (m_rowsWritten != m_height) {
        setError("the image is missing rows");
        return false;
    }
    // m_finished is set before writing the end, so a failed end is not retried. Its error sets
    // m_failed for later calls.
    m_finished = true;
    return writeEnd();
}
