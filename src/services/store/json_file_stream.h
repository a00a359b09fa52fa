#pragma once

#include <QFile>
#include <QString>
#include <cstddef>
#include <cstring>
#include <memory>

class BackgroundFileWriter;

// A RapidJSON output stream that writes to an open file through its own buffer, so a library of
// any size streams to disk without its text ever being held whole. Once a first buffer is full,
// buffers are written by a BackgroundFileWriter while the next one fills, so a large file costs
// the longer of producing and writing rather than their sum. The first write error is kept and later
// output dropped; check failed() after Flush().
class JsonFileStream {
public:
    using Ch = char;

    explicit JsonFileStream(QFile& file, qsizetype bufferSize = qsizetype(1) << 20);
    ~JsonFileStream();
    JsonFileStream(const JsonFileStream&) = delete;
    JsonFileStream& operator=(const JsonFileStream&) = delete;

    void Put(char c) {
        if (m_used == m_size)
            drain();
        m_buffer[m_used++] = c;
    }
    // Room for `count` more bytes through putUnsafe (RapidJSON reserves before each string).
    void reserve(size_t count) {
        if (size_t(m_size - m_used) < count)
            makeRoom(count);
    }
    void putUnsafe(char c) { m_buffer[m_used++] = c; }
    void fill(char c, size_t count) {
        reserve(count);
        std::memset(m_buffer.get() + m_used, c, count);
        m_used += qsizetype(count);
    }
    // Writing in place: room for `count` bytes at the returned address, then commit(end of what
    // was written). Nothing else may be written in between.
    char* claim(qsizetype count) {
        reserve(size_t(count));
        return m_buffer.get() + m_used;
    }
    void commit(const char* end) { m_used = end - m_buffer.get(); }
    // Bulk bytes, bypassing the writer (already-escaped JSON text). Short ones, most of a save's
    // writes, are copied inline.
    void write(const char* data, qsizetype size) {
        if (size <= 64 && size <= m_size - m_used) {
            std::memcpy(m_buffer.get() + m_used, data, size_t(size));
            m_used += size;
            return;
        }
        writeLong(data, size);
    }
    // Everything written so far is in the file (not yet flushed to the disk).
    void Flush();

    bool failed() const { return m_failed; }
    QString errorString() const { return m_error; }

    // Required by the stream concept; never called by writers.
    char Peek() const { return 0; }
    char Take() { return 0; }
    size_t Tell() const { return 0; }
    char* PutBegin() { return nullptr; }
    size_t PutEnd(char*) { return 0; }

private:
    void writeLong(const char* data, qsizetype size);
    void makeRoom(size_t count);
    void drain();
    void finishBackground();
    void writeThrough(const char* data, qsizetype size);

    QFile& m_file;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_size;
    qsizetype m_used = 0;
    std::unique_ptr<BackgroundFileWriter> m_background;
    bool m_failed = false;
    QString m_error;
};

// Found by argument-dependent lookup from RapidJSON's writers, in place of their generic
// byte-at-a-time versions.
inline void PutReserve(JsonFileStream& stream, size_t count) {
    stream.reserve(count);
}
inline void PutUnsafe(JsonFileStream& stream, char c) {
    stream.putUnsafe(c);
}
// Indentation in one go rather than a space at a time: most of an indented file's bytes.
inline void PutN(JsonFileStream& stream, char c, size_t count) {
    stream.fill(c, count);
}
