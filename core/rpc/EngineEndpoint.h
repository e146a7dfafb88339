// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vexel {

// How the server's certificate of a TLS endpoint is trusted.
enum class CertificateTrust {
    // The system's certificate authorities, and the host name must match.
    SystemCas,
    // A PEM file the user picked (a CA or the server's own certificate), and
    // the host name must match.
    CaFile,
    // Only the certificate whose SHA-256 fingerprint is the pin; an empty pin
    // means the user has not accepted one yet and nothing is sent.
    Pinned,
};

// Where an engine's JSON-RPC interface is: the local engine on 127.0.0.1 or
// one on another machine, plain or over TLS.
struct EngineEndpoint {
    std::string host = "127.0.0.1";
    int port = 0;
    bool tls = false;
    CertificateTrust trust = CertificateTrust::SystemCas;
    std::string caFile;
    // Hex, lower or upper case, with or without colons.
    std::string pin;

    // "host:port", the address in brackets when it is IPv6.
    std::string authority() const;
    // http(s)://authority/jsonrpc
    std::string rpcUrl() const;
    // ws(s)://authority/jsonrpc, where the engine announces its events.
    std::string eventsUrl() const;

    // Spelled out: the events listener's file is built as C++17.
    bool operator==(const EngineEndpoint& other) const;
    bool operator!=(const EngineEndpoint& other) const { return !(*this == other); }
};

}  // namespace vexel
