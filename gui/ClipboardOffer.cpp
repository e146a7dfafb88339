// SPDX-License-Identifier: MIT
#include "gui/ClipboardOffer.h"

#include "base/Logger.h"
#include "core/downloads/LinkPassword.h"
#include "core/handover/HandOverReceiver.h"
#include "platform/dbus/DesktopNotifier.h"

namespace vexel {

namespace {

// Long enough to read a link and decide.
constexpr int kLinkOfferMs = 20000;

}  // namespace

// Joins the clipboard watch to the notifier, and the notifier's download action to the request
// sink. The link travels with the signals, so none is kept here between offer and answer.
ClipboardOffer::ClipboardOffer(DesktopNotifier& notifier, UserPrompt& prompt, RequestSink sink,
                               std::function<bool()> engineOnline)
    : m_notifier(notifier),
      m_prompt(prompt),
      m_sink(std::move(sink)),
      m_engineOnline(std::move(engineOnline)) {
    connect(&m_watch, &ClipboardWatch::linkCopied, this, &ClipboardOffer::offer);
    connect(&m_notifier, &DesktopNotifier::linkDownloadRequested, this, &ClipboardOffer::download);
}

void ClipboardOffer::offer(const QString& link) {
    // Only the log line goes through withoutPassword; the notifier gets the link unchanged.
    logLine("clipboard info(watch): offering a copied link (" +
            withoutPassword(link.toStdString()) + ")");
    m_notifier.offerLink(link, kLinkOfferMs);
}

void ClipboardOffer::download(const QString& link) {
    // The engine's state is asked at the click, as it may have changed since the offer.
    takeHandedOverLink(link.toStdString(), {}, m_sink, m_prompt, m_engineOnline());
}

}  // namespace vexel
