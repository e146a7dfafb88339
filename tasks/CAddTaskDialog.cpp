// SPDX-License-Identifier: MIT
#include "tasks/CAddTaskDialog.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

namespace vexel {

namespace {

// Positions and sizes in dialog units.
struct UnitRect {
    int x, y, width, height;
};

// Sizes and rectangles are in dialog units, the font size is in points, and the texts are UTF-8
// and go through QString::fromUtf8.
struct DialogTemplate {
    const char* caption;
    const char* fontFamily;
    int fontPoints;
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
    9,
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
    9,
    274,
    70,
    "新增下载",
    {217, 18, 36, 14},
    {19, 19, 187, 12},
    "支持迅雷链接、HTTP、HTTPS、磁链、BT，支持文件拖拽",
    {19, 43, 217, 10},
};

// Dialog units are a quarter of the font's average character width and an
// eighth of its height; the average is taken over the 52 Latin letters.
class UnitScale {
public:
    // Letters / 26 is twice the average width, so adding 1 before halving rounds to the nearest
    // pixel: 364 pixels give (14 + 1) / 2 = 7, and 390 give (15 + 1) / 2 = 8 for an average of
    // 7.5.
    explicit UnitScale(const QFont& font) {
        const QFontMetrics metrics(font);
        const int letters = metrics.horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        m_baseX = (letters / 26 + 1) / 2;
        m_baseY = metrics.height();
    }
    // Multiplying before dividing keeps the fraction until the end: 50 units at a base of 7 are
    // 350 / 4 = 87 pixels, while 50 / 4 * 7 would give 84.
    int x(int units) const { return units * m_baseX / 4; }
    int y(int units) const { return units * m_baseY / 8; }
    QRect rect(const UnitRect& r) const { return {x(r.x), y(r.y), x(r.width), y(r.height)}; }

private:
    int m_baseX = 0;
    int m_baseY = 0;
};

}  // namespace

CAddTaskDialog::CAddTaskDialog(bool chinese, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    const DialogTemplate& form = chinese ? kChinese : kEnglish;
    setObjectName(QString::number(kDialogId));
    setWindowTitle(QString::fromUtf8(form.caption));
    QFont font(QString::fromUtf8(form.fontFamily));
    font.setPointSize(form.fontPoints);
    // The child widgets inherit this font and the scale is measured with the same one, so the
    // boxes fit the texts they hold.
    setFont(font);
    setAcceptDrops(true);
    const UnitScale scale(font);

    m_confirm = new QPushButton(QString::fromUtf8(form.confirmText), this);
    m_confirm->setObjectName(QString::number(kConfirmId));
    m_confirm->setGeometry(scale.rect(form.confirm));
    // Enter belongs to the dialog, which takes the edit box whatever has focus.
    m_confirm->setAutoDefault(false);
    connect(m_confirm, &QPushButton::clicked, this, &CAddTaskDialog::confirm);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QString::number(kEditId));
    m_edit->setGeometry(scale.rect(form.edit));

    m_support = new QLabel(QString::fromUtf8(form.supportText), this);
    m_support->setGeometry(scale.rect(form.support));

    setFixedSize(scale.x(form.width), scale.y(form.height));
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QSize desktop = screen->geometry().size();
        // Half the screen less half the dialog centres it: 1920 and 500 pixels give 960 - 250 =
        // 710.
        move(desktop.width() / 2 - width() / 2, desktop.height() / 2 - height() / 2);
    }
    m_edit->setFocus();
}

// Has three outcomes the caller must tell apart: nullopt for blank input, an empty string for text
// that is too long, and otherwise the trimmed text as UTF-8.
std::optional<std::string> CAddTaskDialog::textToQueue(const QString& userText) {
    const QString trimmed = userText.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    std::string text = trimmed.toStdString();
    // The size counts UTF-8 bytes, not characters, and one byte is kept spare: kMaxQueuedBytes - 1
    // bytes still pass, kMaxQueuedBytes do not.
    if (text.size() + 1 > kMaxQueuedBytes) {
        return std::string();
    }
    return text;
}

void CAddTaskDialog::accept() {
    m_userText = m_edit->text();
    QDialog::accept();
}

// The button ends the dialog with 0, the value of QDialog::Rejected, while Enter ends it with
// Accepted. The result code alone therefore does not show whether text was confirmed; m_userText
// does.
void CAddTaskDialog::confirm() {
    m_userText = m_edit->text();
    done(0);
}

void CAddTaskDialog::keyPressEvent(QKeyEvent* event) {
    // The Enter key of the numeric keypad arrives with KeypadModifier set. Enter together with
    // Ctrl, Alt or Shift goes on to QDialog.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            accept();
            return;
        }
    }
    // Escape ends the dialog without reading the edit box.
    QDialog::keyPressEvent(event);
}

void CAddTaskDialog::dragEnterEvent(QDragEnterEvent* event) {
    // Web links are let in here too; dropEvent sorts out the local files.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void CAddTaskDialog::dropEvent(QDropEvent* event) {
    bool took = false;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            m_userText = url.toLocalFile();
            took = true;
        }
    }
    // Without a local file among the URLs, the edit box and m_userText stay as they were.
    if (!took) {
        return;
    }
    // The path must also go into the edit box, because accept and confirm read m_userText anew
    // from there.
    m_edit->setText(m_userText);
    event->acceptProposedAction();
}

void CAddTaskDialog::closeEvent(QCloseEvent* event) {
    // A drop fills m_userText before anything is confirmed, so closing the window has to empty it.
    m_userText.clear();
    QDialog::closeEvent(event);
}

}  // namespace vexel
