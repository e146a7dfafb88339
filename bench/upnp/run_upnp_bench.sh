#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints how long start-up spends in UPnP with a gateway on the LAN and with
# none. Needs root. Usage: run_upnp_bench.sh PATH/TO/bench_upnp [RUNS]
set -u
program=$1
runs=${2:-5}
. "$(dirname "$0")/../../tests/core/upnp/gateway_netns.sh"
gw_skip_unless_able
gw_setup
timeout 120 ip netns exec "$GW_HOST" "$program" "no gateway" 1
gw_start allow || exit 1
timeout 300 ip netns exec "$GW_HOST" "$program" "gateway present" "$runs"
