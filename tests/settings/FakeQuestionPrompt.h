// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "app/UserPrompt.h"

namespace vexel::test {

// Stands in for the user in front of message boxes: records each box and
// answers with the answer last set (OK at first).
class FakeQuestionPrompt : public UserPrompt {
public:
    int messageBox(const std::string& text, const std::string& caption, int style) override;
    void balloon(const std::string&, int) override {}

    void answerWith(int answer) { m_answer = answer; }
    // "text | caption" of every box so far.
    const std::vector<std::string>& shown() const { return m_shown; }
    const std::vector<int>& styles() const { return m_styles; }

private:
    int m_answer = MessageAnswer::Ok;
    std::vector<std::string> m_shown;
    std::vector<int> m_styles;
};

}  // namespace vexel::test
