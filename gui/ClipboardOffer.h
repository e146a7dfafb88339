// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include <QObject>
#include <QString>

#include "core/downloads/DownloadRequest.h"
#include "gui/ClipboardWatch.h"

namespace vexel {

class DesktopNotifier;
class UserPrompt;

// Offers each link copied to the clipboard in a notification while switched
// on. The offer's download action takes the link as one another program
// handed over: queued, and the user hears once the engine took it.
// User-interface thread only.
class ClipboardOffer : public QObject {
    Q_OBJECT

public:
    // Taken links go to `sink`; `engineOnline` says whether the engine behind
    // it answers now.
    ClipboardOffer(DesktopNotifier& notifier, UserPrompt& prompt, RequestSink sink,
                   std::function<bool()> engineOnline);

    void setEnabled(bool enabled) { m_watch.setEnabled(enabled); }

private:
    void offer(const QString& link);
    void download(const QString& link);

    DesktopNotifier& m_notifier;
    UserPrompt& m_prompt;
    RequestSink m_sink;
    std::function<bool()> m_engineOnline;
    ClipboardWatch m_watch;
};

}  // namespace vexel
