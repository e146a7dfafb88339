// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vexel {

// A notice holds at most 255 characters, so a long engine message cannot fill
// the screen; a longer UTF-8 text is cut after its 255th character, never
// inside one.
constexpr std::size_t kNotificationMaxCharacters = 255;

std::string cutNotificationText(std::string_view text);

}  // namespace vexel
