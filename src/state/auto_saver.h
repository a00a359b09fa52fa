#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <functional>

class QTimer;

// When the library is written: kDelayMs after the last of a burst of edits, or at once when asked.
// It also watches the writes: only the latest one's failure is reported, since a later write
// replaces or retries the earlier ones.
class AutoSaver : public QObject {
    Q_OBJECT

public:
    static constexpr int kDelayMs = 650;

    // `save` writes the library (and hands the write to `watch`); `failed` hears the reason of a
    // failed latest write, empty when unknown.
    AutoSaver(std::function<void()> save, std::function<void(const QString& reason)> failed,
              QObject* parent = nullptr);

    // (Re)starts the delay.
    void schedule();
    void cancel();
    bool isPending() const;

    // Follows one write asked for now; gives it back.
    QFuture<void> watch(QFuture<void> write);

private:
    void report(quint64 generation, const QString& reason);

    std::function<void()> m_save;
    std::function<void(const QString&)> m_failed;
    QTimer* m_timer;
    // Counts writes asked for.
    quint64 m_generation = 0;
};
