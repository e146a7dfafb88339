// SPDX-License-Identifier: MIT
#include "gui/EngineManager.h"
#include <algorithm>
#include <cstdint>

#include <QMessageBox>
#include <QMetaObject>

#include "base/Logger.h"
#include "base/Translator.h"
#include "core/engine/RemoteEngine.h"
#include "core/settings/EngineProfileStore.h"
#include "core/status/EngineSummary.h"
#include "core/status/FormatSpeed.h"
#include "gui/FloatingWindow.h"
#include "platform/UserPrompt.h"

namespace vexel {

namespace {

// Runs the engines of other machines beside this computer's own and keeps the floating window in
// step with them. load() turns the stored profiles into Remote entries and starts their engines,
// and status reports come back through a queued call to onStatus(), which stores them, tells the
// user about a changed state and redraws the window through refreshWindow(). The current engine is
// not held here: currentRemote() looks up the store's current id among the remotes, and null means
// that this computer's engine is in charge. Accepting a certificate edits the stored profile and
// goes through load() again, which replaces the Remote entries, so pointers to them must not be
// kept across it.
constexpr int kStateNoticeMs = 10000;

// Without a default label, a compiler can warn here when a new EngineTrust value is added; until
// it has a case of its own, such a value ends at the system's certificate authorities.
CertificateTrust certificateTrust(EngineTrust trust) {
    switch (trust) {
        case EngineTrust::CertificateFile:
            return CertificateTrust::CaFile;
        case EngineTrust::PinnedFingerprint:
            return CertificateTrust::Pinned;
        case EngineTrust::SystemCAs:
            break;
    }
    return CertificateTrust::SystemCas;
}

std::string shownName(const EngineProfile& profile) {
    return profile.isLocal() ? translate("engine_this_computer") : profile.name;
}

// QString::arg() fills the lowest-numbered marker that is left, so the name takes the first one
// and a caller may chain another arg() for the next, as offerCertificate() does with the address.
QString replaced(const std::string& key, const std::string& name) {
    return QString::fromStdString(translate(key)).arg(QString::fromStdString(name));
}

}  // namespace

EngineManager::EngineManager(EngineProfileStore& store, UserPrompt& prompt, FloatingWindow& window,
                             bool developerMode)
    : m_store(store), m_prompt(prompt), m_window(window), m_developerMode(developerMode) {}

EngineManager::~EngineManager() {
    stop();
}

// Copies the certificate file and the fingerprint whatever the trust is; endpoint.trust tells
// which one applies.
EngineEndpoint EngineManager::endpointOf(const EngineProfile& profile) {
    EngineEndpoint endpoint;
    endpoint.host = profile.host;
    endpoint.port = profile.port;
    endpoint.tls = profile.tls;
    endpoint.trust = certificateTrust(profile.trust);
    endpoint.caFile = profile.caFile;
    endpoint.pin = profile.fingerprint;
    return endpoint;
}

// Works in two passes: the first builds the entries with their handlers, the second starts the
// engines. By the time an engine can report, m_remotes no longer grows and its entry can be found.
void EngineManager::load() {
    stop();
    m_store.load();
    for (const EngineProfile& profile : m_store.list().profiles()) {
        // This computer's profile gets no Remote. That is what makes currentRemote() return null
        // while the local engine is current.
        if (profile.isLocal()) {
            continue;
        }
        Remote remote{profile, nullptr, {}};
        remote.engine = std::make_unique<RemoteEngine>(profile.name, endpointOf(profile),
                                                       m_store.secret(profile.id).value_or(""),
                                                       m_prompt, m_developerMode);
        // The handler keeps the id and not a pointer to the entry, because entries move as the
        // vector grows and go away on a reload.
        const std::string id = profile.id;
        remote.engine->setStatusHandler([this, id](const RemoteEngineStatus& status) {
            // Queued to this object's thread, so m_remotes and the window are touched only there.
            // The status is captured by value, since the reference is good only during the
            // handler's call.
            QMetaObject::invokeMethod(
                this, [this, id, status] { onStatus(id, status); }, Qt::QueuedConnection);
        });
        m_remotes.push_back(std::move(remote));
    }
    for (Remote& remote : m_remotes) {
        remote.engine->start();
    }
    logLine("Engines: " + std::to_string(m_remotes.size()) + " of other machines, current " +
            m_store.currentId());
    tellLeftOut(m_store.list().leftOut());
    refreshWindow();
}

void EngineManager::tellLeftOut(std::size_t count) {
    if (count == 0) {
        return;
    }
    // The two arg() calls fill the markers in order: first how many were left out, then the most
    // that are kept.
    const QString text = QString::fromStdString(translate("engines_left_out"))
                             .arg(count)
                             .arg(EngineProfileList::kRemoteLimit);
    m_prompt.balloon(text.toStdString(), kStateNoticeMs);
}

// The engines are stopped before their entries are destroyed. load() and the destructor both come
// through here, and with no entries it does nothing.
void EngineManager::stop() {
    for (Remote& remote : m_remotes) {
        remote.engine->stop();
    }
    m_remotes.clear();
}

bool EngineManager::pushRequest(const DownloadRequest& request) {
    const Remote* current = currentRemote();
    // A file choice belongs to the download this computer's engine paused.
    if (current == nullptr || std::holds_alternative<ChooseFiles>(request)) {
        return false;
    }
    current->engine->pushRequest(request);
    return true;
}

bool EngineManager::remoteIsCurrent() const {
    return currentRemote() != nullptr;
}

bool EngineManager::currentRemoteOnline() const {
    const Remote* current = currentRemote();
    return current != nullptr && current->status.state == EngineState::Online;
}

QString EngineManager::currentRemoteName() const {
    const Remote* current = currentRemote();
    return current != nullptr ? QString::fromStdString(current->profile.name) : QString();
}

// The index counts in the store's profile list, this computer's included, in the same order that
// refreshWindow() gives the menu. An index outside the list, negative ones included, changes
// nothing.
void EngineManager::switchTo(int index) {
    const auto& profiles = m_store.list().profiles();
    if (index < 0 || index >= static_cast<int>(profiles.size())) {
        return;
    }
    // A failure is only logged; the window is refreshed either way, from what the store then gives
    // as current.
    if (!m_store.setCurrentId(profiles[static_cast<std::size_t>(index)].id)) {
        logLine("Engines: the current engine could not be kept in the engines file");
    }
    refreshWindow();
}

// The text is kept even while a remote engine is current, so that refreshWindow() can show it as
// soon as the user switches back.
void EngineManager::showLocalSpeed(const std::string& text) {
    m_localSpeed = text;
    if (!remoteIsCurrent()) {
        m_window.showSpeedText(text);
    }
    refreshWindow();
}

void EngineManager::setLocalOnline(bool online) {
    m_localOnline = online;
    refreshWindow();
}

void EngineManager::showLocalTotals(const GlobalStatus& status) {
    // An empty optional differs from any status, so the first totals get through; after that,
    // equal totals leave the tooltip alone.
    if (m_localTotals != status) {
        m_localTotals = status;
        m_window.setEngineSummary(summary());
    }
}

// Builds one entry per stored profile, in list order. Only this computer's entry carries the
// totals as detail; the remote ones show the state and speed of their last report.
QString EngineManager::summary() const {
    // Old numbers of an engine that is away would mislead.
    const std::string totals =
        m_localTotals && m_localOnline ? totalsLine(*m_localTotals) : std::string();
    // With this computer's engine only, its totals are the whole tooltip.
    if (m_remotes.empty()) {
        return QString::fromStdString(totals);
    }
    std::vector<EngineSummaryEntry> entries;
    for (const EngineProfile& profile : m_store.list().profiles()) {
        // The entry starts with this computer's speed; the remote branch below replaces both state
        // and speed.
        EngineSummaryEntry entry{shownName(profile), EngineState::Online, m_localSpeed,
                                 profile.id == m_store.currentId()};
        if (profile.isLocal()) {
            entry.state = m_localOnline ? EngineState::Online : EngineState::Offline;
            entry.detail = totals;
        } else if (const auto* remote = findRemote(profile.id)) {
            entry.state = remote->status.state;
            entry.speedText = trimmedSpeed(remote->status.downloadSpeed);
        }
        entries.push_back(std::move(entry));
    }
    return QString::fromStdString(engineSummary(entries));
}

// An unknown id gives a default-constructed status, so callers need no null check.
RemoteEngineStatus EngineManager::remoteStatus(const std::string& id) const {
    const auto* remote = findRemote(id);
    return remote != nullptr ? remote->status : RemoteEngineStatus{};
}

void EngineManager::onStatus(const std::string& id, const RemoteEngineStatus& status) {
    Remote* remote = findRemote(id);
    if (remote == nullptr) {
        // Reloaded meanwhile.
        return;
    }
    // The old state is read before the new status overwrites it, because tellState() needs both:
    // the new one from the entry, the old one as its argument. A report with the same state, say a
    // new speed while Online, skips the notice and still refreshes the window.
    const EngineState before = remote->status.state;
    remote->status = status;
    if (status.state != before) {
        tellState(*remote, before);
    }
    refreshWindow();
}

void EngineManager::tellState(const Remote& remote, EngineState before) {
    const std::string& name = remote.profile.name;
    switch (remote.status.state) {
        case EngineState::WrongSecret:
            m_prompt.balloon(replaced("engine_wrong_secret_notice", name).toStdString(),
                             kStateNoticeMs);
            break;
        case EngineState::CertificateChanged:
            m_prompt.balloon(replaced("engine_certificate_changed_notice", name).toStdString(),
                             kStateNoticeMs);
            break;
        case EngineState::CertificateUnknown:
            offerCertificate(remote);
            break;
        // Only the loss of a working connection is told: Online to Offline shows a notice, while
        // Connecting to Offline stays quiet.
        case EngineState::Offline:
            if (before == EngineState::Online) {
                m_prompt.balloon(replaced("engine_offline_notice", name).toStdString(),
                                 kStateNoticeMs);
            }
            break;
        // A first connection, Connecting to Online, is the normal course and stays quiet; Offline
        // or WrongSecret to Online is told.
        case EngineState::Online:
            if (before != EngineState::Connecting) {
                m_prompt.balloon(replaced("engine_back_online", name).toStdString(),
                                 kStateNoticeMs);
            }
            break;
        default:
            break;
    }
}

void EngineManager::offerCertificate(const Remote& remote) {
    const std::string& fingerprint = remote.status.fingerprint;
    // Asks only when there is a fingerprint to show, the user has not declined it in this run, and
    // no other certificate question is open. The QPointer turns null once the box has deleted
    // itself, which allows the next question.
    if (fingerprint.empty() || m_declined.count(fingerprint) != 0 || m_certificateBox) {
        return;
    }
    // Not modal and not waited for: the answer comes back as a signal.
    auto* box = new QMessageBox(
        QMessageBox::Question, QString::fromStdString(translate("engine_certificate_title")),
        replaced("engine_certificate_question", remote.profile.name)
            .arg(QString::fromStdString(endpointOf(remote.profile).authority())),
        QMessageBox::Yes | QMessageBox::No, &m_window);
    box->setInformativeText(QString::fromStdString(fingerprint));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setDefaultButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("engineCertificateBox"));
    // The id and the fingerprint are copied into the handler, as the answer may come after a
    // reload has destroyed this Remote.
    const std::string id = remote.profile.id;
    connect(box, &QMessageBox::finished, this, [this, id, fingerprint](int answer) {
        // Anything but Yes counts as declined, closing the box included.
        if (answer == QMessageBox::Yes) {
            acceptCertificate(id, fingerprint);
        } else {
            m_declined.insert(fingerprint);
        }
    });
    m_certificateBox = box;
    box->show();
}

// Works on a copy of the list, so the store's own list is not edited directly. The profile is
// looked up again by id, since it may have been removed while the question was open.
void EngineManager::acceptCertificate(const std::string& id, const std::string& fingerprint) {
    EngineProfileList edited = m_store.list();
    const EngineProfile* profile = edited.find(id);
    if (profile == nullptr) {
        return;
    }
    EngineProfile pinned = *profile;
    pinned.trust = EngineTrust::PinnedFingerprint;
    pinned.fingerprint = fingerprint;
    // When the update or the save fails, the running engines are left as they are; load() runs
    // only after both have succeeded.
    if (!edited.update(pinned) || !m_store.save(edited)) {
        logLine("Engines: the accepted certificate could not be kept");
        return;
    }
    logLine("Engines: certificate accepted for " + pinned.name + ": " + fingerprint);
    load();
}

// The pointer is valid only until the next stop() or load(), which empty the vector.
EngineManager::Remote* EngineManager::findRemote(const std::string& id) {
    const auto found = std::find_if(m_remotes.begin(), m_remotes.end(),
                                    [&](const Remote& remote) { return remote.profile.id == id; });
    return found != m_remotes.end() ? &*found : nullptr;
}

const EngineManager::Remote* EngineManager::findRemote(const std::string& id) const {
    // Casting const away is sound here because the search changes nothing, and the result is
    // handed out as const again.
    return const_cast<EngineManager*>(this)->findRemote(id);
}

const EngineManager::Remote* EngineManager::currentRemote() const {
    return findRemote(m_store.currentId());
}

// Rebuilds the menu, tooltip and speed text from the store and the last statuses, so it can be
// called after any change. A current remote that is not Online shows its state in place of a
// speed.
void EngineManager::refreshWindow() {
    std::vector<MenuEngine> engines;
    for (const EngineProfile& profile : m_store.list().profiles()) {
        engines.push_back(
            {QString::fromStdString(shownName(profile)), profile.id == m_store.currentId()});
    }
    m_window.setEngines(std::move(engines));
    m_window.setEngineSummary(summary());
    if (const Remote* current = currentRemote()) {
        m_window.showSpeedText(
            current->status.state == EngineState::Online
                ? FormatSpeed(static_cast<std::uint64_t>(current->status.downloadSpeed))
                : translate(engineStateKey(current->status.state)));
    } else {
        m_window.showSpeedText(m_localSpeed);
    }
}

}  // namespace vexel
