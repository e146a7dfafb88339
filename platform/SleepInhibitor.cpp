// SPDX-License-Identifier: MIT
#include "platform/SleepInhibitor.h"

namespace vexel {

// Acts only when the two settings differ; the result of acquire is not passed on.
void applySleepPrevention(bool wasOn, bool isOn, SleepInhibitor& inhibitor) {
    if (wasOn == isOn) {
        return;
    }
    if (isOn) {
        inhibitor.acquire();
        return;
    }
    inhibitor.release();
}

}  // namespace vexel
