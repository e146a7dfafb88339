// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/UserPrompt.h"

namespace vexel {

// What an engine on another machine tells the user, with the engine's name in
// front, so notices of several engines can be told apart. Its files are on
// that machine: notices carry no local path, and offer no folder to open.
class NamedEnginePrompt : public UserPrompt {
public:
    NamedEnginePrompt(UserPrompt& prompt, std::string engineName);

    MessageAnswer messageBox(const std::string& text, const std::string& caption,
                             MessageStyle style) override;
    void showMessage(const std::string& text, const std::string& caption,
                     MessageStyle style) override;
    void balloon(const std::string& text, int timeoutMs) override;
    void downloadNotice(const DownloadNotice& notice) override;

private:
    std::string named(const std::string& text) const;

    UserPrompt& m_prompt;
    std::string m_engineName;
};

}  // namespace vexel
