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

QString translated(const char* key) {
    return QString::fromStdString(translate(key));
}

}  // namespace

IntroDialog::IntroDialog(Language language, QWidget* parent)
    : QDialog(parent, kDialogFlags), m_language(language) {
    setObjectName(QStringLiteral("introDialog"));
    setWindowTitle(QStringLiteral("Vexel"));

    const auto label = [this](const QString& text) {
        auto* created = new QLabel(text, this);
        created->setWordWrap(true);
        return created;
    };
    const auto button = [this](const char* name, const char* key) {
        auto* created = new QPushButton(translated(key), this);
        created->setObjectName(name);
        // Buttons in a dialog are auto-default unless told otherwise; Enter would then press one
        // of them and open a page.
        created->setAutoDefault(false);
        return created;
    };
    QLabel* title = label(translated("intro_title"));
    title->setAlignment(Qt::AlignCenter);
    QLabel* description = label(translated("intro_description"));
    // About sixty characters a line: a paragraph, not a column or a banner.
    description->setMinimumWidth(60 * fontMetrics().averageCharWidth());
    QLabel* version =
        label(translated("intro_version").arg(QString::fromUtf8(kVersion.data(), kVersion.size())));
    // Undoes the wrapping that label() turns on, so that the version stays on one line beside the
    // stretch in the bottom row.
    version->setWordWrap(false);
    QPushButton* mainPage = button(kMainPageButton, "intro_main_page");
    QPushButton* tutorials = button(kTutorialsButton, "intro_tutorials");
    QPushButton* feedback = button(kFeedbackButton, "intro_feedback");
    QPushButton* sponsor = button(kSponsorButton, "intro_sponsor");
    // The button is made and connected in every language, and only hidden outside Chinese; the
    // layout gives a hidden button no room.
    sponsor->setVisible(language == Language::Chinese);
    m_developerMode = new QCheckBox(translated("intro_developer_mode"), this);
    m_developerMode->setObjectName(kDeveloperModeBox);

    connect(mainPage, &QPushButton::clicked, this, [] { openProjectPage(ProjectPage::Main); });
    connect(tutorials, &QPushButton::clicked, this, [] { openProjectPage(ProjectPage::Tutorial); });
    connect(feedback, &QPushButton::clicked, this, [] { openProjectPage(ProjectPage::Feedback); });
    connect(sponsor, &QPushButton::clicked, this, [this] {
        // exec() returns only once the sponsor dialog is closed, so it can live on the stack with
        // this dialog as its parent.
        SponsorDialog dialog(m_language, this);
        dialog.exec();
    });

    auto* buttons = new QHBoxLayout;
    for (QPushButton* each : {mainPage, tutorials, feedback, sponsor}) {
        buttons->addWidget(each);
    }
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_developerMode);
    bottom->addStretch();
    bottom->addWidget(version);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(description);
    layout->addLayout(buttons);
    layout->addLayout(bottom);
    // The dialog takes exactly the size its layout asks for, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The box is set from the stored value at every showing, so a tick abandoned with Escape is gone
// the next time. Any value but 0 ticks it.
void IntroDialog::showEvent(QShowEvent* event) {
    m_developerMode->setChecked(m_developerModeValue != 0);
    QDialog::showEvent(event);
}

// Stores only 0 or 1: a value of 5 set from outside ticks the box and comes back as 1.
void IntroDialog::takeControls() {
    m_developerModeValue = m_developerMode->isChecked() ? 1 : 0;
}

void IntroDialog::accept() {
    // The box is read first, because QDialog::accept() emits accepted(), and whoever listens may
    // ask for developerModeValue() at once.
    takeControls();
    QDialog::accept();
}

// The close box does not go through accept(): the base class ends the dialog as rejected, so the
// box has to be read here. Escape calls reject() without a close event and so skips both places. A
// caller should therefore go by developerModeValue(), not by the dialog's result.
void IntroDialog::closeEvent(QCloseEvent* event) {
    takeControls();
    QDialog::closeEvent(event);
}

}  // namespace vexel
