#include "services/store/json_file_stream.h"

#include "services/store/background_file_writer.h"

#include <cstring>

JsonFileStream::JsonFileStream(QFile& file, qsizetype bufferSize)
    : m_file(file), m_buffer(new char[size_t(bufferSize)]), m_size(bufferSize) {}

JsonFileStream::~JsonFileStream() = default;

void JsonFileStream::writeLong(const char* data, qsizetype size) {
    // Large blocks (pictures) go to the file from where they are, after the buffered bytes.
    if (size >= m_size / 16) {
        if (!m_background) {
            writeThrough(m_buffer.get(), m_used);
            m_used = 0;
            writeThrough(data, size);
        } else if (!m_failed) {
            drain();
            m_background->writeBorrowed(data, size);
        }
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

// The buffer is (nearly) full and more output follows: it goes to the background writer.
void JsonFileStream::drain() {
    if (m_used == 0)
        return;
    if (m_failed) {
        m_used = 0;
        return;
    }
    if (!m_background)
        m_background = std::make_unique<BackgroundFileWriter>(m_file);
    m_buffer = m_background->hand(std::move(m_buffer), m_size, m_used, m_size);
    m_used = 0;
}

void JsonFileStream::Flush() {
    if (!m_background) { // small files never start a thread
        writeThrough(m_buffer.get(), m_used);
        m_used = 0;
        return;
    }
    drain();
    finishBackground();
}

void JsonFileStream::finishBackground() {
    QString error;
    if (!m_background->finish(error) && !m_failed) {
        m_failed = true;
        m_error = error;
    }
    m_background.reset(); // its threads end before the caller closes the file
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
