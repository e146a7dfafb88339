// SPDX-License-Identifier: MIT
#include "gui/SponsorDialog.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "gui/DialogUnits.h"

namespace vexel {

namespace {

struct Item {
    const char* text;
    int x, y, width, height;
    bool visible;
};

struct Form {
    const char* caption;
    const char* font;
    int width, height;
    Item button, thanks, alipayPicture, wechatPicture, alipayLabel, title;
};

constexpr Form kEnglish{
    "Sponsor",
    "Times New Roman",
    194,
    69,
    {"Paypal", 121, 45, 50, 14, true},
    {"If you like the program, you can sponsor me through paypal. Thank you very much!", 27, 20,
     154, 20, true},
    {"", 18, 21, 23, 26, false},
    {"", 46, 41, 30, 16, false},
    {"支付宝", 15, 50, 27, 8, false},
    {"Sponsor Me", 73, 8, 44, 8, true},
};

constexpr Form kChinese{
    "赞助",
    "宋体",
    375,
    211,
    {"确定", 306, 173, 50, 14, true},
    {"你的支持是作者不断前进的动力", 122, 175, 121, 8, true},
    {"", 18, 21, 154, 124, true},
    {"", 202, 21, 155, 124, true},
    {"支付宝", 74, 152, 27, 8, true},
    {"微信", 270, 151, 18, 8, true},
};

}  // namespace

SponsorDialog::SponsorDialog(bool chinese, QWidget* parent)
    : QDialog(parent, DialogUnits::kDialogFlags) {
    const Form& form = chinese ? kChinese : kEnglish;
    const DialogUnits units =
        DialogUnits::setUpDialog(*this, kDialogId, QString::fromUtf8(form.caption), form.font);
    const auto place = [&](QWidget* widget, int id, const Item& item) {
        DialogUnits::place(widget, id, units.rect(item.x, item.y, item.width, item.height));
        widget->setVisible(item.visible);
    };
    const auto picture = [&](int id, const Item& item, const char* resource) {
        auto* frame = new QLabel(this);
        frame->setAlignment(Qt::AlignCenter);
        frame->setPixmap(QPixmap(QString::fromLatin1(resource)));
        place(frame, id, item);
    };
    for (const Item* item : {&form.thanks, &form.alipayLabel, &form.title}) {
        auto* label = new QLabel(QString::fromUtf8(item->text), this);
        label->setWordWrap(true);
        place(label, 0, *item);
    }
    picture(kAlipayPicture, form.alipayPicture, ":/vexel/sponsor_alipay.png");
    picture(kWechatPicture, form.wechatPicture, ":/vexel/sponsor_wechat.png");
    auto* button = new QPushButton(QString::fromUtf8(form.button.text), this);
    button->setDefault(true);
    place(button, kClose, form.button);
    // Closes the dialog and opens nothing, whatever its label says.
    connect(button, &QPushButton::clicked, this, [this] { done(0); });
    setFixedSize(units.x(form.width), units.y(form.height));
}

}  // namespace vexel
