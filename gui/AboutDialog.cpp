// SPDX-License-Identifier: MIT
#include "gui/AboutDialog.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "gui/DialogUnits.h"

namespace vexel {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent, DialogUnits::kDialogFlags) {
    const DialogUnits units =
        DialogUnits::setUpDialog(*this, kDialogId, QStringLiteral("关于 Vexel"), "MS Shell Dlg");

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("128"));
    icon->setGeometry(units.rect(14, 14, 20, 20));
    icon->setPixmap(QPixmap(QStringLiteral(":/vexel/vexel.png"))
                        .scaled(icon->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    (new QLabel(QStringLiteral("Drovant，版本 1.0"), this))
        ->setGeometry(units.rect(42, 14, 114, 8));
    (new QLabel(QStringLiteral("aria2 下载管理器"), this))->setGeometry(units.rect(42, 26, 114, 8));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    ok->setGeometry(units.rect(113, 41, 50, 14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    setFixedSize(units.x(170), units.y(62));
}

}  // namespace vexel
