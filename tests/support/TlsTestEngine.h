// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "core/rpc/EngineEndpoint.h"
#include "tests/support/TestEngine.h"

namespace vexel::test {

// A certificate authority and a server certificate for 127.0.0.1 it signed,
// made by openssl in `folder`: ca.pem, server.pem, server.key.
void makeTestCertificates(const std::string& folder);

// What `openssl x509 -fingerprint -sha256` says of the PEM file, as lowercase
// hex pairs joined by colons.
std::string opensslFingerprint(const std::string& pem, const std::string& folder);

// A real aria2c that speaks its RPC over TLS with a certificate made for the
// test, logging each request it receives to its console output.
struct TlsTestEngine {
    explicit TlsTestEngine(const std::string& engineFolder);

    // Its address with the given trust; a CA file trust names its CA.
    EngineEndpoint endpoint(CertificateTrust trust) const;
    std::string certificate() const { return folder + "/certs/server.pem"; }
    std::string caFile() const { return folder + "/certs/ca.pem"; }
    std::string fingerprint() const { return opensslFingerprint(certificate(), folder); }
    // How many requests the engine received, counted once a request made
    // with trust in its CA came through: the log is written in order, so
    // whatever an earlier client sent is in it by then.
    int requestsReceived() const;

    std::string folder;
    TestEngine engine;
};

}  // namespace vexel::test
