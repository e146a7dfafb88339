#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs one whole-program test in a network namespace of its own, with only a
# loopback, so two tests can run at once: each has the engine's fixed RPC
# port, the tracker's port and every other loopback port to itself. X and
# D-Bus reach through, as their sockets are files. Without root there is no
# namespace to make; the tests then take turns through a lock file.
set -euo pipefail
script=$1
shift
if [ "$(id -u)" = 0 ] && unshare -n true 2>/dev/null; then
    exec unshare -n -- bash -c 'ip link set lo up && exec bash "$0" "$@"' "$script" "$@"
fi
exec flock /tmp/vexel-e2e-$(id -u).lock bash "$script" "$@"
