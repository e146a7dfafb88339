#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the UPnP mapper's gateway tests against a real miniupnpd in network
# namespaces. Usage: upnp_gateway_test.sh PATH/TO/test_upnp_gateway
# Exits 77 (skipped) when it cannot make namespaces here.
set -u
program=$1
. "$(dirname "$0")/gateway_netns.sh"
gw_skip_unless_able
gw_setup

failed=0
phase() {
    local gateway=$1 namespace=$2 filter=$3
    echo "=== gateway: $gateway (namespace $namespace)"
    VEXEL_UPNP_GATEWAY=$gateway timeout 120 ip netns exec "$namespace" "$program" \
        --gtest_filter="$filter" || failed=1
}

phase none "$GW_HOST" 'NoGateway.*'
phase far "$GW_FAR" 'NoPrivateAddress.*'
gw_start allow || exit 1
phase allow "$GW_HOST" 'AllowingGateway.*'
gw_stop
gw_start deny || exit 1
phase deny "$GW_HOST" 'RefusingGateway.*'
exit $failed
