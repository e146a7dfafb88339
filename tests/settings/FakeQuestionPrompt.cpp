// SPDX-License-Identifier: MIT
#include "tests/settings/FakeQuestionPrompt.h"

namespace vexel::test {

// Keeps text, caption and style at matching indexes and returns the preset answer without waiting.
int FakeQuestionPrompt::messageBox(const std::string& text, const std::string& caption, int style) {
    m_shown.push_back(text + " | " + caption);
    m_styles.push_back(style);
    return m_answer;
}

}  // namespace vexel::test
