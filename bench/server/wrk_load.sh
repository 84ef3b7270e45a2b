#!/usr/bin/env bash
# Loopback load test of runedeep-server with wrk, bounded in time (a few seconds per step).
# In one run on this machine it measures nginx serving a small static file, then the server's
# /healthcheck and getcoin at 256 connections, and prints their requests per second as ratios
# to nginx, with p99 latencies; then putconfig and sign-ins at 8 connections; then /healthcheck
# while 200 slow-sending and 200 idle TLS sockets are held open; then how long a stop takes.
# Each figure is also given as budget_ratio (above 1 meets an "at least" budget, below 1 an
# "at most" one). Exits 1 when wrk saw errors or a budget is missed.
# Usage: bench/server/wrk_load.sh [BUILD_BIN_DIR] [SECONDS_PER_STEP]
# nginx is needed only here: scripts/setup does not install it (apt-get install nginx-light).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
bin=${1:-$root/build/bin}
seconds=${2:-4}
server=$bin/runedeep-server
held=$bin/bench_server_held
cores=$(nproc)
wrk_threads=4
many=256
few=8

command -v wrk >/dev/null || { echo "wrk_load.sh: wrk is not installed (scripts/setup installs it)" >&2; exit 1; }
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || {
  echo "wrk_load.sh: nginx is not installed (apt-get install nginx-light)" >&2; exit 1; }
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)
[ -x "$server" ] || { echo "wrk_load.sh: no server at $server (build runedeep-server first)" >&2; exit 1; }
[ -x "$held" ] || { echo "wrk_load.sh: no $held (build bench_server_held first)" >&2; exit 1; }

dir=$(mktemp -d /tmp/runedeep-wrk-XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$dir"
}
trap cleanup EXIT INT TERM
# nginx's workers run as an unprivileged user when started as root: they must read the file.
chmod 755 "$dir"

free_port() {
  local p
  while :; do
    p=$((20000 + RANDOM % 40000))
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
  done
}

# nginx with one worker per core, no access log, a static file of the size of a health answer.
mkdir -p "$dir/www" "$dir/nginx-tmp"
chmod 755 "$dir/www"
printf '{"code":200,"msg":"ok"}' >"$dir/www/health.json"
chmod 644 "$dir/www/health.json"
nginx_port=$(free_port)
cat >"$dir/nginx.conf" <<NGINX
worker_processes auto;
daemon off;
pid $dir/nginx.pid;
error_log $dir/nginx-error.log;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $dir/nginx-tmp/body;
  proxy_temp_path $dir/nginx-tmp/proxy;
  fastcgi_temp_path $dir/nginx-tmp/fastcgi;
  uwsgi_temp_path $dir/nginx-tmp/uwsgi;
  scgi_temp_path $dir/nginx-tmp/scgi;
  keepalive_requests 100000;
  server { listen 127.0.0.1:$nginx_port; root $dir/www; }
}
NGINX
"$nginx_bin" -c "$dir/nginx.conf" -p "$dir" >"$dir/nginx.log" 2>&1 &
pids+=($!)

# The shipped settings, except: the real argon2id cost with one hash slot per core, and caps
# and limits raised only because every client of this test is one loopback address.
cat >"$dir/bench.toml" <<TOML
max_connections_per_peer = 5000
[argon2]
max_parallel = $cores
[logins]
max_failures_per_address = 1000000
max_failures_per_peer = 1000000
TOML
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=127.0.0.1 -days 1 \
  -keyout "$dir/key.pem" -out "$dir/cert.pem" >/dev/null 2>&1

start_server() { # name, extra args...
  local name=$1; shift
  "$server" serve --config "$dir/bench.toml" --db "sqlite:$dir/bench.db" --listen 127.0.0.1:0 \
    --ready-file "$dir/$name.ready" --data "$root/data" "$@" >"$dir/$name.log" 2>&1 &
  pids+=($!)
  eval "pid_$name=$!"
  for _ in $(seq 1 200); do [ -s "$dir/$name.ready" ] && break; sleep 0.05; done
  [ -s "$dir/$name.ready" ] || { echo "wrk_load.sh: the $name server did not start" >&2; cat "$dir/$name.log" >&2; exit 1; }
}
start_server plain
start_server tls --cert "$dir/cert.pem" --key "$dir/key.pem"
base="http://$(cat "$dir/plain.ready")"
tls_port=$(sed 's/.*://' "$dir/tls.ready")
for _ in $(seq 1 100); do curl -sf "http://127.0.0.1:$nginx_port/health.json" >/dev/null && break; sleep 0.05; done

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
# getcoin as the game sends it, confirming nothing (no credit is pending).
post_script "$dir/getcoin.lua" "userid=$userid&token=$token&uptime=1700000000000&receipt="
post_script "$dir/putconfig.lua" "userid=$userid&token=$token&config=$copy"
post_script "$dir/login.lua" "email=load%40example.com&passwd=load-password"

# Runs wrk; sets rps_NAME and p99_NAME (ms) and fails on errors.
run() {
  local name=$1 url=$2 connections=$3 script=${4:-}
  local args=(-t "$wrk_threads" -c "$connections" -d "${seconds}s" --timeout 5s --latency)
  [ -n "$script" ] && args+=(-s "$script")
  wrk "${args[@]}" "$url" >"$dir/$name.out"
  if grep -qE 'Non-2xx|Socket errors' "$dir/$name.out"; then
    echo "wrk_load.sh: errors on $name:" >&2; cat "$dir/$name.out" >&2; exit 1
  fi
  local rps p99
  rps=$(awk '/^Requests\/sec:/ {print $2}' "$dir/$name.out")
  p99=$(awk '$1 == "99%" {v=$2; if (v ~ /us$/) {sub(/us/,"",v); v/=1000} else if (v ~ /ms$/) {sub(/ms/,"",v)} else if (v ~ /s$/) {sub(/s/,"",v); v*=1000}; print v}' "$dir/$name.out")
  printf '%-12s %4d connections %10.1f req/s   p99 %8.2f ms\n' "$name" "$connections" "$rps" "$p99"
  eval "rps_$name=$rps p99_$name=$p99"
}

echo "runedeep-server on $base (TLS on port $tls_port), nginx on port $nginx_port, $cores cores, wrk -t$wrk_threads, ${seconds}s per step"
run nginx "http://127.0.0.1:$nginx_port/health.json" $many
run healthcheck "$base/healthcheck" $many
run getcoin "$base/api/getcoin" $many "$dir/getcoin.lua"
run putconfig "$base/api/putconfig" $few "$dir/putconfig.lua"
run login "$base/api/login" $few "$dir/login.lua"

# A registration flood from one peer stops at the limit with 429 (the load account above was
# the first of the window), while sign-ins of an existing account keep working.
accepted=0 refused=0 signin=""
for i in $(seq 1 15); do
  code=$(curl -s -o /dev/null -w '%{http_code}' -d "email=flood$i%40example.com&passwd=flood-password" "$base/api/register")
  case $code in 200) accepted=$((accepted + 1)) ;; 429) refused=$((refused + 1)) ;; esac
  [ "$i" -eq 12 ] && signin=$(curl -s -o /dev/null -w '%{http_code}' -d 'email=load%40example.com&passwd=load-password' "$base/api/login")
done
echo "registration flood of 15 from one peer: $accepted accepted, $refused refused with 429; a sign-in during it answered $signin"
[ "$refused" -gt 0 ] && [ "$signin" = 200 ] || { echo "wrk_load.sh: the registration limit did not hold" >&2; exit 1; }

echo "holding 200 slow-sending sockets and 200 idle TLS sockets while probing /healthcheck"
held_ok=0
"$held" "$(sed 's/.*://' "$dir/plain.ready")" "$tls_port" 200 200 "$seconds" || held_ok=$?

# A stop with open keep-alive connections: from the signal to the exit.
curl -sf "$base/healthcheck" "$base/healthcheck" >/dev/null
stop_start=$(date +%s%N)
kill -TERM "$pid_plain"
wait "$pid_plain" || true
stop_ms=$(( ($(date +%s%N) - stop_start) / 1000000 ))

hash_cores=$(( cores < few ? cores : few ))
awk -v n="$rps_nginx" -v h="$rps_healthcheck" -v g="$rps_getcoin" -v p="$rps_putconfig" -v l="$rps_login" \
    -v c="$hash_cores" -v ph="$p99_healthcheck" -v pg="$p99_getcoin" -v pp="$p99_putconfig" -v s="$stop_ms" -v held="$held_ok" '
BEGIN {
  fail = 0
  printf "healthcheck_per_nginx       %.3f   budget >= 0.6 (goal 0.8)  budget_ratio %.2f\n", h / n, (h / n) / 0.6
  printf "getcoin_per_nginx           %.3f   budget >= 0.4 (goal 0.8)  budget_ratio %.2f\n", g / n, (g / n) / 0.4
  printf "healthcheck_p99_ms_256      %.2f   budget <= 50 ms           budget_ratio %.2f\n", ph, ph / 50
  printf "getcoin_p99_ms_256          %.2f   budget <= 50 ms           budget_ratio %.2f\n", pg, pg / 50
  printf "putconfig_p99_ms            %.2f   budget <= 200 ms          budget_ratio %.2f\n", pp, pp / 200
  printf "logins_per_second_per_core  %.2f   budget >= 2               budget_ratio %.2f\n", l / c, (l / c) / 2
  printf "stop_ms                     %d      budget <= 100 ms          budget_ratio %.2f\n", s, s / 100
  if (h / n < 0.6 || g / n < 0.4 || ph > 50 || pg > 50 || s > 100 || held != 0) fail = 1
  exit fail
}'
