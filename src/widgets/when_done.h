#pragma once

#include "services/localized_error.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <exception>
#include <functional>

namespace when_done_detail {

// Runs `body`; what it throws goes to `failed` as the error's text.
template <typename Body>
void reportingFailure(const std::function<void(const QString&)>& failed, Body&& body) {
    try {
        body();
    } catch (const LocalizedError& error) {
        if (failed)
            failed(error.message());
    } catch (const std::exception& error) {
        if (failed)
            failed(QString::fromUtf8(error.what()));
    } catch (...) {
        if (failed)
            failed(QString());
    }
}

} // namespace when_done_detail

// Runs `finished` with the finished future on the UI thread, but only while `owner` still exists: a
// screen closed meanwhile shows no message and opens nothing. A watcher rather than
// `QFuture::then(owner, ...)`, which in Qt 6.4 needs the owner alive when the future ends.
template <typename T>
void whenFinished(QObject* owner, QFuture<T> future, std::function<void(QFuture<T>)> finished) {
    auto* watcher = new QFutureWatcher<T>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner,
                     [watcher, finished = std::move(finished)] {
                         watcher->deleteLater();
                         finished(watcher->future());
                     });
    watcher->setFuture(future);
}

// Runs `done` with the future's result, or `failed` with the error's text, once the future
// finishes, while `owner` exists. A cancelled future or one without a result calls neither.
template <typename T>
void whenDone(QObject* owner, QFuture<T> future, std::function<void(const T&)> done,
              std::function<void(const QString&)> failed) {
    whenFinished<T>(owner, future, [done = std::move(done), failed = std::move(failed)](QFuture<T> finished) {
        when_done_detail::reportingFailure(failed, [&] {
            finished.waitForFinished(); // rethrows the failure
            if (finished.isCanceled() || finished.resultCount() == 0)
                return;
            const T result = finished.result();
            if (done)
                done(result);
        });
    });
}

// The same for operations without a result.
inline void whenDone(QObject* owner, QFuture<void> future, std::function<void()> done,
                     std::function<void(const QString&)> failed) {
    whenFinished<void>(owner, future,
                       [done = std::move(done), failed = std::move(failed)](QFuture<void> finished) {
                           when_done_detail::reportingFailure(failed, [&] {
                               finished.waitForFinished();
                               if (done && !finished.isCanceled())
                                   done();
                           });
                       });
}
