// SPDX-License-Identifier: MIT
#pragma once

#include <ctime>

namespace vexel {

// A timer that goes off at a time of the wall clock, however the clock gets
// there: a suspend that sleeps past the time makes it go off on resume, and a
// clock set by hand or by time synchronisation is reported, so the caller
// works out its next time again. The user-interface thread watches fd() for
// reading and then calls read().
class WallClockTimer {
public:
    enum class Wake {
        // The time has come.
        Fired,
        // The clock was set: the time may have come or be further away.
        ClockChanged,
        // Nothing to read (woken for another reason, or disarmed).
        Nothing,
    };

    virtual ~WallClockTimer() = default;

    // Goes off at `when` (seconds since the epoch), at once when that has
    // passed; replaces an earlier time. False when the system refused.
    virtual bool armAt(std::time_t when) = 0;
    virtual void disarm() = 0;
    // Readable once the timer went off or the clock was changed; -1 when the
    // timer could not be made.
    virtual int fd() const = 0;
    // Never blocks.
    virtual Wake read() = 0;
};

}  // namespace vexel
