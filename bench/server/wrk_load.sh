#!/usr/bin/env bash
# Loopback load test of runedeep-server with wrk, bounded in time: a few seconds per route.
# Prints requests per second of getcoin and putconfig as ratios to /healthcheck in the same
# run, p99 latencies, and sign-ins per second per core, each also as a ratio to its budget
# (budget_ratio above 1 meets a "at least" budget, below 1 meets an "at most" one).
# Fails when wrk saw any error or non-2xx answer.
# Usage: bench/server/wrk_load.sh [SERVER_BINARY] [SECONDS_PER_ROUTE]
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
server=${1:-$root/build/bin/runedeep-server}
seconds=${2:-3}
cores=$(nproc)
threads=2
connections=8

command -v wrk >/dev/null || { echo "wrk_load.sh: wrk is not installed (scripts/setup installs it)" >&2; exit 1; }
[ -x "$server" ] || { echo "wrk_load.sh: no server at $server (build runedeep-server first)" >&2; exit 1; }

dir=$(mktemp -d /tmp/runedeep-wrk-XXXXXX)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$dir"
}
trap cleanup EXIT INT TERM

# Shipped argon2id cost, so that the sign-in figure is the real one, with one hash slot per
# core; the peer limit is raised only because every wrk connection comes from one address.
cat >"$dir/bench.toml" <<TOML
threads = 16
db_pool_size = 16
[argon2]
max_parallel = $cores
[logins]
max_failures_per_peer = 1000000
TOML
# Sign-ins run one hash per connection at most, so that many cores do the work.
hash_cores=$(( cores < connections ? cores : connections ))

"$server" serve --config "$dir/bench.toml" --db "sqlite:$dir/bench.db" --listen 127.0.0.1:0 \
  --ready-file "$dir/ready" --data "$root/data" >"$dir/server.log" 2>&1 &
pid=$!
for _ in $(seq 1 200); do [ -s "$dir/ready" ] && break; sleep 0.05; done
[ -s "$dir/ready" ] || { echo "wrk_load.sh: the server did not start" >&2; cat "$dir/server.log" >&2; exit 1; }
base="http://$(cat "$dir/ready")"

answer=$(curl -sf -d 'email=load@example.com&passwd=load-password' "$base/api/register")
userid=$(printf '%s' "$answer" | sed -n 's/.*"userid":\([0-9]*\).*/\1/p')
token=$(printf '%s' "$answer" | sed -n 's/.*"token":"\([0-9a-f]*\)".*/\1/p')
[ -n "$userid" ] && [ -n "$token" ] || { echo "wrk_load.sh: registration failed: $answer" >&2; exit 1; }
copy=$(head -c 6144 /dev/urandom | base64 -w0 | sed 's/+/%2B/g; s/\//%2F/g; s/=/%3D/g')

post_script() {
  cat >"$1" <<LUA
wrk.method = "POST"
wrk.body = "$2"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
LUA
}
post_script "$dir/getcoin.lua" "userid=$userid&token=$token&uptime=1700000000000"
post_script "$dir/putconfig.lua" "userid=$userid&token=$token&config=$copy"
post_script "$dir/login.lua" "email=load%40example.com&passwd=load-password"

# Runs wrk on one route; sets rps, p99 (ms) and fails on errors.
run() {
  local name=$1 path=$2 script=${3:-}
  local args=(-t "$threads" -c "$connections" -d "${seconds}s" --timeout 5s --latency)
  [ -n "$script" ] && args+=(-s "$script")
  wrk "${args[@]}" "$base$path" >"$dir/$name.out"
  if grep -qE 'Non-2xx|Socket errors' "$dir/$name.out"; then
    echo "wrk_load.sh: errors on $name:" >&2; cat "$dir/$name.out" >&2; exit 1
  fi
  rps=$(awk '/^Requests\/sec:/ {print $2}' "$dir/$name.out")
  p99=$(awk '$1 == "99%" {v=$2; if (v ~ /us$/) {sub(/us/,"",v); v/=1000} else if (v ~ /ms$/) {sub(/ms/,"",v)} else if (v ~ /s$/) {sub(/s/,"",v); v*=1000}; print v}' "$dir/$name.out")
  printf '%-12s %10.1f req/s   p99 %8.2f ms\n' "$name" "$rps" "$p99"
  eval "rps_$name=$rps p99_$name=$p99"
}

echo "runedeep-server on $base, $cores cores ($hash_cores hashing), wrk -t$threads -c$connections, ${seconds}s per route"
run healthcheck /healthcheck
run getcoin /api/getcoin "$dir/getcoin.lua"
run putconfig /api/putconfig "$dir/putconfig.lua"
run login /api/login "$dir/login.lua"

awk -v h="$rps_healthcheck" -v g="$rps_getcoin" -v p="$rps_putconfig" -v l="$rps_login" -v c="$hash_cores" \
    -v pg="$p99_getcoin" -v pp="$p99_putconfig" '
BEGIN {
  printf "getcoin_per_healthcheck     %.3f   budget >= 0.5       budget_ratio %.2f\n", g / h, (g / h) / 0.5
  printf "putconfig_per_healthcheck   %.3f   (no budget)\n", p / h
  printf "getcoin_p99_ms              %.2f   budget <= 50 ms     budget_ratio %.2f\n", pg, pg / 50
  printf "putconfig_p99_ms            %.2f   budget <= 200 ms    budget_ratio %.2f\n", pp, pp / 200
  printf "logins_per_second_per_core  %.2f   budget >= 2         budget_ratio %.2f\n", l / c, (l / c) / 2
  if (g / h < 0.5) exit 1
}'
