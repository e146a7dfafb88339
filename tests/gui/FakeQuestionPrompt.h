// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "platform/UserPrompt.h"

namespace vexel::test {

// Stands in for the user in front of message boxes: records each box and
// answers with the answer last set (OK at first).
class FakeQuestionPrompt : public UserPrompt {
public:
    MessageAnswer messageBox(const std::string& text, const std::string& caption,
                             MessageStyle style) override;
    void showMessage(const std::string& text, const std::string& caption,
                     MessageStyle style) override;
    void notify(const std::string&, int) override {}

    void answerWith(MessageAnswer answer) { m_answer = answer; }
    // "text | caption" of every box so far.
    const std::vector<std::string>& shown() const { return m_shown; }
    const std::vector<MessageStyle>& styles() const { return m_styles; }

private:
    MessageAnswer m_answer = MessageAnswer::Ok;
    std::vector<std::string> m_shown;
    std::vector<MessageStyle> m_styles;
};

}  // namespace vexel::test
