#include "services/pdf/pdf_render_protocol.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

namespace pdf_render {
namespace {

class Writer {
public:
    explicit Writer(Type type, qsizetype reserve = 0) {
        m_bytes.reserve(kFrameHeader + 1 + reserve);
        m_bytes.append(kFrameHeader, '\0');
        m_bytes.append(char(type));
    }
    void u32(quint32 value) {
        char raw[4];
        qToLittleEndian(value, raw);
        m_bytes.append(raw, 4);
    }
    void i32(qint32 value) { u32(quint32(value)); }
    void real(double value) {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        char raw[8];
        qToLittleEndian(bits, raw);
        m_bytes.append(raw, 8);
    }
    void bytes(QByteArrayView data) { m_bytes.append(data); }
    // Room for `count` bytes at the end, to be filled in place.
    char* grow(qsizetype count) {
        const qsizetype at = m_bytes.size();
        m_bytes.resize(at + count);
        return m_bytes.data() + at;
    }
    QByteArray finish() {
        qToLittleEndian(quint32(m_bytes.size() - kFrameHeader), m_bytes.data());
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
};

class Reader {
public:
    explicit Reader(QByteArrayView body) : m_body(body) {}

    bool u32(quint32& value) {
        if (left() < 4)
            return fail();
        value = qFromLittleEndian<quint32>(m_body.data() + m_at);
        m_at += 4;
        return true;
    }
    bool i32(qint32& value) {
        quint32 raw = 0;
        if (!u32(raw))
            return false;
        value = qint32(raw);
        return true;
    }
    bool real(double& value) {
        if (left() < 8)
            return fail();
        const quint64 bits = qFromLittleEndian<quint64>(m_body.data() + m_at);
        std::memcpy(&value, &bits, sizeof value);
        m_at += 8;
        return true;
    }
    QByteArrayView rest() {
        const QByteArrayView view = m_body.sliced(m_at);
        m_at = m_body.size();
        return view;
    }
    qsizetype left() const { return m_body.size() - m_at; }
    bool atEnd() const { return m_ok && m_at == m_body.size(); }

private:
    bool fail() {
        m_ok = false;
        return false;
    }
    QByteArrayView m_body;
    qsizetype m_at = 1; // after the type byte
    bool m_ok = true;
};

bool validPageSize(QSizeF size) {
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 &&
           size.height() > 0 && size.width() < 1e6 && size.height() < 1e6;
}

std::optional<Message> decodeOpened(Reader& in) {
    Opened opened;
    quint32 count = 0;
    if (!in.u32(opened.document) || !in.u32(count) || count == 0 || count > quint32(kMaxPages) ||
        in.left() != qsizetype(count) * 16)
        return std::nullopt;
    opened.pageSizes.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        double width = 0, height = 0;
        in.real(width);
        in.real(height);
        if (!validPageSize({width, height}))
            return std::nullopt;
        opened.pageSizes.append({width, height});
    }
    return in.atEnd() ? std::optional<Message>(std::move(opened)) : std::nullopt;
}

std::optional<Message> decodePage(Reader& in) {
    Page page;
    qint32 width = 0, height = 0;
    if (!in.u32(page.document) || !in.i32(page.page) || page.page < 0 || !in.i32(width) || !in.i32(height) ||
        !isAcceptedPageSize({width, height}) || in.left() != qsizetype(width) * height * 4)
        return std::nullopt;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    const QByteArrayView pixels = in.rest();
    const qsizetype row = qsizetype(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), pixels.data() + y * row, size_t(row));
    page.image = std::move(image);
    return page;
}

} // namespace

bool isAcceptedPageSize(QSize pixels) {
    return pixels.width() > 0 && pixels.height() > 0 && pixels.width() <= kMaxPageSide &&
           pixels.height() <= kMaxPageSide && qint64(pixels.width()) * pixels.height() <= kMaxPagePixels;
}

QSize firstPagePixels(QSizeF pagePoints, int width) {
    if (width <= 0 || !validPageSize(pagePoints))
        return {};
    // The same arithmetic as the window's fit to width: height times (width / page width).
    const double scale = double(width) / pagePoints.width();
    const QSize pixels(width, std::max(1, int(std::lround(std::min(pagePoints.height() * scale, 1e9)))));
    return isAcceptedPageSize(pixels) ? pixels : QSize();
}

QByteArray encode(const Message& message) {
    struct Visit {
        QByteArray operator()(const Open& m) const {
            Writer out(Type::open, 8 + m.bytes.size());
            out.u32(m.document);
            out.i32(m.firstPageWidth);
            out.bytes(m.bytes);
            return out.finish();
        }
        QByteArray operator()(const Render& m) const {
            Writer out(Type::render, 16);
            out.u32(m.document);
            out.i32(m.page);
            out.i32(m.pixels.width());
            out.i32(m.pixels.height());
            return out.finish();
        }
        QByteArray operator()(const Opened& m) const {
            Writer out(Type::opened, 8 + m.pageSizes.size() * 16);
            out.u32(m.document);
            out.u32(quint32(m.pageSizes.size()));
            for (const QSizeF& size : m.pageSizes) {
                out.real(size.width());
                out.real(size.height());
            }
            return out.finish();
        }
        QByteArray operator()(const OpenFailed& m) const {
            Writer out(Type::openFailed, 8);
            out.u32(m.document);
            out.u32(m.locked ? 1 : 0);
            return out.finish();
        }
        QByteArray operator()(const Page& m) const {
            // The PDF library draws straight (not premultiplied) ARGB: premultiplied in the copy into
            // the frame, one pass instead of a converted picture and a copy of it.
            const QImage image = m.image.format() == QImage::Format_ARGB32
                                     ? m.image
                                     : m.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const bool straight = image.format() == QImage::Format_ARGB32;
            const qsizetype row = qsizetype(image.width()) * 4;
            Writer out(Type::page, 16 + row * image.height());
            out.u32(m.document);
            out.i32(m.page);
            out.i32(image.width());
            out.i32(image.height());
            char* pixels = out.grow(row * image.height());
            for (int y = 0; y < image.height(); ++y) {
                char* target = pixels + y * row;
                if (!straight) {
                    std::memcpy(target, image.constScanLine(y), size_t(row));
                    continue;
                }
                const auto* source = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    // Most of a page is bare or fully inked: no arithmetic for those.
                    const QRgb pixel = source[x];
                    const uint alpha = qAlpha(pixel);
                    const QRgb premultiplied = alpha == 255 ? pixel : alpha == 0 ? 0 : qPremultiply(pixel);
                    std::memcpy(target + x * 4, &premultiplied, 4);
                }
            }
            return out.finish();
        }
        QByteArray operator()(const PageFailed& m) const {
            Writer out(Type::pageFailed, 8);
            out.u32(m.document);
            out.i32(m.page);
            return out.finish();
        }
    };
    return std::visit(Visit{}, message);
}

std::optional<Message> decode(QByteArray body) {
    if (body.isEmpty())
        return std::nullopt;
    Reader in(body);
    switch (Type(quint8(body.front()))) {
    case Type::open: {
        Open open;
        if (!in.u32(open.document) || !in.i32(open.firstPageWidth) || open.firstPageWidth < 0 ||
            open.firstPageWidth > kMaxPageSide || in.left() > kMaxDocumentBytes)
            return std::nullopt;
        // The document is most of the frame: moved, not copied.
        body.remove(0, body.size() - in.left());
        open.bytes = std::move(body);
        return open;
    }
    case Type::render: {
        Render render;
        qint32 width = 0, height = 0;
        if (!in.u32(render.document) || !in.i32(render.page) || !in.i32(width) || !in.i32(height) ||
            !in.atEnd() || render.page < 0 || !isAcceptedPageSize({width, height}))
            return std::nullopt;
        render.pixels = {width, height};
        return render;
    }
    case Type::opened:
        return decodeOpened(in);
    case Type::openFailed: {
        OpenFailed failed;
        quint32 locked = 0;
        if (!in.u32(failed.document) || !in.u32(locked) || !in.atEnd() || locked > 1)
            return std::nullopt;
        failed.locked = locked == 1;
        return failed;
    }
    case Type::page:
        return decodePage(in);
    case Type::pageFailed: {
        PageFailed failed;
        if (!in.u32(failed.document) || !in.i32(failed.page) || !in.atEnd() || failed.page < 0)
            return std::nullopt;
        return failed;
    }
    }
    return std::nullopt;
}

void FrameReader::append(QByteArrayView bytes) {
    if (m_broken)
        return;
    // Taken frames are dropped before the buffer grows, so it holds at most one frame and a bit.
    if (m_start > 0 && (m_start == m_buffer.size() || m_start > m_buffer.size() / 2)) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    m_buffer.append(bytes);
    // A large frame gets its room once, instead of growing by doubling while it arrives.
    if (pending() >= kFrameHeader) {
        const quint32 length = qFromLittleEndian<quint32>(m_buffer.constData() + m_start);
        const qsizetype needed = m_start + kFrameHeader + qsizetype(length);
        if (qsizetype(length) <= m_maxBody && needed > m_buffer.capacity())
            m_buffer.reserve(needed);
    }
}

std::optional<QByteArray> FrameReader::next() {
    if (m_broken || pending() < kFrameHeader)
        return std::nullopt;
    const quint32 length = qFromLittleEndian<quint32>(m_buffer.constData() + m_start);
    if (length == 0 || qsizetype(length) > m_maxBody) {
        m_broken = true;
        return std::nullopt;
    }
    if (pending() < kFrameHeader + qsizetype(length))
        return std::nullopt;
    if (m_start == 0 && pending() == kFrameHeader + qsizetype(length)) {
        // The usual case for a large frame: the buffer becomes the body without a second copy.
        QByteArray body = std::move(m_buffer);
        m_buffer = QByteArray();
        body.remove(0, kFrameHeader);
        return body;
    }
    QByteArray body = m_buffer.sliced(m_start + kFrameHeader, length);
    m_start += kFrameHeader + length;
    return body;
}

void FrameReader::clear() {
    m_buffer.clear();
    m_start = 0;
    m_broken = false;
}

} // namespace pdf_render
