// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/DownloadNotice.h"

namespace vexel {

enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageIcon { None, Error, Question, Warning, Information };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// The look of a message box: its buttons and its icon. Written as
// `MessageIcon::Error`, `MessageButtons::OkCancel` or
// `MessageButtons::YesNo | MessageIcon::Question`.
struct MessageStyle {
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;

    constexpr MessageStyle() = default;
    constexpr MessageStyle(MessageButtons shownButtons) : buttons(shownButtons) {}
    constexpr MessageStyle(MessageIcon shownIcon) : icon(shownIcon) {}
    constexpr MessageStyle(MessageButtons shownButtons, MessageIcon shownIcon)
        : buttons(shownButtons), icon(shownIcon) {}
    friend constexpr bool operator==(MessageStyle, MessageStyle) = default;
};

constexpr MessageStyle operator|(MessageButtons buttons, MessageIcon icon) {
    return {buttons, icon};
}
constexpr MessageStyle operator|(MessageIcon icon, MessageButtons buttons) {
    return {buttons, icon};
}

// The one way the core reaches the user: message boxes and notices. Callable
// from any thread; the implementation carries the call to the user-interface
// thread. Texts are already translated.
class UserPrompt {
public:
    virtual ~UserPrompt() = default;
    // Blocks until the user answers. Only for questions whose answer the
    // caller needs; a thread that exit waits for uses showMessage.
    virtual MessageAnswer messageBox(const std::string& text, const std::string& caption,
                                     MessageStyle style) = 0;
    // Shows a box and returns at once, without waiting for the user.
    virtual void showMessage(const std::string& text, const std::string& caption,
                             MessageStyle style) = 0;
    // Returns at once; the notice stays for timeoutMs milliseconds.
    virtual void notify(const std::string& text, int timeoutMs) = 0;
    // A finished or failed download; returns at once. Where the desktop has
    // no richer notices it is a plain notification.
    virtual void downloadNotice(const DownloadNotice& notice) {
        notify(notice.text, notice.timeoutMs);
    }
};

}  // namespace vexel
