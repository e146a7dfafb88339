// SPDX-License-Identifier: MIT
#include "gui/AddDownloadDialog.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include "gui/DialogUnits.h"

namespace vexel {

namespace {

// Positions and sizes in dialog units.
struct UnitRect {
    int x, y, width, height;
};

struct DialogTemplate {
    const char* caption;
    const char* fontFamily;
    int width, height;
    const char* confirmText;
    UnitRect confirm;
    UnitRect edit;
    const char* supportText;
    UnitRect support;
};

constexpr DialogTemplate kEnglish{
    "Add new download",
    "Times New Roman",
    285,
    70,
    "Confirm",
    {217, 18, 50, 14},
    {19, 19, 187, 12},
    "Support http, https, magnet, bt, ftp, sftp, thunder",
    {17, 38, 161, 12},
};

constexpr DialogTemplate kChinese{
    "新增下载",
    "宋体",
    274,
    70,
    "新增下载",
    {217, 18, 36, 14},
    {19, 19, 187, 12},
    "支持迅雷链接、HTTP、HTTPS、磁链、BT，支持文件拖拽",
    {19, 43, 217, 10},
};

QRect pixels(const DialogUnits& units, const UnitRect& r) {
    return units.rect(r.x, r.y, r.width, r.height);
}

}  // namespace

AddDownloadDialog::AddDownloadDialog(bool chinese, QWidget* parent)
    : QDialog(parent, DialogUnits::kDialogFlags) {
    const DialogTemplate& form = chinese ? kChinese : kEnglish;
    const DialogUnits units = DialogUnits::setUpDialog(
        *this, kDialogId, QString::fromUtf8(form.caption), form.fontFamily);
    setAcceptDrops(true);

    m_confirm = new QPushButton(QString::fromUtf8(form.confirmText), this);
    DialogUnits::place(m_confirm, kConfirmId, pixels(units, form.confirm));
    // Enter belongs to the dialog, which takes the edit box whatever has focus.
    m_confirm->setAutoDefault(false);
    connect(m_confirm, &QPushButton::clicked, this, &AddDownloadDialog::confirm);

    m_edit = new QLineEdit(this);
    DialogUnits::place(m_edit, kEditId, pixels(units, form.edit));

    m_support = new QLabel(QString::fromUtf8(form.supportText), this);
    DialogUnits::place(m_support, 0, pixels(units, form.support));

    setFixedSize(units.x(form.width), units.y(form.height));
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QSize desktop = screen->geometry().size();
        move(desktop.width() / 2 - width() / 2, desktop.height() / 2 - height() / 2);
    }
    m_edit->setFocus();
}

std::optional<std::string> AddDownloadDialog::textToQueue(const QString& userText) {
    const QString trimmed = userText.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    std::string text = trimmed.toStdString();
    if (text.size() + 1 > kMaxQueuedBytes) {
        return std::string();
    }
    return text;
}

void AddDownloadDialog::accept() {
    m_userText = m_edit->text();
    QDialog::accept();
}

void AddDownloadDialog::confirm() {
    m_userText = m_edit->text();
    done(0);
}

void AddDownloadDialog::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            accept();
            return;
        }
    }
    // Escape ends the dialog without reading the edit box.
    QDialog::keyPressEvent(event);
}

void AddDownloadDialog::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void AddDownloadDialog::dropEvent(QDropEvent* event) {
    bool took = false;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            m_userText = url.toLocalFile();
            took = true;
        }
    }
    if (!took) {
        return;
    }
    m_edit->setText(m_userText);
    event->acceptProposedAction();
}

void AddDownloadDialog::closeEvent(QCloseEvent* event) {
    m_userText.clear();
    QDialog::closeEvent(event);
}

}  // namespace vexel
