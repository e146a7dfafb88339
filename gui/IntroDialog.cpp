// SPDX-License-Identifier: MIT
#include "gui/IntroDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Version.h"
#include "gui/DialogFlags.h"
#include "gui/OpenProjectPage.h"
#include "gui/SponsorDialog.h"

namespace vexel {

namespace {

// Builds an introduction dialog of fixed size in one of two languages and carries the state of one
// check box in and out of it. The constructor picks a text table, creates the controls and
// connects the buttons to the project pages and the sponsor dialog. Showing the dialog sets the
// box from the stored value; accepting or closing it copies the box back. The value therefore has
// to be set before the dialog is shown and read after it has ended.
struct Texts {
    const char* title;
    const char* description;
    // %1 is the version.
    const char* version;
    const char* mainPage;
    const char* tutorials;
    const char* feedback;
    const char* sponsor;
    const char* developerMode;
};

// Filled by position: a text added to Texts has to go to the same place in both tables, or the
// later ones shift to the wrong controls.
constexpr Texts kEnglish{
    "Introduction",
    "Vexel is a download utility combining aria2 and AriaNG, supporting almost all download "
    "protocols. Besides, it supports UPnP and many system functionalities which aims at making "
    "aria2 faster and more friendly. Welcome any feedback and proposal!",
    "Version：%1  by the Vexel developers",
    "Main Page",
    "Tutorials",
    "FeedBack and  Proposal",
    "Sponsor",
    "Developer Mode",
};

constexpr Texts kChinese{
    "软件说明",
    "本软件出于个人爱好开发，永久免费，并且没有任何广告，请一定要下载正版软件保证程序的纯净。"
    "本软件仅仅提供文件下载服务，不提供任何资源，没有设置任何的资源服务器，如果你想下载最新版本"
    "的程序请点击下面的“软件首页”查看软件的开发进展。如果您有什么好的建议或者发现软件存在问题，"
    "可以点击下面的“问题建议”按钮进行留言反馈！",
    "版本号：%1  Vexel 开发者",
    "软件首页",
    "使用教程",
    "问题建议",
    "赞助作者",
    "开发者模式",
};

}  // namespace

IntroDialog::IntroDialog(Language language, QWidget* parent)
    : QDialog(parent, kDialogFlags), m_language(language) {
    const Texts& texts = language == Language::Chinese ? kChinese : kEnglish;
    // Object names are the control numbers in decimal, so the main page button can be found as
    // "1000".
    setObjectName(QString::number(kDialogId));
    setWindowTitle(QStringLiteral("Vexel"));

    const auto label = [this](const QString& text) {
        auto* created = new QLabel(text, this);
        created->setWordWrap(true);
        return created;
    };
    const auto button = [this](int id, const char* text) {
        auto* created = new QPushButton(QString::fromUtf8(text), this);
        created->setObjectName(QString::number(id));
        // Push buttons in a dialog are auto-default otherwise, and Enter would press one of them
        // and open a page.
        created->setAutoDefault(false);
        return created;
    };
    QLabel* title = label(QString::fromUtf8(texts.title));
    title->setAlignment(Qt::AlignCenter);
    QLabel* description = label(QString::fromUtf8(texts.description));
    // About sixty characters a line: a paragraph, not a column or a banner.
    description->setMinimumWidth(60 * fontMetrics().averageCharWidth());
    QLabel* version = label(
        QString::fromUtf8(texts.version).arg(QString::fromUtf8(kVersion.data(), kVersion.size())));
    // Undoes the wrapping that label() turns on, so the version stays on one line.
    version->setWordWrap(false);
    QPushButton* mainPage = button(kMainPage, texts.mainPage);
    QPushButton* tutorials = button(kTutorials, texts.tutorials);
    QPushButton* feedback = button(kFeedback, texts.feedback);
    QPushButton* sponsor = button(kSponsor, texts.sponsor);
    // Hidden instead of left out, so both languages share the code below; a layout gives a hidden
    // widget no room.
    sponsor->setVisible(language == Language::Chinese);
    m_developerMode = new QCheckBox(QString::fromUtf8(texts.developerMode), this);
    m_developerMode->setObjectName(QString::number(kDeveloperMode));

    connect(mainPage, &QPushButton::clicked, this, [] { openProjectPage(ProjectPage::Main); });
    connect(tutorials, &QPushButton::clicked, this, [] { openProjectPage(ProjectPage::Tutorial); });
    connect(feedback, &QPushButton::clicked, this, [] { openProjectPage(ProjectPage::Feedback); });
    connect(sponsor, &QPushButton::clicked, this, [this] {
        SponsorDialog dialog(m_language, this);
        dialog.exec();
    });

    auto* buttons = new QHBoxLayout;
    for (QPushButton* each : {mainPage, tutorials, feedback, sponsor}) {
        buttons->addWidget(each);
    }
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_developerMode);
    // The stretch takes the spare width, pushing the check box to the left edge and the version to
    // the right.
    bottom->addStretch();
    bottom->addWidget(version);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(description);
    layout->addLayout(buttons);
    layout->addLayout(bottom);
    // Holds the dialog at the size its contents ask for; the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void IntroDialog::showEvent(QShowEvent* event) {
    // Runs at every showing, so a tick that was not taken over last time is forgotten. Any value
    // but 0 ticks the box.
    m_developerMode->setChecked(m_developerModeValue != 0);
    QDialog::showEvent(event);
}

// Stores only 0 or 1: a value set as 2 shows as ticked and comes back as 1.
void IntroDialog::takeControls() {
    m_developerModeValue = m_developerMode->isChecked() ? 1 : 0;
}

void IntroDialog::accept() {
    // Taken before the base class ends the dialog, so that a slot run by its accepted or finished
    // signal already reads the new value.
    takeControls();
    QDialog::accept();
}

void IntroDialog::closeEvent(QCloseEvent* event) {
    // The base class treats closing as a rejection, so accept() does not run and the box has to be
    // read here. reject() is not overridden and by itself leaves the value alone.
    takeControls();
    QDialog::closeEvent(event);
}

}  // namespace vexel
