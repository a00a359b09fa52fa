#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <optional>
#include <variant>

// The messages between the editor and the PDF render helper. Each travels as one frame: a 32-bit
// little-endian body length, then the body: a type byte and the fields, integers little-endian,
// reals as IEEE doubles. Both ends check every frame: the helper reads documents from anywhere, and
// the editor believes nothing a helper says without checking it.
namespace pdf_render {

inline constexpr qsizetype kMaxDocumentBytes = 256 * 1024 * 1024;
// A page is drawn into at most this many pixels; larger views scale the picture up.
inline constexpr qint64 kMaxPagePixels = 16 * 1024 * 1024;
inline constexpr int kMaxPageSide = 16384;
inline constexpr int kMaxPages = 200000;
// The largest bodies: a request carrying a document, and an answer carrying a page picture or the
// sizes of every page.
inline constexpr qsizetype kMaxFrameBody = kMaxDocumentBytes + 64;
inline constexpr qsizetype kMaxReplyBody = kMaxPagePixels * 4 + 64;
inline constexpr qsizetype kFrameHeader = 4;

enum class Type : quint8 { open = 1, render = 2, opened = 11, openFailed = 12, page = 13, pageFailed = 14 };

// Editor to helper: the document to show from now on, replacing any earlier one. With a first page
// width, the helper draws the first page at firstPagePixels() right after its answer, unasked: the
// window would ask for it at once, and the picture then needs no second trip.
struct Open {
    quint32 document = 0;
    QByteArray bytes;
    qint32 firstPageWidth = 0;
};
// Editor to helper: one page drawn into `pixels`, keeping the page's proportions.
struct Render {
    quint32 document = 0;
    qint32 page = 0;
    QSize pixels;
};
// Helper to editor: the document's page sizes in points.
struct Opened {
    quint32 document = 0;
    QList<QSizeF> pageSizes;
};
struct OpenFailed {
    quint32 document = 0;
    // The document asks for a password, as opposed to being unreadable.
    bool locked = false;
};
// Helper to editor: a page's picture, ARGB32 premultiplied.
struct Page {
    quint32 document = 0;
    qint32 page = 0;
    QImage image;
};
struct PageFailed {
    quint32 document = 0;
    qint32 page = 0;
};

using Message = std::variant<Open, Render, Opened, OpenFailed, Page, PageFailed>;

// The whole frame, length included.
QByteArray encode(const Message& message);
// A page's frame up to its pixels, which follow it: `size` rows of premultiplied ARGB32, each
// width * 4 bytes. Lets a picture be written from where it was drawn.
QByteArray pageFrameHead(quint32 document, qint32 page, QSize size);
// A frame body read back; nullopt for anything malformed or out of bounds.
std::optional<Message> decode(QByteArray body);

// True when a render size is one the helper accepts: positive, within the side and pixel limits.
bool isAcceptedPageSize(QSize pixels);
// The first page drawn `width` pixels wide, in its proportions; empty when not accepted.
QSize firstPagePixels(QSizeF pagePoints, int width);

// Cuts a byte stream into frame bodies. A frame that claims more than `maxBody` bytes breaks the
// stream for good: nothing after it can be trusted to start a frame.
class FrameReader {
public:
    explicit FrameReader(qsizetype maxBody = kMaxFrameBody) : m_maxBody(maxBody) {}

    void append(QByteArrayView bytes);
    // The next complete body, or nullopt while it is incomplete or the stream is broken.
    std::optional<QByteArray> next();
    bool broken() const { return m_broken; }
    // Bytes received but not yet taken as frames.
    qsizetype pending() const { return m_buffer.size() - m_start; }
    void clear();

private:
    QByteArray m_buffer;
    qsizetype m_start = 0;
    qsizetype m_maxBody;
    bool m_broken = false;
};

} // namespace pdf_render
