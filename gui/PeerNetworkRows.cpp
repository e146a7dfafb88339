// SPDX-License-Identifier: MIT
#include "gui/PeerNetworkRows.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include "base/Translator.h"
#include "core/settings/Preference.h"

namespace vexel {

namespace {

QString translated(const char* key) {
    return QString::fromStdString(translate(key));
}

// The spin box's lowest value stands for "Automatic".
constexpr int kAutomatic = kFirstUserPort - 1;
constexpr int kLastPort = 65535;

// Turns the box's lowest value back into 0, the form in which callers know "Automatic".
int portOf(const QSpinBox* box) {
    return box->value() == kAutomatic ? 0 : box->value();
}

// The range is checked here because the spin box would pull a port of 70000 down to 65535 and show
// it as the user's choice. Instead it shows "Automatic" and reads back as 0.
void showPort(QSpinBox* box, int port) {
    box->setValue(port >= kFirstUserPort && port <= kLastPort ? port : kAutomatic);
}

}  // namespace

PeerNetworkRows::PeerNetworkRows(QWidget* parent)
    : QWidget(parent),
      m_dht(new QCheckBox(translated("config_dht"), this)),
      m_listenPort(portBox(kListenPort)),
      m_dhtPort(portBox(kDhtPort)) {
    m_dht->setObjectName(kDht);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The check box spans the title and box columns of the port lines below; the note about the
    // next start stands in the third column.
    layout->addWidget(m_dht, 0, 0, 1, 2);
    layout->addWidget(new QLabel(translated("config_next_start"), this), 0, 2);
    int line = 1;
    for (const auto& [box, key] :
         {std::pair{m_listenPort, "config_listen_port"}, {m_dhtPort, "config_dht_port"}}) {
        auto* title = new QLabel(translated(key), this);
        title->setBuddy(box);
        box->setAccessibleName(title->text());
        layout->addWidget(title, line, 0);
        layout->addWidget(box, line, 1);
        ++line;
    }
    // The empty fourth column takes the spare width, which keeps the controls together on the
    // left.
    layout->setColumnStretch(3, 1);
    // Without DHT its port means nothing.
    connect(m_dht, &QCheckBox::toggled, m_dhtPort, &QSpinBox::setEnabled);
}

// The special text is shown at the box's minimum only, so the range begins one below the first
// port a user may choose. Called from the constructor's initializer list, so it must not use the
// members set there.
QSpinBox* PeerNetworkRows::portBox(const char* name) {
    auto* box = new QSpinBox(this);
    box->setObjectName(name);
    box->setRange(kAutomatic, kLastPort);
    box->setSpecialValueText(translated("config_port_automatic"));
    return box;
}

void PeerNetworkRows::setValues(bool dht, int listenPort, int dhtListenPort) {
    m_dht->setChecked(dht);
    // Not left to the toggled connection: that signal comes only when the tick changes. With the
    // box already unticked, setting false would emit nothing and leave the DHT port enabled.
    m_dhtPort->setEnabled(dht);
    showPort(m_listenPort, listenPort);
    showPort(m_dhtPort, dhtListenPort);
}

bool PeerNetworkRows::dht() const {
    return m_dht->isChecked();
}

int PeerNetworkRows::listenPort() const {
    return portOf(m_listenPort);
}

// Gives the number in the box even while DHT is off, since disabling the box does not clear it;
// dht() tells whether the port matters.
int PeerNetworkRows::dhtListenPort() const {
    return portOf(m_dhtPort);
}

}  // namespace vexel
