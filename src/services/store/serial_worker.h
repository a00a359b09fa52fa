#pragma once

#include <QFuture>
#include <QPromise>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

// One background thread running tasks strictly in the order they were given. Its futures come from
// promises, so waiting on one never runs the task on the waiting thread (as QtConcurrent's may,
// out of order).
class SerialWorker {
public:
    // A background worker runs below the priority of the thread that asks, so that thread (the
    // interface) keeps answering while long work such as a library save runs.
    explicit SerialWorker(bool background = false);
    // Runs what is queued, then stops.
    ~SerialWorker();

    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    void post(std::function<void()> task);

    // Runs `function` on the worker; its result or exception reaches the future.
    template <class Function> auto run(Function function) -> QFuture<std::invoke_result_t<Function>> {
        using Result = std::invoke_result_t<Function>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        post([promise, function = std::move(function)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>)
                    function();
                else
                    promise->addResult(function());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

private:
    void loop(bool background);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::thread m_thread;
};
