/*
 * Reads per-thread scheduler statistics from /proc and the process CPU clock. withoutWaiting uses
 * both readings taken at the start of a section to remove time spent waiting for a core.
 */
#include "common/run_queue_delay.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <ctime>

double RunQueueDelay::totalSeconds() {
    // Each thread's schedstat holds: time on a core, time waiting for one (ns), time slices.
    double total = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
        // A thread that has ended or cannot be read adds nothing, and value(1) gives 0 when the
        // field is missing.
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
    // For example, with 2.0 s elapsed, 0.5 s more waiting and 1.2 s of CPU time, the result is
    // max(1.5, 1.2) = 1.5 s.
    return std::max(elapsed - (totalSeconds() - delayStart), processorSeconds() - processorStart);
}
