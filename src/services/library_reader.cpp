#include "services/library_reader.h"

#include <QFile>
#include <cstring>
#include <memory>
#include <rapidjson/document.h>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr qsizetype kChunkSize = qsizetype(4) << 20;
constexpr size_t kTreeBufferSize = size_t(1) << 20;

struct InvalidLibrary {};

bool isJsonSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Walks the top-level array with a light scanner that only finds where each element ends, then
// hands each element, whole and in place, to RapidJSON. The buffer holds the element being
// scanned plus one chunk and is reused from one element to the next.
class LibraryScanner {
public:
    explicit LibraryScanner(QFile& file) : m_file(file), m_treeBuffer(new char[kTreeBufferSize]) {}

    LibraryLoadResult run() {
        skipByteOrderMark();
        skipSpace();
        if (atEnd())
            return {}; // empty or white space only: a valid empty library
        if (current() != '[')
            throw InvalidLibrary();
        ++m_pos;
        skipSpace();
        if (!atEnd() && current() == ']') {
            ++m_pos;
        } else {
            for (;;) {
                readElement();
                skipSpace();
                if (atEnd())
                    throw InvalidLibrary();
                const char c = current();
                ++m_pos;
                if (c == ']')
                    break;
                if (c != ',')
                    throw InvalidLibrary();
                skipSpace();
            }
        }
        skipSpace();
        if (!atEnd())
            throw InvalidLibrary();
        recoverUnreadableText();
        return std::move(m_result);
    }

private:
    struct Span {
        qint64 offset;
        qsizetype length;
    };

    // Keeps the bytes from m_keep on, reads one more chunk; false at the end of the file.
    bool loadMore() {
        if (m_eof)
            return false;
        if (m_keep > 0) {
            std::memmove(m_buffer.get(), m_buffer.get() + m_keep, size_t(m_length - m_keep));
            m_length -= m_keep;
            m_pos -= m_keep;
            m_bufferOffset += m_keep;
            m_keep = 0;
        }
        const qsizetype needed = m_length + kChunkSize + 1; // + 1 for the terminator of an in-place parse
        if (needed > m_capacity) {
            const qsizetype capacity = std::max(needed, m_capacity * 2);
            std::unique_ptr<char[]> grown(new char[size_t(capacity)]);
            std::memcpy(grown.get(), m_buffer.get(), size_t(m_length));
            m_buffer = std::move(grown);
            m_capacity = capacity;
        }
        const qint64 read = m_file.read(m_buffer.get() + m_length, kChunkSize);
        if (read < 0)
            throw InvalidLibrary();
        if (read == 0) {
            m_eof = true;
            return false;
        }
        m_length += read;
        return true;
    }

    bool atEnd() { return m_pos == m_length && !loadMore(); }
    char current() const { return m_buffer[m_pos]; }

    void skipByteOrderMark() {
        while (m_length < 3 && loadMore()) {
        }
        if (m_length >= 3 && std::memcmp(m_buffer.get(), "\xEF\xBB\xBF", 3) == 0)
            m_pos = 3;
    }

    void skipSpace() {
        while (!atEnd() && isJsonSpace(current()))
            ++m_pos;
        m_keep = m_pos;
    }

    // From just after an opening quote to just after the closing one.
    void skipString() {
        for (;;) {
            const char* start = m_buffer.get() + m_pos;
            const auto* quote = static_cast<const char*>(std::memchr(start, '"', size_t(m_length - m_pos)));
            if (!quote) {
                m_pos = m_length;
                if (!loadMore())
                    throw InvalidLibrary();
                continue;
            }
            qsizetype q = quote - m_buffer.get();
            qsizetype backslashes = 0;
            while (m_buffer[q - 1 - backslashes] == '\\') // the opening quote stops this walk
                ++backslashes;
            m_pos = q + 1;
            if (backslashes % 2 == 0)
                return;
        }
    }

    // Finds the end of the element at m_pos; the element keeps its bytes in the buffer.
    void scanElement() {
        m_keep = m_pos;
        const char first = current();
        if (first == '{' || first == '[') {
            qsizetype depth = 0;
            for (;;) {
                if (atEnd())
                    throw InvalidLibrary();
                const char c = current();
                ++m_pos;
                if (c == '"') {
                    skipString();
                } else if (c == '{' || c == '[') {
                    ++depth;
                } else if (c == '}' || c == ']') {
                    if (--depth == 0)
                        return;
                }
            }
        }
        if (first == '"') {
            ++m_pos;
            skipString();
            return;
        }
        // A number, true, false, null or garbage: up to the next delimiter; the parser judges it.
        while (!atEnd()) {
            const char c = current();
            if (isJsonSpace(c) || c == ',' || c == ']' || c == '[' || c == '{' || c == '}' || c == '"')
                break;
            ++m_pos;
        }
        if (m_pos == m_keep)
            throw InvalidLibrary();
    }

    void readElement() {
        if (atEnd())
            throw InvalidLibrary();
        scanElement();
        const qsizetype start = m_keep;
        const qsizetype length = m_pos - start;
        char* text = m_buffer.get() + start;
        // The parser stops at a terminator: lend it the byte after the element for the moment.
        const char saved = text[length];
        text[length] = '\0';
        {
            rapidjson::MemoryPoolAllocator<> pool(m_treeBuffer.get(), kTreeBufferSize);
            rapidjson::Document element(&pool);
            element.ParseInsitu<rapidjson::kParseIterativeFlag>(text);
            if (element.HasParseError())
                throw InvalidLibrary();
            if (element.IsObject()) {
                try {
                    m_result.maps.append(ZarnMap::fromJson(element));
                } catch (const JsonReadError&) {
                    m_unreadable.append({m_bufferOffset + start, length});
                }
            }
        }
        text[length] = saved;
        m_keep = m_pos;
    }

    // The in-place parse rewrote the buffer; the file still holds the original text.
    void recoverUnreadableText() {
        for (const Span& span : std::as_const(m_unreadable)) {
            if (!m_file.seek(span.offset))
                throw InvalidLibrary();
            QByteArray text = m_file.read(span.length);
            if (text.size() != span.length)
                throw InvalidLibrary();
            m_result.unreadableMaps.append(std::move(text));
        }
    }

    QFile& m_file;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_capacity = 0;
    qsizetype m_length = 0;    // bytes loaded in the buffer
    qint64 m_bufferOffset = 0; // file offset of the buffer's first byte
    qsizetype m_pos = 0;       // scan position
    qsizetype m_keep = 0;      // first byte still needed
    bool m_eof = false;
    std::unique_ptr<char[]> m_treeBuffer; // one element's tree fits here in most libraries
    QList<Span> m_unreadable;
    LibraryLoadResult m_result;
};

// A load's buffers are large and short-lived; hand them back to the system rather than keep them.
void releaseFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

std::optional<LibraryLoadResult> LibraryReader::readFile(const QString& path) {
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    std::optional<LibraryLoadResult> result;
    try {
        LibraryScanner scanner(file);
        result = scanner.run();
    } catch (const InvalidLibrary&) {
    } catch (const std::exception&) {
        // Out of memory or the like: this source gives nothing, the next one may.
    }
    releaseFreedMemory();
    return result;
}
