// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

namespace vexel {

// The sponsor dialog: two payment pictures in the Chinese template, a thank-you
// text in the English one. Its one button only closes it.
class SponsorDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 150;
    enum Control { kClose = 1, kAlipayPicture = 1030, kWechatPicture = 1029 };

    explicit SponsorDialog(bool chinese, QWidget* parent = nullptr);
};

}  // namespace vexel
