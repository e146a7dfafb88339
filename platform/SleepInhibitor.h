// SPDX-License-Identifier: MIT
#pragma once

namespace vexel {

// Keeps the computer from going to sleep while it is held.
class SleepInhibitor {
public:
    virtual ~SleepInhibitor() = default;
    // Takes the lock; true when it is held afterwards. Taking it twice keeps one.
    virtual bool acquire() = 0;
    // Gives the lock back; nothing happens when none is held.
    virtual void release() = 0;
    virtual bool held() const = 0;
};

// Sleep prevention after a change of the setting: taken when it was switched
// on, given back when switched off, untouched when unchanged.
void applySleepPrevention(bool wasOn, bool isOn, SleepInhibitor& inhibitor);

}  // namespace vexel
