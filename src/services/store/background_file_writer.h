#pragma once

#include <QFile>
#include <QString>
#include <memory>

// Writes buffers to an open file on its own thread, in order, while the caller fills the next
// ones (up to 8 wait their turn, so a writer late on a busy machine rarely stalls the caller);
// written buffers come back for reuse. On Linux each write is also sent towards the disk at once,
// and every 16 MB, while the writer waits for the caller, a flush of what is written so far runs
// on a third thread: the caller's final flush then waits for little more than the last buffers
// instead of the whole file. Those early flushes only add durability; their errors count as
// write errors, since the system reports a failed disk write only once.
class BackgroundFileWriter {
public:
    explicit BackgroundFileWriter(QFile& file);
    ~BackgroundFileWriter(); // waits for the buffers handed over and any early flush
    BackgroundFileWriter(const BackgroundFileWriter&) = delete;
    BackgroundFileWriter& operator=(const BackgroundFileWriter&) = delete;

    // Takes the first `used` bytes of `full` (`fullSize` bytes long) to write; waits while the
    // queue is full. Returns a free buffer of `size` bytes at least.
    std::unique_ptr<char[]> hand(std::unique_ptr<char[]> full, qsizetype fullSize, qsizetype used,
                                 qsizetype size);

    // Writes `size` bytes from the caller's memory after everything handed over; returns once
    // they are written.
    void writeBorrowed(const char* data, qsizetype size);

    // Waits until everything handed over is written and any early flush is done; false with the
    // first error after a failure (later buffers are then dropped).
    bool finish(QString& error);

private:
    class Private;
    std::unique_ptr<Private> d;
};
