// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vexel {

// Message-box styles and answers, with the values the product has always used.
namespace MessageStyle {
constexpr int Ok = 0x0;
constexpr int OkCancel = 0x1;
constexpr int YesNo = 0x4;
constexpr int IconError = 0x10;
constexpr int IconQuestion = 0x20;
constexpr int IconWarning = 0x30;
constexpr int IconInformation = 0x40;
}  // namespace MessageStyle

namespace MessageAnswer {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
}  // namespace MessageAnswer

// The one way the core reaches the user: message boxes and balloons. Callable
// from any thread; the implementation carries the call to the user-interface
// thread. Texts are already translated.
class UserPrompt {
public:
    virtual ~UserPrompt() = default;
    // Blocks until the user answers; returns a MessageAnswer value.
    virtual int messageBox(const std::string& text, const std::string& caption, int style) = 0;
    // Returns at once; the notice stays for timeoutMs milliseconds.
    virtual void balloon(const std::string& text, int timeoutMs) = 0;
};

}  // namespace vexel
