#include "services/exports/png_band_writer.h"

#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cstring>
#include <isa-l.h>
#include <zlib.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bands this small filter faster (more of a band is still cached) and keep memory low.
constexpr qint64 kBandBytes = qint64(12) << 20;
// Past this many pixels zlib's time dominates the export; ISA-L's fastest level deflates many
// times faster and, on sheets, writes smaller files than zlib's fast levels (zlib's default still
// writes the smallest files of small sheets, where its time does not show).
constexpr qint64 kFastCompressionPixels = qint64(64) << 20;
constexpr int kFastLevel = 1;
constexpr size_t kIdatBytes = size_t(64) << 10;
// Filtered rows handed to the deflater at once, so they are still in the cache.
constexpr size_t kBatchBytes = size_t(256) << 10;
// Input handed to one deflate call (ISA-L counts in 32 bits).
constexpr size_t kMaxDeflateInput = size_t(1) << 30;
// Whole chunks are handed to the device in blocks of this size.
constexpr qsizetype kOutBytes = qsizetype(1) << 20;

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void putBigEndian(unsigned char* out, quint32 value) {
    qToBigEndian(value, out);
}

// Each byte of `a` minus the same byte of `b`, modulo 256, without borrows between bytes.
inline quint32 bytewiseDifference(quint32 a, quint32 b) {
    constexpr quint32 high = 0x80808080u;
    return ((a | high) - (b & ~high)) ^ ((a ^ ~b) & high);
}

// One row with the UP filter: each RGB byte less the one of the pixel above it. Pixels are
// 0xAARRGGBB; the output is R, G, B per pixel. Writes up to kRowSlack bytes past the row.
// UP rather than SUB: a sheet repeats down its rows (boxes, their borders, edges, the blank
// margins), which UP turns into zeros; ISA-L's output is about 30 % smaller than with SUB.
constexpr size_t kRowSlack = 16;

// How many pixels from `x` on equal those above them.
inline int sameRun(const quint32* pixels, const quint32* above, int x, int width) {
    int end = x;
#if defined(__SSE2__)
    for (; end + 4 <= width; end += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + end));
        const __m128i fourAbove = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + end));
        const unsigned same = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi32(four, fourAbove)));
        if (same != 0xFFFF)
            return end + (std::countr_zero(~same) >> 2) - x;
    }
#endif
    while (end < width && pixels[end] == above[end])
        ++end;
    return end - x;
}

void upFilterRow(const quint32* pixels, const quint32* above, int width, unsigned char* out) {
    *out++ = 2; // UP
    int x = 0;
    while (x < width) {
        // Pixels like those above (most of a sheet) filter to zeros.
        if (const int run = sameRun(pixels, above, x, width)) {
            std::memset(out, 0, size_t(run) * 3);
            out += size_t(run) * 3;
            x += run;
            if (x == width)
                break;
        }
        const quint32 rgb0 = qToBigEndian(bytewiseDifference(pixels[x], above[x]) << 8);
        std::memcpy(out, &rgb0, 4);
        out += 3;
        ++x;
    }
}

} // namespace

PngBandWriter::PngBandWriter(QIODevice* device, int width, int height, Settings settings)
    : m_device(device), m_width(width), m_height(height) {
    if (width <= 0 || height <= 0 || !device || qint64(width) * 3 + 1 > qint64(1) << 30) {
        setError("the PNG encoder could not be set up");
        return;
    }
    m_lastRow.assign(size_t(width), 0); // the first row's "above" is zeros
    if (!(settings.deflater == Deflater::isal ? setUpIsal(settings.level) : setUpZlib(settings.level)))
        setError("the PNG encoder could not be set up");
}

PngBandWriter::PngBandWriter(QIODevice* device, int width, int height)
    : PngBandWriter(device, width, height, Settings{}) {}

bool PngBandWriter::setUpZlib(int level) {
    m_zlib = std::make_unique<z_stream_s>();
    // The filtered strategy is what libpng picks for filtered rows.
    if (deflateInit2(m_zlib.get(), level < 0 || level > 9 ? Z_DEFAULT_COMPRESSION : level, Z_DEFLATED, 15, 8,
                     Z_FILTERED) != Z_OK) {
        m_zlib.reset();
        return false;
    }
    return true;
}

bool PngBandWriter::setUpIsal(int level) {
    level = std::clamp(level, ISAL_DEF_MIN_LEVEL, ISAL_DEF_MAX_LEVEL);
    static constexpr size_t kLevelBuffer[] = {ISAL_DEF_LVL0_DEFAULT, ISAL_DEF_LVL1_DEFAULT,
                                              ISAL_DEF_LVL2_DEFAULT, ISAL_DEF_LVL3_DEFAULT};
    m_isal = std::make_unique<isal_zstream>();
    isal_deflate_init(m_isal.get());
    m_isalLevelBuffer.resize(kLevelBuffer[level]);
    m_isal->level = uint32_t(level);
    m_isal->level_buf = m_isalLevelBuffer.empty() ? nullptr : m_isalLevelBuffer.data();
    m_isal->level_buf_size = uint32_t(m_isalLevelBuffer.size());
    m_isal->gzip_flag = IGZIP_ZLIB; // the zlib wrapper and its checksum, as PNG wants
    m_isal->flush = NO_FLUSH;
    return true;
}

PngBandWriter::Settings PngBandWriter::settingsFor(int width, int height) {
    if (qint64(width) * height > kFastCompressionPixels)
        return {Deflater::isal, kFastLevel};
    return {Deflater::zlib, -1};
}

int PngBandWriter::bandRowsFor(int width, int height) {
    return static_cast<int>(
        std::clamp<qint64>(kBandBytes / (qint64(std::max(width, 1)) * 4), 1, std::max(height, 1)));
}

PngBandWriter::~PngBandWriter() {
    if (m_zlib)
        deflateEnd(m_zlib.get());
}

void PngBandWriter::setError(const char* message) {
    if (!m_failed)
        m_error = QString::fromUtf8(message);
    m_failed = true;
}

void PngBandWriter::writeChunk(const char type[4], const unsigned char* data, size_t size) {
    unsigned char head[8];
    putBigEndian(head, quint32(size));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, head + 4, 4);
    if (size > 0) // zlib gives 0 for no buffer at all
        crc = crc32_z(crc, data, size);
    unsigned char tail[4];
    putBigEndian(tail, quint32(crc));
    m_out.append(reinterpret_cast<const char*>(head), 8);
    m_out.append(reinterpret_cast<const char*>(data), qsizetype(size));
    m_out.append(reinterpret_cast<const char*>(tail), 4);
    if (m_out.size() >= kOutBytes)
        drainOutput();
}

bool PngBandWriter::drainOutput() {
    if (!m_out.isEmpty() && !m_failed && m_device->write(m_out) != m_out.size())
        setError("the PNG data could not be written");
    m_out.clear();
    return !m_failed;
}

void PngBandWriter::emitIdat() {
    writeChunk("IDAT", m_stream.data(), m_streamUsed);
    m_streamUsed = 0;
}

bool PngBandWriter::writeHeader() {
    m_out.reserve(kOutBytes + qsizetype(kIdatBytes) + 12);
    m_out.append(reinterpret_cast<const char*>(kSignature), sizeof kSignature);
    unsigned char ihdr[13];
    putBigEndian(ihdr, quint32(m_width));
    putBigEndian(ihdr + 4, quint32(m_height));
    ihdr[8] = 8;  // bits per sample
    ihdr[9] = 2;  // RGB
    ihdr[10] = 0; // deflate
    ihdr[11] = 0; // adaptive filtering
    ihdr[12] = 0; // not interlaced
    writeChunk("IHDR", ihdr, sizeof ihdr);
    // One pixel per canvas unit, shown at the usual 96 dpi.
    unsigned char phys[9];
    putBigEndian(phys, 3780);
    putBigEndian(phys + 4, 3780);
    phys[8] = 1; // per metre
    writeChunk("pHYs", phys, sizeof phys);
    m_stream.resize(kIdatBytes);
    return !m_failed;
}

bool PngBandWriter::streamFilled(size_t used) {
    m_streamUsed = used;
    if (m_streamUsed == kIdatBytes)
        emitIdat();
    return !m_failed;
}

bool PngBandWriter::compress(const unsigned char* data, size_t size, bool last) {
    do {
        const size_t piece = std::min(size, kMaxDeflateInput);
        const bool end = last && piece == size;
        if (!(m_isal ? compressWithIsal(data, piece, end) : compressWithZlib(data, piece, end)))
            return false;
        data += piece;
        size -= piece;
    } while (size > 0);
    if (last && m_streamUsed > 0)
        emitIdat();
    return !m_failed;
}

bool PngBandWriter::compressWithZlib(const unsigned char* data, size_t size, bool last) {
    z_stream_s& z = *m_zlib;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    const int flush = last ? Z_FINISH : Z_NO_FLUSH;
    for (;;) {
        z.next_out = m_stream.data() + m_streamUsed;
        z.avail_out = static_cast<uInt>(kIdatBytes - m_streamUsed);
        const int result = deflate(&z, flush);
        if (result == Z_STREAM_ERROR) {
            setError("the PNG data could not be compressed");
            return false;
        }
        const bool full = z.avail_out == 0;
        if (!streamFilled(kIdatBytes - z.avail_out))
            return false;
        if (last ? result == Z_STREAM_END : (z.avail_in == 0 && !full))
            return true;
    }
}

bool PngBandWriter::compressWithIsal(const unsigned char* data, size_t size, bool last) {
    isal_zstream& z = *m_isal;
    z.next_in = const_cast<uint8_t*>(data);
    z.avail_in = static_cast<uint32_t>(size);
    z.end_of_stream = last ? 1 : 0;
    for (;;) {
        z.next_out = m_stream.data() + m_streamUsed;
        z.avail_out = static_cast<uint32_t>(kIdatBytes - m_streamUsed);
        if (isal_deflate(&z) != COMP_OK) {
            setError("the PNG data could not be compressed");
            return false;
        }
        const bool full = z.avail_out == 0;
        if (!streamFilled(kIdatBytes - z.avail_out))
            return false;
        if (last ? z.internal_state.state == ZSTATE_END : (z.avail_in == 0 && !full))
            return true;
    }
}

bool PngBandWriter::acceptBand(const QImage& band) {
    if (m_failed)
        return false;
    if (band.width() != m_width ||
        (band.format() != QImage::Format_RGB32 && band.format() != QImage::Format_ARGB32)) {
        setError("a band of the wrong format was given");
        return false;
    }
    return true;
}

void PngBandWriter::filterRows(const QImage& band, int first, int count, unsigned char* out) {
    const size_t rowBytes = size_t(m_width) * 3 + 1;
    for (int row = first; row < first + count; ++row) {
        const auto* above =
            row == 0 ? m_lastRow.data() : reinterpret_cast<const quint32*>(band.constScanLine(row - 1));
        upFilterRow(reinterpret_cast<const quint32*>(band.constScanLine(row)), above, m_width,
                    out + size_t(row - first) * rowBytes);
    }
}

void PngBandWriter::keepLastRow(const QImage& band, int count) {
    if (count > 0)
        std::memcpy(m_lastRow.data(), band.constScanLine(count - 1), m_lastRow.size() * sizeof(quint32));
}

bool PngBandWriter::startOnce() {
    if (m_failed || m_finished)
        return false;
    if (!m_started) {
        m_started = true;
        return writeHeader();
    }
    return true;
}

bool PngBandWriter::writeBand(const QImage& band) {
    if (!acceptBand(band) || !startOnce())
        return false;
    const int count = std::min(band.height(), m_height - m_rowsWritten);
    const size_t rowBytes = size_t(m_width) * 3 + 1;
    // Small batches stay in the cache between filtering and deflate.
    const int batchRows = int(std::max<size_t>(1, kBatchBytes / rowBytes));
    m_rows.resize(size_t(batchRows) * rowBytes + kRowSlack);
    for (int first = 0; first < count; first += batchRows) {
        const int rows = std::min(batchRows, count - first);
        filterRows(band, first, rows, m_rows.data());
        if (!compress(m_rows.data(), size_t(rows) * rowBytes, false))
            return false;
    }
    keepLastRow(band, count);
    m_rowsWritten += count;
    return true;
}

bool PngBandWriter::finish() {
    if (failed() || m_finished)
        return !failed() && m_finished;
    if (m_rowsWritten != m_height) {
        setError("the image is missing rows");
        return false;
    }
    if (!startOnce())
        return false;
    m_finished = true;
    if (!compress(nullptr, 0, true))
        return false;
    writeChunk("IEND", nullptr, 0);
    return drainOutput();
}
