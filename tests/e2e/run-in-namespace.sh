#!/bin/sh
# Runs a program in fresh network and process namespaces with only loopback up. The program is
# the namespace's first process: when it ends, for whatever reason, the kernel ends every process
# it started, so no host is left behind.
set -eu
ip_tool=$1
shift
exec unshare --map-root-user --net --pid --fork --kill-child \
  sh -c '"$0" link set lo up && exec "$@"' "$ip_tool" "$@"
