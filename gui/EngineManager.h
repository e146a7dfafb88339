// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include "core/downloads/DownloadRequest.h"
#include "core/engine/RemoteEngineStatus.h"
#include "core/rpc/EngineEndpoint.h"
#include "core/settings/EngineProfile.h"
#include "core/status/GlobalStatus.h"

class QMessageBox;

namespace vexel {

class EngineProfileStore;
class FloatingWindow;
class RemoteEngine;
class UserPrompt;

// The engines the user keeps, side by side: this computer's (driven by the
// program's own worker) and those of other machines, each a RemoteEngine. It
// knows which one is current, so links go there and the floating window shows
// its speed, keeps the window's engine menu and tooltip, and tells the user
// what needs them: a certificate to accept, a refused secret, a changed
// certificate. User-interface thread only.
class EngineManager : public QObject {
    Q_OBJECT

public:
    EngineManager(EngineProfileStore& store, UserPrompt& prompt, FloatingWindow& window,
                  bool developerMode);
    ~EngineManager() override;

    // Reads the list and starts an engine for each profile of another
    // machine; those running from before are stopped first.
    void load();
    // Stops every engine of another machine; queued links are dropped.
    void stop();

    // True when an engine of another machine is current and took the request;
    // false leaves it to this computer's worker.
    bool pushRequest(const DownloadRequest& request);
    bool remoteIsCurrent() const;
    std::size_t remoteCount() const { return m_remotes.size(); }
    bool currentRemoteOnline() const;
    // The current engine's name when it is one of another machine, else empty.
    QString currentRemoteName() const;
    // Makes the profile at `index` of the list current, and remembers it.
    void switchTo(int index);

    // What this computer's engine does, as the status poll and the engine
    // watch tell it.
    void showLocalSpeed(const std::string& text);
    void setLocalOnline(bool online);
    // The local engine's totals, as each status poll reads them: a line of
    // the tooltip while the engine is online.
    void showLocalTotals(const GlobalStatus& status);

    // The engines' lines of the tooltip; for tests.
    QString summary() const;
    RemoteEngineStatus remoteStatus(const std::string& id) const;

    static EngineEndpoint endpointOf(const EngineProfile& profile);

private:
    struct Remote {
        EngineProfile profile;
        std::unique_ptr<RemoteEngine> engine;
        RemoteEngineStatus status;
    };

    void onStatus(const std::string& id, const RemoteEngineStatus& status);
    // Says how many engines of the file were past the most kept.
    void tellLeftOut(std::size_t count);
    // Says once per change what the user has to do about a state.
    void tellState(const Remote& remote, EngineState before);
    // Trust on first use: the fingerprint shown for the user to accept.
    void offerCertificate(const Remote& remote);
    void acceptCertificate(const std::string& id, const std::string& fingerprint);
    Remote* findRemote(const std::string& id);
    const Remote* findRemote(const std::string& id) const;
    const Remote* currentRemote() const;
    void refreshWindow();

    EngineProfileStore& m_store;
    UserPrompt& m_prompt;
    FloatingWindow& m_window;
    const bool m_developerMode;
    std::vector<Remote> m_remotes;
    std::string m_localSpeed;
    std::optional<GlobalStatus> m_localTotals;
    bool m_localOnline = true;
    // Fingerprints the user declined this run: not asked again.
    std::set<std::string> m_declined;
    QPointer<QMessageBox> m_certificateBox;
};

}  // namespace vexel
