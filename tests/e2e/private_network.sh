#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs one whole-program test in a network namespace of its own, with only a
# loopback, so two tests can run at once: each has the engine's fixed RPC
# port, the tracker's port and every other loopback port to itself. X reaches
# through, as its sockets are files. Each test also gets a D-Bus session bus of
# its own, which stands in for the system bus too: a notification mock or a
# logind mock of one test never answers the program of another. Without root
# there is no namespace to make; the tests then take turns through a lock file.
set -euo pipefail
script=$1
shift
# The test's own bus, for the test and everything it starts.
own_bus='export DBUS_SYSTEM_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS VEXEL_PRIVATE_BUS=1; exec bash "$0" "$@"'
if [ "$(id -u)" = 0 ] && unshare -n true 2>/dev/null; then
    exec unshare -n -- bash -c 'ip link set lo up && exec dbus-run-session -- bash -c "$1" "$2" "${@:3}"' \
        _ "$own_bus" "$script" "$@"
fi
exec flock /tmp/vexel-e2e-$(id -u).lock dbus-run-session -- bash -c "$own_bus" "$script" "$@"
