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
    static constexpr int kDialogId = 150;
    enum Control { kClose = 1, kAlipayPicture = 1030, kWechatPicture = 1029 };

    explicit SponsorDialog(Language language, QWidget* parent = nullptr);
};

}  // namespace vexel
