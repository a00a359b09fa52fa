#pragma once

#include <QByteArray>
#include <csetjmp>
#include <cstring>
#include <png.h>
#include <vector>

// Decodes an 8-bit RGB PNG held in memory one row at a time with libpng, so that pictures too large
// to decode whole can still be compared pixel by pixel.
class PngRowReader {
public:
    explicit PngRowReader(const QByteArray& png) : m_bytes(png) {
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignoreWarning);
        if (m_png)
            m_info = png_create_info_struct(m_png);
        m_ok = m_info && readHeader();
    }
    ~PngRowReader() {
        if (m_png)
            png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr);
    }
    PngRowReader(const PngRowReader&) = delete;
    PngRowReader& operator=(const PngRowReader&) = delete;

    bool isValid() const { return m_ok; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // The next row, three bytes a pixel; false past the last row or when the file is damaged.
    bool nextRow(std::vector<unsigned char>& row) {
        if (!m_ok || m_row >= m_height)
            return false;
        row.resize(size_t(m_width) * 3);
        if (!readRow(row.data()))
            return m_ok = false;
        ++m_row;
        return true;
    }
    // After the last row: true when the stream ends cleanly (checksums included).
    bool finish() { return m_ok && m_row == m_height && readEnd(); }

private:
    static void ignoreWarning(png_structp, png_const_charp) {}
    static void readBytes(png_structp png, png_bytep out, png_size_t length) {
        auto* self = static_cast<PngRowReader*>(png_get_io_ptr(png));
        if (self->m_offset + qsizetype(length) > self->m_bytes.size())
            png_error(png, "the file ends early");
        std::memcpy(out, self->m_bytes.constData() + self->m_offset, length);
        self->m_offset += qsizetype(length);
    }

    // libpng reports errors by jumping back to these functions' setjmp: they hold no objects.
    bool readHeader() {
        if (setjmp(png_jmpbuf(m_png)))
            return false;
        png_set_read_fn(m_png, this, readBytes);
        png_read_info(m_png, m_info);
        if (png_get_color_type(m_png, m_info) != PNG_COLOR_TYPE_RGB ||
            png_get_bit_depth(m_png, m_info) != 8 ||
            png_get_interlace_type(m_png, m_info) != PNG_INTERLACE_NONE)
            return false;
        m_width = int(png_get_image_width(m_png, m_info));
        m_height = int(png_get_image_height(m_png, m_info));
        return true;
    }
    bool readRow(unsigned char* row) {
        if (setjmp(png_jmpbuf(m_png)))
            return false;
        png_read_row(m_png, row, nullptr);
        return true;
    }
    bool readEnd() {
        if (setjmp(png_jmpbuf(m_png)))
            return false;
        png_read_end(m_png, nullptr);
        return true;
    }

    QByteArray m_bytes;
    qsizetype m_offset = 0;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    bool m_ok = false;
    int m_width = 0;
    int m_height = 0;
    int m_row = 0;
};
