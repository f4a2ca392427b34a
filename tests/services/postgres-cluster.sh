#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for one test run.
#   postgres-cluster.sh start STATEFILE   makes a cluster in a new temporary folder, serving only on a socket
#                                         in that folder, and writes its libpq connection string to STATEFILE
#   postgres-cluster.sh stop STATEFILE    stops that cluster and removes its folder and STATEFILE
# The server refuses to run as root: as root, the cluster belongs to the package's `postgres` user (runuser).
# Its programs come from `pg_config --bindir`, which Debian keeps off PATH.
set -euo pipefail

action=${1:?start or stop}
state=${2:?state file}
bindir=$(pg_config --bindir)
case "$state" in /*) ;; *) state="$PWD/$state" ;; esac
# The cluster's owner may not be allowed into the caller's folder (a checkout under /root, say).
cd /

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop_cluster() {
  [ -f "$state" ] || return 0
  dir=$(sed -n 's/^dir=//p' "$state")
  if [ -n "$dir" ] && [ -d "$dir/data" ]; then
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  [ -n "$dir" ] && rm -rf "$dir"
  rm -f "$state"
}

case "$action" in
  start)
    stop_cluster  # a cluster left over by an interrupted run
    dir=$(mktemp -d /tmp/zilvo-pg.XXXXXX)
    if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$dir"; fi
    as_owner "$bindir/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --no-sync >"$dir/initdb.log" 2>&1 || {
      cat "$dir/initdb.log" >&2; rm -rf "$dir"; exit 1; }
    # Socket only, in the cluster's own folder: no TCP port to collide with anything else on the machine.
    if ! as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
         -o "-k $dir -c listen_addresses= -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300" \
         start >/dev/null; then
      cat "$dir/server.log" >&2; rm -rf "$dir"; exit 1
    fi
    printf 'dir=%s\nconninfo=host=%s user=postgres\n' "$dir" "$dir" >"$state"
    echo "postgres-cluster: started in $dir"
    ;;
  stop)
    stop_cluster
    echo "postgres-cluster: stopped"
    ;;
  *) echo "usage: $0 start|stop STATEFILE" >&2; exit 2 ;;
esac
