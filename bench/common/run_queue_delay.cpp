#include "common/run_queue_delay.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <ctime>
#include <future>
#include <unistd.h>

double RunQueueDelay::totalSeconds() {
    // Each thread's schedstat holds: time on a core, time waiting for one (ns), time slices.
    double total = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (stat.open(QIODevice::ReadOnly))
            total += double(stat.readAll().split(' ').value(1).toLongLong()) / 1e9;
    }
    return total;
}

double RunQueueDelay::processorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double RunQueueDelay::withoutWaiting(double elapsed, double delayStart, double processorStart) {
    return std::max(elapsed - (totalSeconds() - delayStart), processorSeconds() - processorStart);
}

namespace {

// Each live thread's waiting for a core so far, by thread id.
std::map<long, double> waitingByThread() {
    std::map<long, double> result;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (stat.open(QIODevice::ReadOnly))
            result[task.toLong()] = double(stat.readAll().split(' ').value(1).toLongLong()) / 1e9;
    }
    return result;
}

} // namespace

RunQueueDelay::Watch::Watch() : m_start(waitingByThread()) {
    m_last = m_start;
    std::promise<long> self;
    std::future<long> started = self.get_future();
    m_thread = std::thread([this, &self] {
        self.set_value(long(gettid()));
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            lock.lock();
            sample();
        }
        timespec own{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &own);
        m_ownProcessor = double(own.tv_sec) + double(own.tv_nsec) / 1e9;
    });
    m_self = started.get();
}

RunQueueDelay::Watch::~Watch() {
    stop();
}

void RunQueueDelay::Watch::sample() {
    for (const auto& [thread, waiting] : waitingByThread()) {
        if (thread != m_self)
            m_last[thread] = waiting;
    }
}

double RunQueueDelay::Watch::stop() {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping && !m_thread.joinable())
            return 0;
        m_stopping = true;
        sample();
    }
    if (m_thread.joinable())
        m_thread.join();
    double total = 0;
    for (const auto& [thread, waiting] : m_last) {
        const auto start = m_start.find(thread);
        total += waiting - (start == m_start.end() ? 0 : start->second);
    }
    return total;
}
