/*
 * Collects small writes in a fixed buffer and sends them to the file when it fills; writes at
 * least the buffer's size go straight to the file. After the first failed file write, later writes
 * are dropped and the file's error text is kept.
 */
#include "services/json_file_stream.h"

#include <cstring>

JsonFileStream::JsonFileStream(QFile& file, qsizetype bufferSize)
    : m_file(file), m_buffer(new char[size_t(bufferSize)]), m_size(bufferSize) {}

void JsonFileStream::write(const char* data, qsizetype size) {
    if (size <= m_size - m_used) {
        std::memcpy(m_buffer.get() + m_used, data, size_t(size));
        m_used += size;
        return;
    }
    drain();
    // With a 4096-byte buffer holding 3000 bytes, a 2000-byte write drains those 3000 and is then
    // buffered.
    if (size < m_size) {
        std::memcpy(m_buffer.get(), data, size_t(size));
        m_used = size;
    } else {
        writeThrough(data, size);
    }
}

void JsonFileStream::drain() {
    writeThrough(m_buffer.get(), m_used);
    m_used = 0;
}

void JsonFileStream::writeThrough(const char* data, qsizetype size) {
    // The file may take only part of the bytes, so the loop writes the rest.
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
