// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QCheckBox;
class QSpinBox;

namespace vexel {

// How other peers reach this computer's engine: DHT on or off, and the
// BitTorrent and DHT listening ports, each chosen by the program unless the
// user picks one. All of it takes effect from the next start.
class PeerNetworkRows : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kDht = "dhtBox";
    static constexpr const char* kListenPort = "listenPortBox";
    static constexpr const char* kDhtPort = "dhtPortBox";

    explicit PeerNetworkRows(QWidget* parent = nullptr);

    // A port of 0, or one outside what a user may choose, shows "Automatic".
    void setValues(bool dht, int listenPort, int dhtListenPort);
    bool dht() const;
    // 0 when the program chooses.
    int listenPort() const;
    int dhtListenPort() const;

private:
    QSpinBox* portBox(const char* name);

    QCheckBox* m_dht = nullptr;
    QSpinBox* m_listenPort = nullptr;
    QSpinBox* m_dhtPort = nullptr;
};

}  // namespace vexel
