#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the UPnP mapper's gateway tests against a real miniupnpd in network
# namespaces, on the LAN PREFIX.0/24 (default 192.168.77), the host also
# holding EXTRA (address/length) on an interface listed before the LAN.
# Usage: upnp_gateway_test.sh PATH/TO/test_upnp_gateway [PREFIX [EXTRA]]
# Exits 77 (skipped) when it cannot make namespaces here.
set -u
program=$1
. "$(dirname "$0")/gateway_netns.sh"
gw_skip_unless_able
gw_setup "${2:-}" "${3:-}"

# The address the mapper sees first: the extra one when there is one.
first_address=$GW_HOST_IP
[ -n "${3:-}" ] && first_address=${3%/*}

failed=0
phase() {
    local gateway=$1 namespace=$2 filter=$3
    echo "=== gateway: $gateway (namespace $namespace, LAN $GW_PREFIX.0/24)"
    VEXEL_UPNP_GATEWAY=$gateway VEXEL_UPNP_HOST_ADDRESS=$GW_HOST_IP \
        VEXEL_UPNP_FIRST_ADDRESS=$first_address \
        timeout 120 ip netns exec "$namespace" "$program" --gtest_filter="$filter" || failed=1
}

phase none "$GW_HOST" 'NoGateway.*'
phase far "$GW_FAR" 'NoPrivateAddress.*'
gw_start allow || exit 1
phase allow "$GW_HOST" 'AllowingGateway.*'
gw_stop
gw_start deny || exit 1
phase deny "$GW_HOST" 'RefusingGateway.*'
exit $failed
