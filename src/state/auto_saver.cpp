#include "state/auto_saver.h"

#include "services/store/storage_error.h"

#include <QTimer>

AutoSaver::AutoSaver(std::function<void()> save, std::function<void(const QString&)> failed, QObject* parent)
    : QObject(parent), m_save(std::move(save)), m_failed(std::move(failed)), m_timer(new QTimer(this)) {
    m_timer->setSingleShot(true);
    // Precise, so a burst of edits is saved 650 ms after the last one, not a few percent sooner.
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(kDelayMs);
    // Nobody waits for an autosave; a failure reaches the user through `failed`.
    connect(m_timer, &QTimer::timeout, this, [this] { m_save(); });
}

void AutoSaver::schedule() {
    m_timer->start();
}

void AutoSaver::cancel() {
    m_timer->stop();
}

bool AutoSaver::isPending() const {
    return m_timer->isActive();
}

QFuture<void> AutoSaver::watch(QFuture<void> write) {
    const quint64 generation = ++m_generation;
    write.then(this, [this, generation](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (const StorageError& error) {
            report(generation, error.reason());
        } catch (const std::exception& error) {
            report(generation, QString::fromLocal8Bit(error.what()));
        } catch (...) {
            report(generation, QString());
        }
    });
    return write;
}

void AutoSaver::report(quint64 generation, const QString& reason) {
    // A newer write is on its way and tries again; only its outcome matters.
    if (generation == m_generation)
        m_failed(reason);
}
