// SPDX-License-Identifier: MIT
#include "gui/AddDownloadDialog.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include "gui/DialogFlags.h"

namespace vexel {

namespace {

struct Texts {
    const char* caption;
    const char* confirm;
    const char* support;
};

constexpr Texts kEnglish{
    "Add new download",
    "Confirm",
    "Support http, https, magnet, bt, ftp, sftp, thunder",
};

constexpr Texts kChinese{
    "新增下载",
    "新增下载",
    "支持迅雷链接、HTTP、HTTPS、磁链、BT，支持文件拖拽",
};

}  // namespace

AddDownloadDialog::AddDownloadDialog(Language language, QWidget* parent)
    : QDialog(parent, kDialogFlags) {
    const Texts& texts = language == Language::Chinese ? kChinese : kEnglish;
    setObjectName(QString::number(kDialogId));
    setWindowTitle(QString::fromUtf8(texts.caption));
    setAcceptDrops(true);

    m_confirm = new QPushButton(QString::fromUtf8(texts.confirm), this);
    m_confirm->setObjectName(QString::number(kConfirmId));
    // Enter belongs to the dialog, which takes the edit box whatever has focus.
    m_confirm->setAutoDefault(false);
    connect(m_confirm, &QPushButton::clicked, this, &AddDownloadDialog::confirm);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QString::number(kEditId));
    // Room for a typical link, some fifty characters, without scrolling.
    m_edit->setMinimumWidth(m_edit->fontMetrics().horizontalAdvance(QString(50, QLatin1Char('a'))));

    m_support = new QLabel(QString::fromUtf8(texts.support), this);

    auto* row = new QHBoxLayout;
    row->addWidget(m_edit, 1);
    row->addWidget(m_confirm);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_support);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    adjustSize();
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
