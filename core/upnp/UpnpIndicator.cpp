// SPDX-License-Identifier: MIT
#include "core/upnp/UpnpIndicator.h"

#include "core/upnp/UpnpMapper.h"

namespace vexel {

// Tests for switched off first, because -5 would also pass the at-most-one test that gives
// failures and partial mappings their shared colour.
std::uint32_t upnpIndicatorColour(int upnpStatus) {
    if (upnpStatus == UpnpMapper::kSwitchedOff) {
        return 0xCC9900;
    }
    if (upnpStatus <= UpnpMapper::kOneMapped) {
        return 0x66FFFF;
    }
    if (upnpStatus == UpnpMapper::kBothMapped) {
        return 0x669900;
    }
    return 0;
}

}  // namespace vexel
