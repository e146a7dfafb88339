// SPDX-License-Identifier: MIT
#include "gui/ClipboardWatch.h"
#include <optional>
#include <string>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "base/Logger.h"

namespace vexel {

// Connects to the clipboard's change signal while enabled, hands copied text to m_filter and emits
// linkCopied for a link it returns. The connection handle is also the on/off state. copyText()
// adds a marker format, by which onClipboardChanged() knows Vexel's own copies.
ClipboardWatch::ClipboardWatch(QObject* parent) : QObject(parent) {}

void ClipboardWatch::setEnabled(bool enabled) {
    // Enabling twice would connect twice and lose the first handle, which could then no longer be
    // disconnected.
    if (enabled == isEnabled()) {
        return;
    }
    if (!enabled) {
        disconnect(m_connection);
        m_connection = {};
        logLine("clipboard info(watch): stopped watching the clipboard");
        return;
    }
    // dataChanged covers the clipboard only; the selection has a signal of its own.
    m_connection = connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
                           &ClipboardWatch::onClipboardChanged);
    logLine("clipboard info(watch): watching the clipboard for links");
}

void ClipboardWatch::copyText(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    // The data is empty because only the presence of the format is tested. The clipboard takes
    // ownership of the object below.
    data->setData(QString::fromLatin1(kOwnCopyMimeType), QByteArray());
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void ClipboardWatch::onClipboardChanged() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    if (data == nullptr || !data->hasText()) {
        return;
    }
    // Qt's own text boxes copy without the mark; the clipboard is still ours then.
    const bool ownCopy =
        data->hasFormat(QString::fromLatin1(kOwnCopyMimeType)) || clipboard->ownsClipboard();
    // Own copies are passed to the filter with the flag rather than dropped before it.
    if (const std::optional<std::string> link =
            m_filter.linkToOffer(data->text().toStdString(), ownCopy)) {
        emit linkCopied(QString::fromStdString(*link));
    }
}

}  // namespace vexel
