#pragma once

#include <cstdio>

// Prints each figure beside its limit and remembers whether every one held, for the exit code.
class LimitChecks {
public:
    explicit LimitChecks(int decimals = 2) : m_decimals(decimals) {}

    void operator()(const char* what, double value, double limit) {
        std::printf("%-64s %8.*f (limit %g)\n", what, m_decimals, value, limit);
        m_ok = m_ok && value <= limit;
    }
    bool ok() const { return m_ok; }
    int exitCode() const { return m_ok ? 0 : 1; }

private:
    int m_decimals;
    bool m_ok = true;
};
