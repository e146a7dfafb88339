// SPDX-License-Identifier: MIT
#include "gui/SpeedLimitDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "base/Translator.h"
#include "gui/DialogFlags.h"

namespace vexel {

namespace {

// Asks for a download and an upload limit in two number fields and gives them back in bytes a
// second. The constructor fills both fields through limitField, which turns bytes into whole KB,
// and limits() multiplies what they show by the same kUnit. Since the fields hold whole KB, a
// limit that is no multiple of 1024 comes back rounded up even when the user changes nothing. The
// caller reads limits() once the dialog was accepted.
constexpr std::uint64_t kUnit = 1024;
// 1 GB/s, far above any link a limit is wanted for.
constexpr int kMaxKilobytes = 1024 * 1024;

QString translated(const char* key) {
    return QString::fromStdString(translate(key));
}

QSpinBox* limitField(QWidget* parent, const char* name, std::uint64_t bytes) {
    auto* field = new QSpinBox(parent);
    field->setObjectName(QString::fromLatin1(name));
    // Has to come before setValue: a new QSpinBox ends at 99 and would cut a larger limit down to
    // that.
    field->setRange(0, kMaxKilobytes);
    field->setSuffix(QStringLiteral(" KB/s"));
    // Shown in place of the number at the field's minimum, which is 0, so "no limit" reads as
    // words.
    field->setSpecialValueText(translated("speed_limit_none"));
    field->setAccelerated(true);
    // Rounded up: a limit below 1 KB/s still shows as one.
    field->setValue(
        static_cast<int>(std::min<std::uint64_t>((bytes + kUnit - 1) / kUnit, kMaxKilobytes)));
    return field;
}

}  // namespace

SpeedLimitDialog::SpeedLimitDialog(const SpeedLimits& current, QWidget* parent)
    : QDialog(parent, kDialogFlags),
      m_download(limitField(this, kDownloadField, current.download)),
      m_upload(limitField(this, kUploadField, current.upload)) {
    setObjectName(QStringLiteral("speedLimitDialog"));
    setWindowTitle(translated("speed_limit_title"));
    auto* form = new QFormLayout;
    form->addRow(translated("speed_limit_download"), m_download);
    form->addRow(translated("speed_limit_upload"), m_upload);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok =
        buttons->addButton(translated("speed_limit_confirm"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(translated("speed_limit_cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_download->setFocus();
}

SpeedLimits SpeedLimitDialog::limits() const {
    // A shown 0 stays 0, so "none" survives the way in and out; a shown 2 gives 2048.
    return {static_cast<std::uint64_t>(m_download->value()) * kUnit,
            static_cast<std::uint64_t>(m_upload->value()) * kUnit};
}

}  // namespace vexel
