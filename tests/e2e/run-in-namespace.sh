#!/bin/sh
# Runs a program in fresh network and process namespaces (with their own /proc, so process ids
# in X window properties name the right process) with only loopback up. The shell below
# is the namespace's first process and stays so (the program runs as its child: a first process
# ignores signals it has no handler for, which xvfb-run relies on). When the program ends, what
# it left running is asked to end and gets up to 3 seconds (an X server removes its lock file);
# then the kernel ends every process still in the namespace, so no host is left behind.
set -eu
ip_tool=$1
shift
exec unshare --map-root-user --net --pid --fork --kill-child --mount-proc \
  sh -c '"$0" link set lo up || exit 1
    status=0; "$@" || status=$?
    kill -TERM -1 2>/dev/null || true
    tries=0
    while kill -0 -1 2>/dev/null && [ $tries -lt 60 ]; do sleep 0.05; tries=$((tries + 1)); done
    exit $status' "$ip_tool" "$@"
