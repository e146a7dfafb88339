// SPDX-License-Identifier: MIT
#include "gui/EngineProfileDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "base/Translator.h"
#include "gui/DialogFlags.h"
#include "gui/MessageBox.h"

namespace vexel {

namespace {

// Edits one engine profile through a form: the constructor fills the controls from m_profile, and
// save() reads them back into it. controlsToProfile() gathers the entries, the list validates
// them, and a problem is shown in the form while the dialog stays open. Valid entries are stored
// in m_profile and accepted, either at once or after the user has agreed to a plain-text
// connection in a second box. The trust controls are switched on and off by the TLS box and the
// trust choice, but their contents are kept. The secret travels apart from the profile, through
// secret().
QString translated(const char* key) {
    return QString::fromStdString(translate(key));
}

}  // namespace

// Only a reference to the list is kept, so it must outlive the dialog; the profile is the dialog's
// own copy.
EngineProfileDialog::EngineProfileDialog(const EngineProfileList& list, EngineProfile profile,
                                         QWidget* parent)
    : QDialog(parent, kDialogFlags), m_list(list), m_profile(std::move(profile)) {
    buildControls();
}

void EngineProfileDialog::buildControls() {
    setObjectName("engineProfileDialog");
    setWindowTitle(translated("engine_dialog_title"));
    // Returns the widget with its own type, so creating, naming and storing it fit in one
    // statement.
    const auto named = [](auto* widget, const char* name) {
        widget->setObjectName(name);
        return widget;
    };
    m_name = named(new QLineEdit(QString::fromStdString(m_profile.name), this), "name");
    // UTF-16 units: never more characters than the list takes.
    m_name->setMaxLength(static_cast<int>(EngineProfile::kNameLimit));
    m_host = named(new QLineEdit(QString::fromStdString(m_profile.host), this), "host");
    m_port = named(new QSpinBox(this), "port");
    // The range goes before the value: a new spin box ends at 99, and a port of 8080 would be cut
    // down to that.
    m_port->setRange(1, 65535);
    m_port->setValue(m_profile.port);
    m_secret = named(new QLineEdit(this), "secret");
    m_secret->setEchoMode(QLineEdit::Password);
    // An id means an existing engine is being edited. The hint says an empty field keeps its
    // secret; the secret itself is not put in the field.
    if (!m_profile.id.empty()) {
        m_secret->setPlaceholderText(translated("engine_secret_unchanged"));
    }
    m_tls = named(new QCheckBox(translated("engine_use_tls"), this), "tls");
    m_tls->setChecked(m_profile.tls);
    m_trust = named(new QComboBox(this), "trust");
    // In the order of EngineTrust.
    for (const char* key : {"engine_trust_system", "engine_trust_file", "engine_trust_pin"}) {
        m_trust->addItem(translated(key));
    }
    // The row number is the enum's value, and updateTrustControls() and controlsToProfile() cast
    // it back. A new EngineTrust needs its row at the same position.
    m_trust->setCurrentIndex(static_cast<int>(m_profile.trust));
    m_caFile = named(new QLineEdit(QString::fromStdString(m_profile.caFile), this), "caFile");
    m_browse = named(new QPushButton(translated("engine_browse"), this), "browse");
    m_fingerprint =
        named(new QLineEdit(QString::fromStdString(m_profile.fingerprint), this), "fingerprint");
    // The user can't type a fingerprint, only clear it with the forget button.
    m_fingerprint->setReadOnly(true);
    m_fingerprint->setPlaceholderText(translated("engine_pin_pending"));
    // All 64 digits of a SHA-256 fingerprint in view, in columns the eye can
    // compare with what the server shows.
    m_fingerprint->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Measured after setFont(), since the width depends on the fixed font: room for 68 digits,
    // four more than the fingerprint has.
    m_fingerprint->setMinimumWidth(
        m_fingerprint->fontMetrics().horizontalAdvance(QString(68, QLatin1Char('0'))));
    m_forget = named(new QPushButton(translated("engine_forget"), this), "forget");
    m_problem = named(new QLabel(this), "problem");
    m_problem->setWordWrap(true);
    m_problem->hide();
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* saveButton =
        named(buttons->addButton(translated("engine_save"), QDialogButtonBox::AcceptRole), "save");
    buttons->addButton(translated("engine_cancel"), QDialogButtonBox::RejectRole);

    auto* caRow = new QHBoxLayout;
    caRow->addWidget(m_caFile, 1);
    caRow->addWidget(m_browse);
    auto* pinRow = new QHBoxLayout;
    pinRow->addWidget(m_fingerprint, 1);
    pinRow->addWidget(m_forget);
    auto* form = new QFormLayout;
    form->addRow(translated("engine_name"), m_name);
    form->addRow(translated("engine_host"), m_host);
    form->addRow(translated("engine_port"), m_port);
    form->addRow(translated("engine_secret"), m_secret);
    form->addRow(m_tls);
    form->addRow(translated("engine_trust"), m_trust);
    form->addRow(QString(), caRow);
    form->addRow(QString(), pinRow);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
    // The dialog keeps to its layout's size hint, so it grows when the problem line appears and
    // shrinks when it is hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_tls, &QCheckBox::toggled, this, &EngineProfileDialog::updateTrustControls);
    connect(m_trust, &QComboBox::currentIndexChanged, this,
            &EngineProfileDialog::updateTrustControls);
    connect(m_browse, &QPushButton::clicked, this, &EngineProfileDialog::chooseCaFile);
    connect(m_forget, &QPushButton::clicked, this, &EngineProfileDialog::forgetFingerprint);
    // Save checks first, so the box's accepted() is left unconnected.
    connect(saveButton, &QPushButton::clicked, this, &EngineProfileDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The signals were connected after the controls got their values, so the first enabled state
    // has to be set by hand.
    updateTrustControls();
}

std::optional<std::string> EngineProfileDialog::secret() const {
    if (m_secret->text().isEmpty()) {
        return std::nullopt;
    }
    // Not trimmed, unlike name and host: a space can be part of a secret.
    return m_secret->text().toStdString();
}

// With TLS off all the trust controls are grey. With TLS on, the file row needs CertificateFile
// and the fingerprint row PinnedFingerprint, so at most one of the two is active. Forget also
// needs a fingerprint to clear.
void EngineProfileDialog::updateTrustControls() {
    const bool tls = m_tls->isChecked();
    const auto trust = static_cast<EngineTrust>(m_trust->currentIndex());
    m_trust->setEnabled(tls);
    m_caFile->setEnabled(tls && trust == EngineTrust::CertificateFile);
    m_browse->setEnabled(tls && trust == EngineTrust::CertificateFile);
    m_fingerprint->setEnabled(tls && trust == EngineTrust::PinnedFingerprint);
    m_forget->setEnabled(tls && trust == EngineTrust::PinnedFingerprint &&
                         !m_fingerprint->text().isEmpty());
}

void EngineProfileDialog::chooseCaFile() {
    const QString chosen =
        QFileDialog::getOpenFileName(this, translated("engine_trust_file"), m_caFile->text());
    // A cancelled file dialog returns an empty string; the path entered before then stays.
    if (!chosen.isEmpty()) {
        m_caFile->setText(chosen);
    }
}

void EngineProfileDialog::forgetFingerprint() {
    // The next connection shows the certificate again and takes its fingerprint.
    m_fingerprint->clear();
    // Clearing the text sends no signal connected here, so the forget button is switched off by
    // this call. The stored fingerprint stays until the dialog is saved.
    updateTrustControls();
}

EngineProfile EngineProfileDialog::controlsToProfile() const {
    // Starts from the stored profile so that the id, which has no control, is carried over;
    // without it an edited engine would look like a new one. Greyed-out fields are read too, so
    // switching TLS off does not lose the file or fingerprint.
    EngineProfile entered = m_profile;
    entered.name = m_name->text().trimmed().toStdString();
    entered.host = m_host->text().trimmed().toStdString();
    entered.port = m_port->value();
    entered.tls = m_tls->isChecked();
    entered.trust = static_cast<EngineTrust>(m_trust->currentIndex());
    entered.caFile = m_caFile->text().toStdString();
    entered.fingerprint = m_fingerprint->text().toStdString();
    return entered;
}

void EngineProfileDialog::save() {
    const EngineProfile entered = controlsToProfile();
    if (const auto problem = m_list.validate(entered)) {
        m_problem->setText(translated(problemTextKey(*problem)));
        m_problem->show();
        return;
    }
    m_problem->hide();
    // Stored before the question, because the box answers later and its handler only calls
    // accept(). After a Cancel the form stays open, and the next save() reads the controls again.
    m_profile = entered;
    if (needsPlainTextWarning(m_profile)) {
        askAboutPlainText();
        return;
    }
    accept();
}

void EngineProfileDialog::askAboutPlainText() {
    QMessageBox* box = makeMessageBox(this, translate("engine_plain_warning"), translate("prompt"),
                                      MessageButtons::OkCancel | MessageIcon::Warning);
    box->setObjectName("plainTextWarning");
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The buttons are told apart by their "answer" property, not by position, which differs
    // between platforms.
    for (QAbstractButton* button : box->buttons()) {
        if (static_cast<MessageAnswer>(button->property("answer").toInt()) == MessageAnswer::Ok) {
            button->setText(translated("engine_save_plain"));
        } else {
            // Enter must not send the secret in clear: only a click on the
            // other button does.
            box->setDefaultButton(qobject_cast<QPushButton*>(button));
        }
    }
    // The box is still alive while it reports finished, so its answer can be read here. Any answer
    // but Ok leaves the form open.
    connect(box, &QMessageBox::finished, this, [this, box] {
        if (messageAnswer(*box) == MessageAnswer::Ok) {
            accept();
        }
    });
    // Returns at once and blocks only the parent window; save() has already ended when the answer
    // comes.
    box->open();
}

}  // namespace vexel
