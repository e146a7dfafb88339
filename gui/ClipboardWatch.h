// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

#include "core/downloads/ClipboardLinkFilter.h"

namespace vexel {

// Watches the clipboard while switched on and reports each copied link worth
// offering (ClipboardLinkFilter decides which). Only the clipboard: text merely
// selected (X11's primary selection) is no request. User-interface thread only.
class ClipboardWatch : public QObject {
    Q_OBJECT

public:
    // Marks what Vexel puts on the clipboard itself.
    static constexpr const char* kOwnCopyMimeType = "application/x-vexel-copy";

    explicit ClipboardWatch(QObject* parent = nullptr);

    void setEnabled(bool enabled);
    bool isEnabled() const { return static_cast<bool>(m_connection); }

    // Puts `text` on the clipboard as Vexel's own copy.
    static void copyText(const QString& text);

signals:
    void linkCopied(const QString& link);

private:
    void onClipboardChanged();

    ClipboardLinkFilter m_filter;
    QMetaObject::Connection m_connection;
};

}  // namespace vexel
