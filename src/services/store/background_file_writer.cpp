#include "services/store/background_file_writer.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// The loop both threads below run: wait for work or the stop, do one step with the lock held (the
// step may release it around slow work), tell the waiters, repeat; work handed over before the stop
// is still done.
class WorkLoop {
public:
    std::mutex mutex;
    std::condition_variable changed;

    template <class HasWork, class Step> void run(HasWork hasWork, Step step) {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return hasWork() || m_stop; });
            if (!hasWork())
                return;
            step(lock);
            changed.notify_all();
        }
    }

    void stop() {
        {
            std::lock_guard lock(mutex);
            m_stop = true;
        }
        changed.notify_all();
    }

private:
    bool m_stop = false;
};

#ifdef Q_OS_LINUX
constexpr qint64 kEarlyFlushBytes = qint64(16) << 20;

// Flushes a file's written data to the disk on its own thread, on request.
class EarlyFlusher {
public:
    explicit EarlyFlusher(int fd) : m_fd(fd), m_thread([this] { run(); }) {}

    ~EarlyFlusher() {
        m_loop.stop();
        m_thread.join();
    }

    // Starts a flush unless one is running (the next request after it covers the rest).
    void request() {
        {
            std::lock_guard lock(m_loop.mutex);
            if (m_running || m_failed || m_unsupported)
                return;
            m_requested = true;
        }
        m_loop.changed.notify_all();
    }

    // Waits for a running or requested flush; false with the error after a failed one.
    bool wait(QString& error) {
        std::unique_lock lock(m_loop.mutex);
        m_loop.changed.wait(lock, [this] { return !m_running && !m_requested; });
        error = m_error;
        return !m_failed;
    }

private:
    void run() {
        m_loop.run([this] { return m_requested; },
                   [this](std::unique_lock<std::mutex>& lock) { flush(lock); });
    }

    void flush(std::unique_lock<std::mutex>& lock) {
        m_requested = false;
        m_running = true;
        lock.unlock();
        const int result = ::fdatasync(m_fd);
        const int error = errno;
        lock.lock();
        m_running = false;
        if (result != 0) {
            if (error == EINVAL || error == EROFS) // no syncing on this file: the caller decides
                m_unsupported = true;
            else if (!m_failed) {
                m_failed = true;
                m_error = QString::fromLocal8Bit(std::strerror(error));
            }
        }
    }

    int m_fd;
    WorkLoop m_loop;
    bool m_requested = false;
    bool m_running = false;
    bool m_failed = false;
    bool m_unsupported = false;
    QString m_error;
    std::thread m_thread; // last: starts once the members above exist
};
#endif

} // namespace

class BackgroundFileWriter::Private {
    struct Buffer {
        std::unique_ptr<char[]> data;
        qsizetype size = 0;
        qsizetype used = 0;
        const char* borrowed = nullptr; // written from the caller's memory instead of `data`
    };
    // Buffers waiting at most: room for the writer thread to be late by a few time slices on a
    // busy machine before the caller waits.
    static constexpr size_t kMaxQueued = 8;

public:
    explicit Private(QFile& file) : m_file(file), m_thread([this] { run(); }) {}

    ~Private() {
        m_loop.stop();
        m_thread.join(); // after the buffers handed over
    }

    std::unique_ptr<char[]> hand(std::unique_ptr<char[]> full, qsizetype fullSize, qsizetype used,
                                 qsizetype size) {
        std::unique_lock lock(m_loop.mutex);
        m_loop.changed.wait(lock, [this] { return m_queue.size() < kMaxQueued; });
        m_queue.push_back({std::move(full), fullSize, used});
        Buffer free;
        if (!m_free.empty()) {
            free = std::move(m_free.back());
            m_free.pop_back();
        }
        lock.unlock();
        m_loop.changed.notify_all();
        if (!free.data || free.size < size)
            free.data.reset(new char[size_t(size)]);
        return std::move(free.data);
    }

    void writeBorrowed(const char* data, qsizetype size) {
        std::unique_lock lock(m_loop.mutex);
        m_loop.changed.wait(lock, [this] { return m_queue.size() < kMaxQueued; });
        m_queue.push_back({nullptr, 0, size, data});
        m_loop.changed.notify_all();
        m_loop.changed.wait(lock, [this] { return m_queue.empty() && !m_writing; });
    }

    bool finish(QString& error) {
        std::unique_lock lock(m_loop.mutex);
        m_loop.changed.wait(lock, [this] { return m_queue.empty() && !m_writing; });
#ifdef Q_OS_LINUX
        if (m_flusher && !m_failed && !m_flusher->wait(m_error))
            m_failed = true;
#endif
        error = m_error;
        return !m_failed;
    }

private:
    void run() {
        m_loop.run([this] { return !m_queue.empty(); },
                   [this](std::unique_lock<std::mutex>& lock) { writeNext(lock); });
    }

    void writeNext(std::unique_lock<std::mutex>& lock) {
        Buffer job = std::move(m_queue.front());
        m_queue.pop_front();
        m_writing = true;
        const bool skip = m_failed;
        lock.unlock();
        QString error;
        const bool written = skip || writeAll(job.borrowed ? job.borrowed : job.data.get(), job.used, error);
        lock.lock();
        if (!written) {
            m_failed = true;
            m_error = error;
        }
        const bool owned = !job.borrowed;
        if (owned)
            m_free.push_back(std::move(job));
        m_writing = false;
#ifdef Q_OS_LINUX
        // Only while the disk waits for the caller: where the disk is the slower side, one flush at
        // the end costs less than several on the way.
        if (owned && m_unflushed >= kEarlyFlushBytes && m_queue.empty() && !m_failed) {
            if (!m_flusher)
                m_flusher = std::make_unique<EarlyFlusher>(m_file.handle());
            m_flusher->request();
            m_unflushed = 0;
        }
#endif
    }

    bool writeAll(const char* data, qsizetype size, QString& error) {
        const qsizetype total = size;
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
        // Only starts the disk writes; it reports no error that the flushes would miss.
        ::sync_file_range(m_file.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
        m_unflushed += total;
#else
        Q_UNUSED(total);
#endif
        return true;
    }

    QFile& m_file;
    WorkLoop m_loop;
    std::deque<Buffer> m_queue; // handed over, not yet written
    std::vector<Buffer> m_free;
    bool m_writing = false;
    bool m_failed = false;
    QString m_error;
#ifdef Q_OS_LINUX
    qint64 m_unflushed = 0;                  // writer thread only
    std::unique_ptr<EarlyFlusher> m_flusher; // created by the writer thread, read after it is idle
#endif
    std::thread m_thread; // last: starts once the members above exist
};

BackgroundFileWriter::BackgroundFileWriter(QFile& file) : d(std::make_unique<Private>(file)) {}

BackgroundFileWriter::~BackgroundFileWriter() = default;

std::unique_ptr<char[]> BackgroundFileWriter::hand(std::unique_ptr<char[]> full, qsizetype fullSize,
                                                   qsizetype used, qsizetype size) {
    return d->hand(std::move(full), fullSize, used, size);
}

void BackgroundFileWriter::writeBorrowed(const char* data, qsizetype size) {
    d->writeBorrowed(data, size);
}

bool BackgroundFileWriter::finish(QString& error) {
    return d->finish(error);
}
