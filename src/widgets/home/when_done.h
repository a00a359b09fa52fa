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
    }
}

} // namespace when_done_detail

// Runs `done` with the future's result, or `failed` with the error's text, on the UI thread once
// the future finishes, but only while `owner` still exists: a screen closed meanwhile shows no
// message and opens nothing.
template <typename T>
void whenDone(QObject* owner, QFuture<T> future, std::function<void(const T&)> done,
              std::function<void(const QString&)> failed) {
    auto* watcher = new QFutureWatcher<T>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, done, failed] {
        watcher->deleteLater();
        QFuture<T> finished = watcher->future();
        when_done_detail::reportingFailure(failed, [&] {
            finished.waitForFinished(); // rethrows the failure
            if (finished.isCanceled() || finished.resultCount() == 0)
                return;
            const T result = finished.result();
            if (done)
                done(result);
        });
    });
    watcher->setFuture(future);
}

// The same for operations without a result.
inline void whenDone(QObject* owner, QFuture<void> future, std::function<void()> done,
                     std::function<void(const QString&)> failed) {
    auto* watcher = new QFutureWatcher<void>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, done, failed] {
        watcher->deleteLater();
        when_done_detail::reportingFailure(failed, [&] {
            watcher->future().waitForFinished();
            if (done && !watcher->future().isCanceled())
                done();
        });
    });
    watcher->setFuture(future);
}
