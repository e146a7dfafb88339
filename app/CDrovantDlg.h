// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

#include "app/AppPaths.h"

namespace vexel {

class InstanceLock;

// The main controller and, at the same time, the small floating speed window.
// It owns every long-lived object of a run; its start-up runs on the
// user-interface thread before the event loop starts.
class CDrovantDlg : public QWidget {
    Q_OBJECT

public:
    enum class StartResult { Running, Exit };

    CDrovantDlg();
    ~CDrovantDlg() override;

    // The start-up sequence. Exit means the program ends with code 0: another
    // copy runs, or a fatal failure was shown.
    StartResult OnInitDialog();

    const AppPaths& paths() const { return m_paths; }
    bool developerMode() const { return m_developerMode; }

private:
    bool takeSingleInstanceLock();
    void placeWindow();
    void activateFrontEnd();
    void setThreadLanguage();

    std::unique_ptr<InstanceLock> m_instanceLock;
    AppPaths m_paths;
    bool m_autoShutdown = false;
    std::uint32_t m_listenPort = 4388;
    std::uint32_t m_dhtListenPort = 5800;
    int m_upnpStatus = -5;
    std::string m_rpcSecret;
    bool m_showWidget = false;
    bool m_preventSleep = false;
    bool m_developerMode = false;
};

}  // namespace vexel
