// SPDX-License-Identifier: MIT
#include "gui/AboutDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Translator.h"
#include "base/Version.h"
#include "gui/DialogFlags.h"

namespace vexel {

namespace {

// translate() gives UTF-8 text for a key of the language files; it is turned into a QString here
// because the widgets below take nothing else.
QString translated(const char* key) {
    return QString::fromStdString(translate(key));
}

}  // namespace

// Every widget gets the dialog as parent and the nested layouts pass to the outer one, so Qt
// deletes them all with the dialog.
AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent, kDialogFlags) {
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(translated("about_caption"));

    auto* icon = new QLabel(this);
    icon->setObjectName(kIconLabel);
    // Two text lines high, so it grows with the font.
    const int side = 2 * fontMetrics().height();
    icon->setPixmap(QIcon(QStringLiteral(":/vexel/vexel.png")).pixmap(QSize(side, side)));
    // The version goes in with its length, so it need not end in a zero byte; it replaces the %1
    // marker of the translated text.
    auto* product = new QLabel(
        translated("about_product").arg(QString::fromUtf8(kVersion.data(), kVersion.size())), this);
    auto* line = new QLabel(translated("about_line"), this);
    auto* ok = new QPushButton(translated("about_ok"), this);
    ok->setObjectName(kOkButton);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* info = new QGridLayout;
    // The icon spans both text rows, which is why it is two lines high.
    info->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    info->addWidget(product, 0, 1);
    info->addWidget(line, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(info);
    layout->addLayout(buttons);
    // The dialog keeps to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace vexel
