// SPDX-License-Identifier: MIT
#pragma once

namespace vexel {

// What became of one request, or one attempt to reach the engine, on the wire.
enum class TransportOutcome {
    Answered,
    // Nothing accepted the connection, or the host name did not resolve.
    Refused,
    // The connection ended before any byte of an answer.
    Closed,
    // The connection ended or failed during the answer, or the answer was
    // not HTTP.
    Broken,
    TimedOut,
    // The TLS handshake failed: an untrusted certificate, a wrong host name,
    // a server that does not speak TLS.
    HandshakeFailed,
    // The server showed a certificate other than the pinned one.
    CertificateChanged,
    // No pin yet: the handshake stopped at the certificate, so the user can
    // accept its fingerprint first.
    CertificateUnknown,
    // A TLS endpoint, but the TLS module could not be loaded: nothing sent.
    TlsMissing,
};

}  // namespace vexel
