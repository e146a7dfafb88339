// SPDX-License-Identifier: MIT
#include "tests/gui/FakeQuestionPrompt.h"

namespace vexel::test {

// Both methods record a box at the same index of m_shown and m_styles; messageBox then returns the
// preset answer at once, so callers do not wait for input.
MessageAnswer FakeQuestionPrompt::messageBox(const std::string& text, const std::string& caption,
                                             MessageStyle style) {
    showMessage(text, caption, style);
    return m_answer;
}

void FakeQuestionPrompt::showMessage(const std::string& text, const std::string& caption,
                                     MessageStyle style) {
    m_shown.push_back(text + " | " + caption);
    m_styles.push_back(style);
}

}  // namespace vexel::test
