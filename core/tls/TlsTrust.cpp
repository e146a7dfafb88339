// SPDX-License-Identifier: MIT
#include "core/tls/TlsTrust.h"
#include <array>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/rpc/CertificateFingerprint.h"

namespace vexel {

namespace {

// The SHA-256 fingerprint of the certificate's DER form as lowercase hex pairs
// joined by colons, the way the user compares it with openssl's output.
std::string certificateFingerprint(X509* certificate) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (certificate == nullptr ||
        X509_digest(certificate, EVP_sha256(), digest.data(), &size) != 1) {
        return {};
    }
    constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        if (i > 0) {
            text += ':';
        }
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 0xf];
    }
    return text;
}

// The CA file opened without blocking and only when it is a regular file:
// OpenSSL's own open would wait for good on a FIFO in its place, and with it
// the engine's thread. The base layer's openRegularFile does the same but
// logs through the program's logger, which this module does not link. The
// descriptor, or -1 with `error` set.
int openCaFile(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = "not a regular file";
        return -1;
    }
    return fd;
}

}  // namespace

TlsTrust::TlsTrust(const EngineEndpoint& endpoint)
    : m_endpoint(endpoint), m_pin(normalizeFingerprint(endpoint.pin).value_or("")) {}

bool TlsTrust::configure(boost::asio::ssl::context& context, std::string& error) const {
    boost::system::error_code result;
    context.set_verify_mode(boost::asio::ssl::verify_peer, result);
    if (m_endpoint.trust == CertificateTrust::SystemCas) {
        context.set_default_verify_paths(result);
    } else if (m_endpoint.trust == CertificateTrust::CaFile) {
        const int fd = openCaFile(m_endpoint.caFile, error);
        if (fd < 0) {
            return false;
        }
        // Read through the descriptor that was checked, not the name again.
        context.load_verify_file("/proc/self/fd/" + std::to_string(fd), result);
        ::close(fd);
        // The file may hold the server's own certificate rather than its CA:
        // a trusted certificate ends the chain wherever it stands.
        X509_STORE_set_flags(SSL_CTX_get_cert_store(context.native_handle()),
                             X509_V_FLAG_PARTIAL_CHAIN);
    }
    if (result) {
        error = result.message();
        return false;
    }
    return true;
}

void TlsTrust::reset() {
    m_seen.clear();
    m_failure = TransportOutcome::HandshakeFailed;
}

bool TlsTrust::verify(bool preverified, boost::asio::ssl::verify_context& context) {
    X509_STORE_CTX* store = context.native_handle();
    const bool server = X509_STORE_CTX_get_error_depth(store) == 0;
    if (server) {
        m_seen = certificateFingerprint(X509_STORE_CTX_get_current_cert(store));
    }
    if (m_endpoint.trust != CertificateTrust::Pinned) {
        return boost::asio::ssl::host_name_verification(m_endpoint.host)(preverified, context);
    }
    // A pin trusts one certificate and nothing above it: the chain does not
    // matter, only the server's own certificate.
    if (!server) {
        return true;
    }
    if (m_pin.empty()) {
        m_failure = TransportOutcome::CertificateUnknown;
        return false;
    }
    if (normalizeFingerprint(m_seen) != m_pin) {
        m_failure = TransportOutcome::CertificateChanged;
        return false;
    }
    return true;
}

}  // namespace vexel
