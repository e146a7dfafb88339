// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace vexel {

// The UPnP status indicator's fill for an UpnpMapper status, as a colour
// reference 0x00BBGGRR: blue for switched off, yellow for no or one mapping
// and failures, green for both ports mapped, black for anything else.
std::uint32_t upnpIndicatorColour(int upnpStatus);

}  // namespace vexel
