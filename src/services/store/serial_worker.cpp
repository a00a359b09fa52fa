/*
 * Runs posted tasks one at a time, in posting order, on a single thread it owns. post appends
 * under the mutex and wakes the loop. The destructor sets the stop flag, but the loop keeps
 * draining the queue before it returns, so the join waits for every queued task.
 */
#include "services/store/serial_worker.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace {

void lowerThisThreadsPriority() {
#if defined(Q_OS_LINUX)
    ::setpriority(PRIO_PROCESS, id_t(::gettid()), 5); // on Linux, per thread
#elif defined(Q_OS_WIN)
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#endif
}

} // namespace

SerialWorker::SerialWorker(bool background) : m_thread([this, background] { loop(background); }) {}

SerialWorker::~SerialWorker() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void SerialWorker::post(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void SerialWorker::loop(bool background) {
    if (background)
        lowerThisThreadsPriority();
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            // The queue is empty here only when stopping; any tasks still queued at stop run
            // first.
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // The task runs outside the lock, so a task can post further tasks without deadlock.
        task();
    }
}
