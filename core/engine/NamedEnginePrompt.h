// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <string>

#include "platform/UserPrompt.h"

namespace vexel {

// What an engine tells the user, with the engine's name in front while more
// than one engine is kept, so their notices can be told apart. The files of
// an engine on another machine are there: its notices carry no local path,
// and offer no folder to open.
class NamedEnginePrompt : public UserPrompt {
public:
    enum class Files { Here, Elsewhere };

    NamedEnginePrompt(UserPrompt& prompt, std::string engineName, Files files);

    // Whether texts get the name; they do from the start. Any thread.
    void setNamed(bool named) { m_named = named; }

    MessageAnswer messageBox(const std::string& text, const std::string& caption,
                             MessageStyle style) override;
    void showMessage(const std::string& text, const std::string& caption,
                     MessageStyle style) override;
    void notify(const std::string& text, int timeoutMs) override;
    void downloadNotice(const DownloadNotice& notice) override;

private:
    std::string named(const std::string& text) const;

    UserPrompt& m_prompt;
    const std::string m_engineName;
    const Files m_files;
    std::atomic<bool> m_named{true};
};

}  // namespace vexel
