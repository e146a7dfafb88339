// SPDX-License-Identifier: MIT
#include "gui/AboutDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Version.h"
#include "gui/DialogFlags.h"

namespace vexel {

namespace {

// Builds a small about box wholly in its constructor: the language picks one of two constant text
// sets, the widgets are made from it, and nested layouts place them. Nothing is kept in members,
// since the widgets belong to the dialog as its children.
struct Texts {
    const char* caption;
    const char* product;
    const char* line;
    const char* ok;
};

constexpr Texts kEnglish{"About Vexel", "Vexel, version %1", "aria2 download manager", "OK"};
constexpr Texts kChinese{"关于 Vexel", "Vexel，版本 %1", "aria2 下载管理器", "确定"};

}  // namespace

AboutDialog::AboutDialog(Language language, QWidget* parent) : QDialog(parent, kDialogFlags) {
    // Languages other than Chinese fall back to English.
    const Texts& texts = language == Language::Chinese ? kChinese : kEnglish;
    setObjectName(QString::number(kDialogId));
    setWindowTitle(QString::fromUtf8(texts.caption));

    auto* icon = new QLabel(this);
    icon->setObjectName(QString::number(kIcon));
    // Two text lines high, so it grows with the font.
    const int side = 2 * fontMetrics().height();
    icon->setPixmap(QIcon(QStringLiteral(":/vexel/vexel.png")).pixmap(QSize(side, side)));
    // The version replaces %1. kVersion is passed with its length, so the conversion does not look
    // for a terminating null.
    auto* product = new QLabel(
        QString::fromUtf8(texts.product).arg(QString::fromUtf8(kVersion.data(), kVersion.size())),
        this);
    auto* line = new QLabel(QString::fromUtf8(texts.line), this);
    auto* ok = new QPushButton(QString::fromUtf8(texts.ok), this);
    ok->setObjectName(QString::number(kOk));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* info = new QGridLayout;
    // The icon spans both rows, so it stands beside the two text lines.
    info->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    info->addWidget(product, 0, 1);
    info->addWidget(line, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(info);
    layout->addLayout(buttons);
    // The window keeps to the layout's size hint, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace vexel
