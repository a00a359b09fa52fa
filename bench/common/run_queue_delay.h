#pragma once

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
};
