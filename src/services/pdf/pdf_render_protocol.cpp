/*
 * Turns protocol messages into frames and back, and splits a byte stream into frames. A frame is a
 * header holding the body length as a little-endian 32-bit number, then a body made of one type
 * byte and little-endian fields; Writer fills the header last, in finish(). Reader walks a body
 * with bounds checks and a failure flag that atEnd() reports. decode() checks every field against
 * the limits and refuses trailing bytes where a body has a fixed size. FrameReader gives a frame
 * that does not fit its buffer new room of exactly its size, and decodePage() keeps a page's
 * pixels in that memory when they lie aligned.
 */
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
        // The header starts as zeros; finish() writes the length over it.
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
        // The double travels as its raw bit pattern.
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
    // `following` bytes of the body come after what was written, sent separately.
    QByteArray finish(qsizetype following = 0) {
        // The length counts the type byte and the fields but not the header: a Render body is 1 +
        // 16 = 17 bytes.
        qToLittleEndian(quint32(m_bytes.size() - kFrameHeader + following), m_bytes.data());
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
    // A read that ran short leaves m_ok false, so atEnd() is false from then on, even at the end.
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
    // NaN, infinities, zero, negative sizes and sizes of a million points or more are refused.
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 &&
           size.height() > 0 && size.width() < 1e6 && size.height() < 1e6;
}

std::optional<Message> decodeOpened(Reader& in) {
    Opened opened;
    quint32 count = 0;
    // The remaining length must be exactly 16 bytes per page (two doubles), checked before
    // reserving: 3 pages need 48 bytes, so a false count cannot cause a large reservation.
    if (!in.u32(opened.document) || !in.u32(count) || count == 0 || count > quint32(kMaxPages) ||
        in.left() != qsizetype(count) * 16)
        return std::nullopt;
    opened.pageSizes.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        double width = 0, height = 0;
        // These reads cannot run short after the length check above.
        in.real(width);
        in.real(height);
        if (!validPageSize({width, height}))
            return std::nullopt;
        opened.pageSizes.append({width, height});
    }
    return in.atEnd() ? std::optional<Message>(std::move(opened)) : std::nullopt;
}

// Fields of a page body after its type byte, then padding that puts the pixels on a 4-byte
// boundary of a frame read into fresh memory, so the picture can be used where it arrived.
constexpr qsizetype kPageFields = 16;
// With these, the body's pixels start at 1 + 16 + 3 = 20 bytes.
constexpr qsizetype kPagePadding = 3;

std::optional<Message> decodePage(Reader& in, QByteArray& body) {
    Page page;
    qint32 width = 0, height = 0;
    // isAcceptedPageSize() bounds width times height before the product is taken, so it cannot
    // overflow: 800 × 1132 needs 3 + 3,622,400 bytes.
    if (!in.u32(page.document) || !in.i32(page.page) || page.page < 0 || !in.i32(width) || !in.i32(height) ||
        !isAcceptedPageSize({width, height}) || in.left() != kPagePadding + qsizetype(width) * height * 4)
        return std::nullopt;
    const qsizetype row = qsizetype(width) * 4;
    const char* pixels = in.rest().data() + kPagePadding;
    // Alignment is tested on the actual address; pixels that are not aligned take the copying path
    // below.
    if (quintptr(pixels) % alignof(quint32) == 0) {
        // The picture stays in the frame's memory, which the image then owns.
        auto* owner = new QByteArray(std::move(body));
        page.image = QImage(
            reinterpret_cast<const uchar*>(pixels), width, height, row, QImage::Format_ARGB32_Premultiplied,
            [](void* bytes) { delete static_cast<QByteArray*>(bytes); }, owner);
        return page;
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // An image that cannot be allocated makes the whole reply fail to decode.
    if (image.isNull())
        return std::nullopt;
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), pixels + y * row, size_t(row));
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
    // The height is capped at 1e9 before rounding to int and kept at least 1, so a very wide page
    // still gets one row; a size beyond the limits yields an empty size.
    const QSize pixels(width, std::max(1, int(std::lround(std::min(pagePoints.height() * scale, 1e9)))));
    return isAcceptedPageSize(pixels) ? pixels : QSize();
}

QByteArray pageFrameHead(quint32 document, qint32 page, QSize size) {
    const qsizetype pixels = qsizetype(size.width()) * size.height() * 4;
    // The reservation covers the pixels, so appending them later does not reallocate.
    Writer out(Type::page, kPageFields + kPagePadding + pixels);
    out.u32(document);
    out.i32(page);
    out.i32(size.width());
    out.i32(size.height());
    out.bytes(QByteArrayView("\0\0\0", kPagePadding));
    // The length already counts the pixels that the caller appends after this head.
    return out.finish(pixels);
}

QByteArray encode(const Message& message) {
    struct Visit {
        QByteArray operator()(const Open& m) const {
            // 8 bytes: document number and first page width.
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
            // Converted so that the bytes match the format decodePage() builds; each row is copied
            // as width × 4 bytes, leaving out any padding at the end of a scanline.
            QImage image = m.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QByteArray frame = pageFrameHead(m.document, m.page, image.size());
            const qsizetype row = qsizetype(image.width()) * 4;
            for (int y = 0; y < image.height(); ++y)
                frame.append(reinterpret_cast<const char*>(image.constScanLine(y)), row);
            return frame;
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
    // A type byte that matches no case falls through to the nullopt at the end.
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
        // A Render body must be exactly 17 bytes.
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
        // locked must be 0 or 1; any other value refuses the frame.
        if (!in.u32(failed.document) || !in.u32(locked) || !in.atEnd() || locked > 1)
            return std::nullopt;
        failed.locked = locked == 1;
        return failed;
    }
    case Type::page:
        return decodePage(in, body);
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
    // A broken reader takes nothing more until clear().
    if (m_broken)
        return;
    // Taken frames are dropped before the buffer grows, so it holds at most one frame and a bit.
    if (m_start > 0 && (m_start == m_buffer.size() || m_start > m_buffer.size() / 2)) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    m_buffer.append(bytes);
    // A large frame gets its room once, instead of growing by doubling while it arrives, in fresh
    // memory that starts with it (a page's pixels then lie aligned).
    if (pending() >= kFrameHeader) {
        const quint32 length = qFromLittleEndian<quint32>(m_buffer.constData() + m_start);
        const qsizetype needed = kFrameHeader + qsizetype(length);
        // A length over the limit gets no room here; next() then marks the reader broken.
        if (qsizetype(length) <= m_maxBody && m_start + needed > m_buffer.capacity()) {
            QByteArray room;
            room.reserve(needed);
            room.append(QByteArrayView(m_buffer).sliced(m_start));
            m_buffer = std::move(room);
            m_start = 0;
        }
    }
}

std::optional<QByteArray> FrameReader::next() {
    if (m_broken || pending() < kFrameHeader)
        return std::nullopt;
    const quint32 length = qFromLittleEndian<quint32>(m_buffer.constData() + m_start);
    // A zero or oversized length breaks the stream for good, since later frame boundaries can no
    // longer be found.
    if (length == 0 || qsizetype(length) > m_maxBody) {
        m_broken = true;
        return std::nullopt;
    }
    // Only part of the frame has arrived: wait for more.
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
    // Clearing also lifts the broken mark, so a new helper's stream starts clean.
    m_buffer.clear();
    m_start = 0;
    m_broken = false;
}

} // namespace pdf_render
