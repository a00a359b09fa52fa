#include "services/store/json_file_stream.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

// Writes handed-over buffers on its own thread, one at a time, and gives back the previous one for
// reuse. After each buffer the system is asked to start sending the written pages to the disk, so
// that the final flush waits for little more than the last buffer.
class JsonFileStream::BackgroundWriter {
public:
    explicit BackgroundWriter(QFile& file) : m_file(file), m_thread([this] { run(); }) {}

    ~BackgroundWriter() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join(); // after any buffer still being written
    }

    // Takes the first `used` bytes of `full` to write; returns a free buffer of `size` bytes at least.
    std::unique_ptr<char[]> hand(std::unique_ptr<char[]> full, qsizetype fullSize, qsizetype used,
                                 qsizetype size) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_busy; });
        std::unique_ptr<char[]> free = std::move(m_spare);
        const qsizetype freeSize = m_spareSize;
        m_job = std::move(full);
        m_jobSize = fullSize;
        m_jobUsed = used;
        m_busy = true;
        lock.unlock();
        m_changed.notify_all();
        if (!free || freeSize < size)
            free.reset(new char[size_t(size)]);
        return free;
    }

    // Waits until every buffer handed over is written; returns false with the error after a failure.
    bool wait(QString& error) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_busy; });
        error = m_error;
        return !m_failed;
    }

private:
    void run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_busy || m_stop; });
            if (!m_busy)
                return;
            const bool skip = m_failed;
            lock.unlock();
            QString error;
            const bool written = skip || writeAll(m_job.get(), m_jobUsed, error);
            lock.lock();
            if (!written) {
                m_failed = true;
                m_error = error;
            }
            m_spare = std::move(m_job);
            m_spareSize = m_jobSize;
            m_busy = false;
            m_changed.notify_all();
        }
    }

    bool writeAll(const char* data, qsizetype size, QString& error) {
        while (size > 0) {
            const qint64 written = m_file.write(data, size);
            if (written <= 0) {
                error = m_file.errorString();
                return false;
            }
            data += written;
            size -= written;
        }
#ifdef Q_OS_LINUX
        // Only starts the disk writes; durability still comes from the caller's flush.
        ::sync_file_range(m_file.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
        return true;
    }

    QFile& m_file;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::unique_ptr<char[]> m_job; // being written while m_busy
    qsizetype m_jobSize = 0;
    qsizetype m_jobUsed = 0;
    std::unique_ptr<char[]> m_spare;
    qsizetype m_spareSize = 0;
    bool m_busy = false;
    bool m_stop = false;
    bool m_failed = false;
    QString m_error;
    std::thread m_thread; // last: starts once the members above exist
};

JsonFileStream::JsonFileStream(QFile& file, qsizetype bufferSize)
    : m_file(file), m_buffer(new char[size_t(bufferSize)]), m_size(bufferSize) {}

JsonFileStream::~JsonFileStream() = default;

void JsonFileStream::writeLong(const char* data, qsizetype size) {
    // Large blocks (pictures) go straight to the file rather than through the buffer.
    if (size >= m_size / 16) {
        Flush();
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

// The buffer is (nearly) full and more output follows: it goes to the background writer.
void JsonFileStream::drain() {
    if (m_used == 0)
        return;
    if (m_failed) {
        m_used = 0;
        return;
    }
    if (!m_background)
        m_background = std::make_unique<BackgroundWriter>(m_file);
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
    if (!m_background->wait(error) && !m_failed) {
        m_failed = true;
        m_error = error;
    }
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
