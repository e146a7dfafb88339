#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A started vexel maps no TLS or authentication library: the engine is reached
# over plain HTTP and WebSocket on 127.0.0.1, TLS to other engines comes from a
# module loaded only for them, and libcurl (with the TLS,
# Kerberos, LDAP, RTMP, SSH and p11-kit libraries it brings) is opened only when
# the tracker list is fetched.
# Usage: no_tls_at_start.sh VEXEL SOURCE_DIR
set -euo pipefail
program=$1
source_dir=$2
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

libraries=$(ldd "$program") || fail "ldd $program"
linked=$(grep -E '^\s*lib(curl|ssl|crypto|gnutls|krb5|k5crypto|gssapi|ldap|lber|rtmp|ssh|p11-kit)[^ ]*\.so' \
    <<<"$libraries" || true)
[ -z "$linked" ] || fail "vexel links TLS or authentication libraries:
$linked"

# websocketpp's TLS configurations, Asio's SSL stream and OpenSSL itself would
# bring the TLS libraries back in. Only the TLS module (core/tls, opened with
# dlopen for a TLS endpoint) may use them.
tls_config=$(grep -rlE '#\s*include\s*<(websocketpp/config/(asio|asio_client)\.hpp|boost/asio/ssl[./]|openssl/)' \
    --exclude-dir=tls "$source_dir/core" "$source_dir/gui" "$source_dir/app" || true)
[ -z "$tls_config" ] || fail "TLS outside core/tls in: $tls_config"
grep -q '#include <websocketpp/config/asio_no_tls_client.hpp>' \
    "$source_dir/core/rpc/NotificationListener.cpp" ||
    fail "the notification listener does not use websocketpp's asio_no_tls client"
echo "no_tls_at_start: ok ($(wc -l <<<"$libraries") libraries, none for TLS)"
