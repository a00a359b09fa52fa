#pragma once

#include <map>
#include <mutex>
#include <thread>

// The benchmarks compare times measured on a machine that other work shares. Time a thread spends
// ready to run but waiting for a free core depends on that other work, not on the code measured;
// subtracting it leaves the time spent computing or waiting for the disk.
class RunQueueDelay {
public:
    // Seconds the process's threads have spent waiting for a core so far (0 where the system
    // does not tell).
    static double totalSeconds();
    // Processor time of the whole process so far: the least any section of it can have taken.
    static double processorSeconds();
    // `elapsed` seconds less the waiting for a core between the two readings, never below the
    // processor time spent in between.
    static double withoutWaiting(double elapsed, double delayStart, double processorStart);

    // Waiting for a core, like totalSeconds, of every thread that runs while the watch lives, also of
    // threads that end before it does: their counts leave /proc with them, so it reads them every
    // millisecond. Work handed to short-lived threads is then judged like work on long-lived ones.
    class Watch {
    public:
        Watch();
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        // Seconds waited since the watch started; stops following threads.
        double stop();
        // Processor time the watch itself took, known once stopped: not part of the work watched.
        double ownProcessorSeconds() const { return m_ownProcessor; }

    private:
        void sample();

        std::mutex m_mutex;
        std::map<long, double> m_start; // per thread: waiting when first seen (0 for new ones)
        std::map<long, double> m_last;  // per thread: waiting when last seen
        bool m_stopping = false;
        long m_self = 0;
        double m_ownProcessor = 0;
        std::thread m_thread;
    };
};
