#!/usr/bin/env bash
# Runs a command against a throw-away PostgreSQL server: a fresh cluster in a temporary folder
# on a free loopback port, its address in RUNEDEEP_TEST_POSTGRES_URL, stopped however the
# command ends. Usage: with_postgres.sh PG_BIN_DIR COMMAND [ARGS...]
set -euo pipefail

pg_bin=$1
shift

dir=$(mktemp -d /tmp/runedeep-pg-XXXXXX)
# The server refuses to run as root; as root the cluster belongs to the postgres user.
as_pg=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres: "$dir"
  as_pg=(runuser -u postgres --)
fi

cleanup() {
  "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap cleanup EXIT INT TERM


"${as_pg[@]}" "$pg_bin/initdb" -D "$dir/data" -A trust -U runedeep >"$dir/initdb.log" 2>&1 || {
  cat "$dir/initdb.log" >&2
  exit 1
}

# A port that is taken makes the start fail; then another random one is tried.
started=0
for _ in 1 2 3 4 5 6 7 8; do
  port=$((20000 + RANDOM % 40000))
  if "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$dir/data" \
      -o "-k $dir -p $port -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off" \
      -l "$dir/log" -w -t 30 start >/dev/null 2>&1; then
    started=1
    break
  fi
done
if [ "$started" -ne 1 ]; then
  echo "with_postgres.sh: PostgreSQL did not start" >&2
  cat "$dir/log" >&2 || true
  exit 1
fi

export RUNEDEEP_TEST_POSTGRES_URL="postgresql://runedeep@127.0.0.1:$port/postgres"
"$@"
