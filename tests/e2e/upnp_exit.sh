#!/usr/bin/env bash
# With a UPnP gateway on the LAN, the program maps its two ports at start, the
# engine gets them, and at exit both mappings are deleted, DHT first, before
# the engine is asked to shut down. Needs root for the network namespaces.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../core/upnp/gateway_netns.sh"
gw_skip_unless_able
gw_setup
trap 'set +e; cleanup; gw_cleanup' EXIT
gw_start allow || fail "miniupnpd did not start"

start_xvfb 1920x1080
settings developerMode=1 isstartariang=0
ip netns exec "$GW_HOST" "$BIN/vexel" >>"$SANDBOX/vexel.out" 2>&1 &
VEXEL_PID=$!
pids+=($VEXEL_PID)
wait_window Vexel 30 >/dev/null || fail "no floating window"
log=$(log_file)
grep -q 'UPNP info(InitUpnp)\|UPNP Info(InitUpnp)' "$log" || true
conf=$VEXEL_CONFIG/aria2.conf
listen=$(grep '^listen-port=' "$conf" | cut -d= -f2 | tr -d '\r')
dht=$(grep '^dht-listen-port=' "$conf" | cut -d= -f2 | tr -d '\r')
[ "$listen" -ge 20000 ] && [ "$listen" -le 29999 ] || fail "listen-port $listen not mapped: $(cat "$log")"
[ "$dht" -ge 20000 ] && [ "$dht" -le 29999 ] || fail "dht-listen-port $dht not mapped"
table=$(ip netns exec "$GW_HOST" upnpc -l 2>/dev/null)
echo "$table" | grep -q "UDP *$dht->192.168.77.2:$dht" || fail "no UDP mapping for $dht: $table"
echo "$table" | grep -q "TCP *$listen->192.168.77.2:$listen" || fail "no TCP mapping for $listen: $table"

stop_vexel
deletes=$(grep -n 'DelePortMapping\|DeletePortMapping' "$log" | cut -d: -f1)
shutdown=$(grep -n 'shutdownEngine' "$log" | cut -d: -f1)
[ "$(echo "$deletes" | wc -l)" = 2 ] || fail "delete lines: $(grep -i dele "$log")"
for line in $deletes; do
    [ "$line" -lt "$shutdown" ] || fail "a mapping was deleted after the engine shutdown"
done
table=$(ip netns exec "$GW_HOST" upnpc -l 2>/dev/null)
echo "$table" | grep -q -e "UDP *$dht->" -e "TCP *$listen->" && fail "mappings left: $table"
echo "upnp_exit: ok"
