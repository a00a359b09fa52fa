#include "services/store/library_reader.h"

#include "models/exact_json.h"
#include "services/store/mapped_file.h"

#include <QFile>
#include <cstring>
#include <memory>
#include <rapidjson/document.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr size_t kTreeBufferSize = size_t(1) << 20;
// Maps nest a handful of levels. A file with deeper elements is parsed without recursion, more
// slowly, so that no file can exhaust the stack.
constexpr int kRecursionLimit = 64;

struct InvalidLibrary {};

bool isJsonSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Passes parse events on to the tree, refusing to go deeper than the limit.
class DepthLimiter {
public:
    explicit DepthLimiter(rapidjson::Document& tree) : m_tree(tree) {}
    bool tooDeep() const { return m_tooDeep; }

    bool Null() { return m_tree.Null(); }
    bool Bool(bool b) { return m_tree.Bool(b); }
    bool Int(int i) { return m_tree.Int(i); }
    bool Uint(unsigned u) { return m_tree.Uint(u); }
    bool Int64(int64_t i) { return m_tree.Int64(i); }
    bool Uint64(uint64_t u) { return m_tree.Uint64(u); }
    bool Double(double d) { return m_tree.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return m_tree.RawNumber(s, n, copy); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return m_tree.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return m_tree.Key(s, n, copy); }
    bool StartObject() { return enter() && m_tree.StartObject(); }
    bool EndObject(rapidjson::SizeType n) { return leave() && m_tree.EndObject(n); }
    bool StartArray() { return enter() && m_tree.StartArray(); }
    bool EndArray(rapidjson::SizeType n) { return leave() && m_tree.EndArray(n); }

private:
    bool enter() {
        m_tooDeep = ++m_depth > kRecursionLimit;
        return !m_tooDeep;
    }
    bool leave() {
        --m_depth;
        return true;
    }

    rapidjson::Document& m_tree;
    int m_depth = 0;
    bool m_tooDeep = false;
};

class LibraryParser {
public:
    explicit LibraryParser(MappedFile& file)
        : m_file(file), m_text(file.data()), m_size(file.size()), m_treeBuffer(new char[kTreeBufferSize]) {}

    LibraryLoadResult run() {
        if (m_size >= 3 && std::memcmp(m_text, "\xEF\xBB\xBF", 3) == 0)
            m_pos = 3;
        skipSpace();
        if (m_pos == m_size)
            return {}; // empty or white space only: a valid empty library
        expect('[');
        skipSpace();
        if (m_pos < m_size && m_text[m_pos] == ']') {
            ++m_pos;
        } else {
            for (;;) {
                readElement();
                skipSpace();
                if (m_pos < m_size && m_text[m_pos] == ',') {
                    ++m_pos;
                    skipSpace();
                    continue;
                }
                expect(']');
                break;
            }
        }
        skipSpace();
        if (m_pos != m_size || m_file.wasTruncated())
            throw InvalidLibrary();
        return std::move(m_result);
    }

private:
    void skipSpace() {
        while (m_pos < m_size && isJsonSpace(m_text[m_pos]))
            ++m_pos;
    }

    void expect(char c) {
        if (m_pos >= m_size || m_text[m_pos] != c)
            throw InvalidLibrary();
        ++m_pos;
    }

    // Parses the value at m_pos in place (its strings stay in the file's memory; only pages
    // holding a string's end are copied). Returns the length of its text, or -1 when it nests
    // deeper than the recursive parser may go.
    qint64 parseValue(rapidjson::Document& tree) {
        constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseStopWhenDoneFlag |
                                    rapidjson::kParseNumbersAsStringsFlag;
        rapidjson::InsituStringStream in(m_text + m_pos);
        bool tooDeep = false;
        bool parsed = false;
        auto generate = [&](rapidjson::Document& handler) {
            if (m_iterative) {
                ExactNumbers<rapidjson::Document> exact(handler);
                parsed = !m_reader.Parse<kFlags | rapidjson::kParseIterativeFlag>(in, exact).IsError();
            } else {
                DepthLimiter limited(handler);
                ExactNumbers<DepthLimiter> exact(limited);
                parsed = !m_reader.Parse<kFlags>(in, exact).IsError();
                tooDeep = limited.tooDeep();
            }
            return parsed;
        };
        tree.Populate(generate);
        if (tooDeep)
            return -1;
        if (!parsed)
            throw InvalidLibrary();
        return qint64(in.Tell());
    }

    // The recursive parse stopped half-way and changed the text in place: go on from a fresh copy
    // of the file, without recursion.
    void switchToIterative() {
        m_slowCopy = m_file.original(0, m_size);
        if (m_slowCopy.size() != m_size)
            throw InvalidLibrary();
        m_text = m_slowCopy.data(); // QByteArray keeps a terminator after its data
        m_iterative = true;
    }

    void readElement() {
        if (m_pos >= m_size)
            throw InvalidLibrary();
        rapidjson::MemoryPoolAllocator<> pool(m_treeBuffer.get(), kTreeBufferSize);
        rapidjson::Document tree(&pool);
        qint64 length = parseValue(tree);
        if (length < 0) {
            switchToIterative();
            rapidjson::Document deepTree(&pool);
            length = parseValue(deepTree);
            consume(deepTree, length);
        } else {
            consume(tree, length);
        }
    }

    void consume(const rapidjson::Document& element, qint64 length) {
        if (m_pos + length > m_size)
            throw InvalidLibrary(); // ran into the zeros past the end
        if (element.IsObject()) {
            try {
                m_result.maps.append(ZarnMap::fromJson(element));
            } catch (const JsonReadError&) {
                // The in-place parse rewrote the text; the file still holds it as it was.
                QByteArray text = m_file.original(m_pos, length);
                if (text.isEmpty())
                    throw InvalidLibrary();
                m_result.unreadableMaps.append(std::move(text));
            }
        }
        m_pos += length;
        if (!m_iterative)
            m_file.advanceTo(m_pos);
    }

    MappedFile& m_file;
    char* m_text;
    qint64 m_size;
    qint64 m_pos = 0;
    bool m_iterative = false;
    QByteArray m_slowCopy;
    rapidjson::Reader m_reader;           // keeps its buffers from one map to the next
    std::unique_ptr<char[]> m_treeBuffer; // one map's tree fits here in most libraries
    LibraryLoadResult m_result;
};

// A load's buffers are large and short-lived; hand them back to the system rather than keep them.
void releaseFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

namespace {

template <typename Source> std::optional<LibraryLoadResult> readMapped(Source& source) {
    std::optional<LibraryLoadResult> result;
    try {
        MappedFile file(source);
        if (file.isValid())
            result = LibraryParser(file).run();
    } catch (const InvalidLibrary&) {
    } catch (const std::exception&) {
        // Out of memory or the like: this source gives nothing, the next one may.
    }
    releaseFreedMemory();
    return result;
}

} // namespace

std::optional<LibraryLoadResult> LibraryReader::readFile(const QString& path) {
    if (!QFile::exists(path))
        return std::nullopt;
    return readMapped(path);
}

std::optional<LibraryLoadResult> LibraryReader::read(QIODevice& device) {
    return readMapped(device);
}
