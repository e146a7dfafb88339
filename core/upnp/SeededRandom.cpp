// SPDX-License-Identifier: MIT
#include "core/upnp/SeededRandom.h"

namespace vexel {

// Steps a 32-bit linear congruential state and returns its bits 16 to 30.
int SeededRandom::next() {
    m_state = (m_state * 1103515245ul + 12345ul) & 0xffffffffu;
    return static_cast<int>((m_state / 65536u) % (kMax + 1u));
}

}  // namespace vexel
