#include "services/store/json_file_stream.h"

#include <cstring>

JsonFileStream::JsonFileStream(QFile& file, qsizetype bufferSize)
    : m_file(file), m_buffer(new char[size_t(bufferSize)]), m_size(bufferSize) {}

void JsonFileStream::writeLong(const char* data, qsizetype size) {
    // Large blocks (pictures) go straight to the file rather than through the buffer.
    if (size >= m_size / 16) {
        drain();
        writeThrough(data, size);
        return;
    }
    if (size > m_size - m_used)
        drain();
    std::memcpy(m_buffer.get() + m_used, data, size_t(size));
    m_used += size;
}

void JsonFileStream::makeRoom(size_t count) {
    drain();
    if (size_t(m_size) < count) { // a long string that needs escaping: grow for it
        m_buffer.reset(new char[count]);
        m_size = qsizetype(count);
    }
}

void JsonFileStream::drain() {
    writeThrough(m_buffer.get(), m_used);
    m_used = 0;
}

void JsonFileStream::writeThrough(const char* data, qsizetype size) {
    while (size > 0 && !m_failed) {
        const qint64 written = m_file.write(data, size);
        if (written <= 0) {
            m_failed = true;
            m_error = m_file.errorString();
            return;
        }
        data += written;
        size -= written;
    }
}
