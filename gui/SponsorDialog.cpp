// SPDX-License-Identifier: MIT
#include "gui/SponsorDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/DialogFlags.h"

namespace vexel {

namespace {

// Builds a dialog from one of two text sets, chosen by language. All widgets are created in either
// case, then `pictures` decides the layout: a grid of two captioned pictures with the thanks
// beside the button, or a title and wrapped thanks above the button. The button ends the dialog
// with result 0.
struct Texts {
    const char* caption;
    const char* button;
    const char* thanks;
    const char* alipay;
    // Above the thanks in English, under the WeChat picture in Chinese.
    const char* title;
    bool pictures;
};

constexpr Texts kEnglish{
    "Sponsor",
    "Paypal",
    "If you like the program, you can sponsor me through paypal. Thank you very much!",
    "支付宝",
    "Sponsor Me",
    false,
};

constexpr Texts kChinese{
    "赞助", "确定", "你的支持是作者不断前进的动力", "支付宝", "微信", true,
};

}  // namespace

SponsorDialog::SponsorDialog(Language language, QWidget* parent) : QDialog(parent, kDialogFlags) {
    // Any language other than Chinese gets the English set.
    const Texts& texts = language == Language::Chinese ? kChinese : kEnglish;
    setObjectName(QString::number(kDialogId));
    setWindowTitle(QString::fromUtf8(texts.caption));

    // Both helpers make the dialog the parent, so it owns the labels even when no layout takes
    // them.
    const auto label = [this](const char* text) {
        auto* created = new QLabel(QString::fromUtf8(text), this);
        created->setAlignment(Qt::AlignCenter);
        return created;
    };
    const auto picture = [this](int id, const char* resource) {
        auto* frame = new QLabel(this);
        frame->setObjectName(QString::number(id));
        frame->setAlignment(Qt::AlignCenter);
        frame->setPixmap(QPixmap(QString::fromLatin1(resource)));
        return frame;
    };
    QLabel* thanks = label(texts.thanks);
    QLabel* alipayLabel = label(texts.alipay);
    QLabel* title = label(texts.title);
    QLabel* alipay = picture(kAlipayPicture, ":/vexel/sponsor_alipay.png");
    QLabel* wechat = picture(kWechatPicture, ":/vexel/sponsor_wechat.png");
    auto* button = new QPushButton(QString::fromUtf8(texts.button), this);
    button->setObjectName(QString::number(kClose));
    // Enter presses this button.
    button->setDefault(true);
    // Closes the dialog and opens nothing, whatever its label says.
    connect(button, &QPushButton::clicked, this, [this] { done(0); });

    auto* layout = new QVBoxLayout(this);
    auto* bottom = new QHBoxLayout;
    if (texts.pictures) {
        auto* pictures = new QGridLayout;
        pictures->addWidget(alipay, 0, 0);
        // Column 1 pairs the WeChat picture with `title`, which holds its caption in the Chinese
        // set.
        pictures->addWidget(wechat, 0, 1);
        pictures->addWidget(alipayLabel, 1, 0);
        pictures->addWidget(title, 1, 1);
        layout->addLayout(pictures);
        // With the stretch added after the branch, this centres the thanks in the space left of
        // the button. The English row has only the later stretch, which pushes the button to the
        // right.
        bottom->addStretch();
        bottom->addWidget(thanks);
    } else {
        // These are children of the dialog but in no layout here; left visible, they would appear
        // at its top left corner over the other contents.
        for (QWidget* hidden : {alipay, wechat, alipayLabel}) {
            hidden->hide();
        }
        // The English thanks is a sentence: wrapped, onto two lines at most.
        thanks->setWordWrap(true);
        // A wrapped label can shrink to a narrow column, so the width is held at 40 average
        // characters of the current font.
        thanks->setMinimumWidth(40 * fontMetrics().averageCharWidth());
        layout->addWidget(title);
        layout->addWidget(thanks);
    }
    bottom->addStretch();
    bottom->addWidget(button);
    layout->addLayout(bottom);
    // Keeps the dialog at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace vexel
