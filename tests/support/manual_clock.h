#pragma once

#include "utils/monotonic_clock.h"

#include <memory>

// A monotonic clock that moves only when the test moves it; the sources it hands out share its time.
class ManualClock {
public:
    MonotonicClock source() const {
        return [now = m_now] { return *now; };
    }
    void advance(qint64 ms) { *m_now += ms; }
    void set(qint64 ms) { *m_now = ms; }

private:
    std::shared_ptr<qint64> m_now = std::make_shared<qint64>(0);
};
