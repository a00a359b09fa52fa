#include "common/run_queue_delay.h"

#include <QDir>
#include <QFile>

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
