// SPDX-License-Identifier: MIT
#pragma once

namespace vexel {

// The C library's classic portable generator: values 0 to 32767, the same
// sequence for the same seed on every system, so a test can know the ports a
// run will try first.
class SeededRandom {
public:
    static constexpr int kMax = 32767;

    explicit SeededRandom(unsigned seed) : m_state(seed) {}
    int next();

private:
    unsigned long m_state;
};

}  // namespace vexel
