// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include "base/Translator.h"

namespace vexel {

// The sponsor dialog: two payment pictures in Chinese, a thank-you text in
// English. Its one button only closes it.
class SponsorDialog : public QDialog {
    Q_OBJECT

public:
    // Object names of the controls.
    static constexpr const char* kCloseButton = "closeButton";
    static constexpr const char* kAlipayPicture = "alipayPicture";
    static constexpr const char* kWechatPicture = "wechatPicture";

    // `language` lays the dialog out: the pictures are shown in Chinese only.

    explicit SponsorDialog(Language language, QWidget* parent = nullptr);
};

}  // namespace vexel
