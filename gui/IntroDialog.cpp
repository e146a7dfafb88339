// SPDX-License-Identifier: MIT
#include "gui/IntroDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

#include "gui/DialogUnits.h"
#include "gui/OpenProjectPage.h"
#include "gui/SponsorDialog.h"

namespace vexel {

namespace {

struct Item {
    const char* text;
    int x, y, width, height;
};

struct Form {
    const char* font;
    int width, height;
    Item title, description, version, mainPage, tutorials, feedback, sponsor, developerMode;
};

constexpr Form kEnglish{
    "Times New Roman",
    321,
    155,
    {"Introduction", 141, 26, 40, 8},
    {"Vexel is a download utility combining aria2 and AriaNG, supporting almost all download "
     "protocols. Besides, it supports UPnP and many system functionalities which aims at making "
     "aria2 faster and more friendly. Welcome any feedback and proposal!",
     41, 45, 235, 37},
    {"Version：0.1.3  by the Vexel developers", 230, 120, 68, 19},
    {"Main Page", 31, 95, 50, 14},
    {"Tutorials", 94, 95, 50, 14},
    {"FeedBack and  Proposal", 153, 95, 85, 14},
    {"Sponsor", 248, 95, 50, 14},
    {"Developer Mode", 31, 123, 66, 10},
};

constexpr Form kChinese{
    "宋体",
    307,
    208,
    {"软件说明", 130, 29, 35, 8},
    {"本软件出于个人爱好开发，永久免费，并且没有任何广告，请一定要下载正版软件保证程序的纯净。"
     "本软件仅仅提供文件下载服务，不提供任何资源，没有设置任何的资源服务器，如果你想下载最新版本"
     "的程序请点击下面的“软件首页”查看软件的开发进展。如果您有什么好的建议或者发现软件存在问题，"
     "可以点击下面的“问题建议”按钮进行留言反馈！",
     31, 59, 233, 60},
    {"版本号：0.1.4  Vexel 开发者", 191, 165, 71, 21},
    {"软件首页", 27, 138, 50, 14},
    {"使用教程", 89, 138, 50, 14},
    {"问题建议", 154, 138, 50, 14},
    {"赞助作者", 215, 138, 50, 14},
    {"开发者模式", 27, 169, 54, 10},
};

}  // namespace

IntroDialog::IntroDialog(bool chinese, QWidget* parent)
    : QDialog(parent, DialogUnits::kDialogFlags), m_chinese(chinese) {
    const Form& form = chinese ? kChinese : kEnglish;
    const DialogUnits units =
        DialogUnits::setUpDialog(*this, kDialogId, QStringLiteral("Vexel"), form.font);
    const auto place = [&](QWidget* widget, int id, const Item& item) {
        DialogUnits::place(widget, id, units.rect(item.x, item.y, item.width, item.height));
    };
    const auto label = [&](const Item& item) {
        auto* created = new QLabel(QString::fromUtf8(item.text), this);
        created->setWordWrap(true);
        place(created, 0, item);
    };
    const auto button = [&](int id, const Item& item) {
        auto* created = new QPushButton(QString::fromUtf8(item.text), this);
        created->setAutoDefault(false);
        place(created, id, item);
        return created;
    };
    label(form.title);
    label(form.description);
    label(form.version);
    connect(button(kMainPage, form.mainPage), &QPushButton::clicked, this,
            [] { openProjectPage(ProjectPage::Main); });
    connect(button(kTutorials, form.tutorials), &QPushButton::clicked, this,
            [] { openProjectPage(ProjectPage::Tutorial); });
    connect(button(kFeedback, form.feedback), &QPushButton::clicked, this,
            [] { openProjectPage(ProjectPage::Feedback); });
    QPushButton* sponsor = button(kSponsor, form.sponsor);
    sponsor->setVisible(chinese);
    connect(sponsor, &QPushButton::clicked, this, [this] {
        SponsorDialog dialog(m_chinese, this);
        dialog.exec();
    });
    m_developerMode = new QCheckBox(QString::fromUtf8(form.developerMode.text), this);
    place(m_developerMode, kDeveloperMode, form.developerMode);
    setFixedSize(units.x(form.width), units.y(form.height));
}

void IntroDialog::showEvent(QShowEvent* event) {
    m_developerMode->setChecked(m_developerModeValue != 0);
    QDialog::showEvent(event);
}

void IntroDialog::takeControls() {
    m_developerModeValue = m_developerMode->isChecked() ? 1 : 0;
}

void IntroDialog::accept() {
    takeControls();
    QDialog::accept();
}

void IntroDialog::closeEvent(QCloseEvent* event) {
    takeControls();
    QDialog::closeEvent(event);
}

}  // namespace vexel
