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

// Builds the dialog in one of two layouts, chosen once by the constructor's `language`. Labels,
// pictures and button are all created first as children of the dialog; then the Chinese branch
// places them all, while the other one places the title and the thanks and hides the rest. The
// texts come from translate, which isn't told `language`, so the caller has to pass the language
// those texts are in.
QString translated(const char* key) {
    return QString::fromStdString(translate(key));
}

}  // namespace

SponsorDialog::SponsorDialog(Language language, QWidget* parent) : QDialog(parent, kDialogFlags) {
    setObjectName(QStringLiteral("sponsorDialog"));
    setWindowTitle(translated("sponsor_caption"));

    const auto label = [this](const char* key) {
        auto* created = new QLabel(translated(key), this);
        created->setAlignment(Qt::AlignCenter);
        return created;
    };
    const auto picture = [this](const char* name, const char* resource) {
        auto* frame = new QLabel(this);
        frame->setObjectName(name);
        frame->setAlignment(Qt::AlignCenter);
        frame->setPixmap(QPixmap(QString::fromLatin1(resource)));
        return frame;
    };
    QLabel* thanks = label("sponsor_thanks");
    QLabel* alipayLabel = label("sponsor_alipay");
    // Above the thanks in English, under the WeChat picture in Chinese.
    QLabel* title = label("sponsor_title");
    QLabel* alipay = picture(kAlipayPicture, ":/vexel/sponsor_alipay.png");
    QLabel* wechat = picture(kWechatPicture, ":/vexel/sponsor_wechat.png");
    auto* button = new QPushButton(translated("sponsor_button"), this);
    button->setObjectName(kCloseButton);
    button->setDefault(true);
    // Closes the dialog and opens nothing, whatever its label says.
    connect(button, &QPushButton::clicked, this, [this] { done(0); });

    auto* layout = new QVBoxLayout(this);
    auto* bottom = new QHBoxLayout;
    if (language == Language::Chinese) {
        auto* pictures = new QGridLayout;
        // Pictures in row 0 and captions in row 1, so that each caption stays centred under its
        // own picture.
        pictures->addWidget(alipay, 0, 0);
        pictures->addWidget(wechat, 0, 1);
        pictures->addWidget(alipayLabel, 1, 0);
        pictures->addWidget(title, 1, 1);
        layout->addLayout(pictures);
        // Together with the stretch before the button, this keeps the thanks in the middle of the
        // free space; without it the thanks would sit at the left edge.
        bottom->addStretch();
        bottom->addWidget(thanks);
    } else {
        // These are children of the dialog that no layout holds here: left visible, they would be
        // drawn over its top left corner.
        for (QWidget* hidden : {alipay, wechat, alipayLabel}) {
            hidden->hide();
        }
        // The English thanks is a sentence: wrapped, onto two lines at most.
        thanks->setWordWrap(true);
        // A wrapping label has no fixed width of its own, and the user can't widen this dialog, so
        // the width is set here from the font.
        thanks->setMinimumWidth(40 * fontMetrics().averageCharWidth());
        layout->addWidget(title);
        layout->addWidget(thanks);
    }
    bottom->addStretch();
    bottom->addWidget(button);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace vexel
