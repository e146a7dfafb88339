// SPDX-License-Identifier: MIT
#include "core/engine/NamedEnginePrompt.h"
#include <utility>

namespace vexel {

// Forwards each call to the wrapped prompt after passing its text through named(); captions,
// styles and timeouts go on unchanged. The prompt is held by reference, so it must outlive this
// object.
NamedEnginePrompt::NamedEnginePrompt(UserPrompt& prompt, std::string engineName, Files files)
    : m_prompt(prompt), m_engineName(std::move(engineName)), m_files(files) {}

MessageAnswer NamedEnginePrompt::messageBox(const std::string& text, const std::string& caption,
                                            MessageStyle style) {
    return m_prompt.messageBox(named(text), caption, style);
}

void NamedEnginePrompt::showMessage(const std::string& text, const std::string& caption,
                                    MessageStyle style) {
    m_prompt.showMessage(named(text), caption, style);
}

void NamedEnginePrompt::notify(const std::string& text, int timeoutMs) {
    m_prompt.notify(named(text), timeoutMs);
}

void NamedEnginePrompt::downloadNotice(const DownloadNotice& notice) {
    // The caller's notice is const, so the prefix and the cleared path go into a copy.
    DownloadNotice shown = notice;
    shown.text = named(notice.text);
    if (m_files == Files::Elsewhere) {
        shown.path.clear();
    }
    m_prompt.downloadNotice(shown);
}

std::string NamedEnginePrompt::named(const std::string& text) const {
    // Read anew for each text, so setNamed() affects the next one. With the name "Box", "Done"
    // becomes "Box: Done", and an empty text still becomes "Box: ".
    if (!m_named) {
        return text;
    }
    return m_engineName + ": " + text;
}

}  // namespace vexel
