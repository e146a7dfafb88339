# SPDX-License-Identifier: MIT
# A UPnP gateway (miniupnpd) in network namespaces, for the tests and the
# benchmark. Source it, then call gw_setup [PREFIX [EXTRA]]; gw_cleanup runs on
# EXIT. PREFIX is the LAN's /24 (default 192.168.77):
#
#   router: lan0 PREFIX.1/24, WAN veth pair wan0/wan1 kept inside (11.99.0.2/24)
#   host:   PREFIX.2/24, default route via PREFIX.1 (SSDP needs a route); with
#           EXTRA (address/length) also an interface "dock0" (a veth pair kept
#           inside) listed before the LAN, as a container bridge is on a desktop
#   far:    only 198.51.100.2/24 (a veth pair kept inside), for the "no private
#           address" case
# GW_HOST_IP is the host's LAN address. Names carry the shell's PID so
# parallel runs never collide.

GW_SKIP=77
GW_ROUTER=vxrouter$$
GW_HOST=vxhost$$
GW_FAR=vxfar$$
GW_DIR=
GW_PID=
GW_TABLE=vexel_upnp
GW_PREFIX=192.168.77
GW_HOST_IP=$GW_PREFIX.2

gw_skip_unless_able() {
    if [ "$(id -u)" != 0 ]; then
        echo "SKIP: the UPnP gateway tests need root (network namespaces)"
        exit $GW_SKIP
    fi
    for tool in ip nft /usr/sbin/miniupnpd upnpc; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed"
            exit $GW_SKIP
        fi
    done
    if ! ip netns add "vxprobe$$" 2>/dev/null; then
        echo "SKIP: network namespaces are unavailable here"
        exit $GW_SKIP
    fi
    ip netns del "vxprobe$$"
}

gw_setup() {
    GW_PREFIX=${1:-192.168.77}
    GW_HOST_IP=$GW_PREFIX.2
    local extra=${2:-}
    GW_DIR=$(mktemp -d /tmp/vexel-upnp.XXXXXX)
    trap gw_cleanup EXIT
    ip netns add "$GW_ROUTER"
    ip netns add "$GW_HOST"
    ip netns add "$GW_FAR"

    # Made first, so the system lists it before the LAN.
    if [ -n "$extra" ]; then
        ip -n "$GW_HOST" link add dock0 type veth peer name dock1
        ip -n "$GW_HOST" addr add "$extra" dev dock0
        ip -n "$GW_HOST" link set dock0 up
        ip -n "$GW_HOST" link set dock1 up
    fi

    ip -n "$GW_ROUTER" link set lo up
    ip -n "$GW_ROUTER" link add lan0 type veth peer name eth0 netns "$GW_HOST"
    ip -n "$GW_ROUTER" addr add "$GW_PREFIX.1/24" dev lan0
    ip -n "$GW_ROUTER" link set lan0 up
    ip -n "$GW_ROUTER" link add wan0 type veth peer name wan1
    ip -n "$GW_ROUTER" addr add 11.99.0.2/24 dev wan0
    ip -n "$GW_ROUTER" link set wan0 up
    ip -n "$GW_ROUTER" link set wan1 up
    ip -n "$GW_ROUTER" route add default via 11.99.0.1 dev wan0

    ip -n "$GW_HOST" link set lo up
    ip -n "$GW_HOST" addr add "$GW_HOST_IP/24" dev eth0
    ip -n "$GW_HOST" link set eth0 up
    ip -n "$GW_HOST" route add default via "$GW_PREFIX.1"

    ip -n "$GW_FAR" link set lo up
    ip -n "$GW_FAR" link add eth0 type veth peer name eth1
    ip -n "$GW_FAR" addr add 198.51.100.2/24 dev eth0
    ip -n "$GW_FAR" link set eth0 up
    ip -n "$GW_FAR" link set eth1 up

    # Debian's nft_init.sh needs iptables; the table miniupnpd fills is made here.
    ip netns exec "$GW_ROUTER" nft -f - <<NFT
table inet $GW_TABLE {
    chain forward {
        type filter hook forward priority 0; policy accept;
        jump miniupnpd
    }
    chain miniupnpd {
    }
    chain prerouting {
        type nat hook prerouting priority -100; policy accept;
        jump prerouting_miniupnpd
    }
    chain postrouting {
        type nat hook postrouting priority 100; policy accept;
        jump postrouting_miniupnpd
    }
    chain prerouting_miniupnpd {
    }
    chain postrouting_miniupnpd {
    }
}
NFT
}

# gw_start allow|deny: starts miniupnpd; "deny" refuses every mapping.
gw_start() {
    local conf=$GW_DIR/miniupnpd-$1.conf
    {
        echo "ext_ifname=wan0"
        echo "listening_ip=lan0"
        echo "enable_upnp=yes"
        echo "enable_natpmp=no"
        echo "secure_mode=yes"
        echo "ipv6_disable=yes"
        echo "upnp_table_name=$GW_TABLE"
        echo "upnp_nat_table_name=$GW_TABLE"
        echo "uuid=3d5c0e0a-6a57-4c1b-9f1e-7a2f2a0c0077"
        if [ "$1" = allow ]; then
            echo "allow 1024-65535 $GW_PREFIX.0/24 1024-65535"
        fi
        echo "deny 0-65535 0.0.0.0/0 0-65535"
    } >"$conf"
    local log=$GW_DIR/miniupnpd-$1.log
    ip netns exec "$GW_ROUTER" /usr/sbin/miniupnpd -f "$conf" -d -P "$GW_DIR/miniupnpd.pid" >"$log" 2>&1 &
    GW_PID=$!
    local tries=0
    until grep -q "HTTP listening" "$log"; do
        tries=$((tries + 1))
        if [ $tries -gt 100 ] || ! kill -0 "$GW_PID" 2>/dev/null; then
            echo "miniupnpd did not start:"
            cat "$log"
            return 1
        fi
        sleep 0.1
    done
}

gw_stop() {
    if [ -n "$GW_PID" ]; then
        kill "$GW_PID" 2>/dev/null
        local tries=0
        while kill -0 "$GW_PID" 2>/dev/null && [ $tries -lt 50 ]; do
            tries=$((tries + 1))
            sleep 0.1
        done
        kill -KILL "$GW_PID" 2>/dev/null
        wait "$GW_PID" 2>/dev/null
        GW_PID=
    fi
}

gw_cleanup() {
    gw_stop
    ip netns del "$GW_ROUTER" 2>/dev/null
    ip netns del "$GW_HOST" 2>/dev/null
    ip netns del "$GW_FAR" 2>/dev/null
    [ -n "$GW_DIR" ] && rm -rf "$GW_DIR"
}
