#!/bin/sh
# jack-server.sh start|stop NAME DIR
# A private JACK server on the dummy driver (44100 Hz, 128-frame periods, no real-time scheduling) for the
# tests that need one. start waits until the server answers; stop ends it. The pid and log live in DIR.
set -u
action=$1
name=$2
dir=$3
pidfile="$dir/jackd-$name.pid"
log="$dir/jackd-$name.log"

stop_server() {
  if [ -f "$pidfile" ]; then
    pid=$(cat "$pidfile")
    kill "$pid" 2>/dev/null
    i=0
    while kill -0 "$pid" 2>/dev/null && [ $i -lt 50 ]; do
      sleep 0.1
      i=$((i + 1))
    done
    kill -9 "$pid" 2>/dev/null
    rm -f "$pidfile"
  fi
}

case "$action" in
start)
  stop_server
  mkdir -p "$dir"
  jackd --no-realtime -n "$name" -d dummy -r 44100 -p 128 >"$log" 2>&1 &
  echo $! >"$pidfile"
  i=0
  while [ $i -lt 100 ]; do
    if jack_lsp -s "$name" >/dev/null 2>&1; then
      exit 0
    fi
    if ! kill -0 "$(cat "$pidfile")" 2>/dev/null; then
      echo "jackd ended:" >&2
      cat "$log" >&2
      exit 1
    fi
    sleep 0.1
    i=$((i + 1))
  done
  echo "jackd did not answer within 10 s" >&2
  cat "$log" >&2
  stop_server
  exit 1
  ;;
stop)
  stop_server
  ;;
*)
  echo "usage: jack-server.sh start|stop NAME DIR" >&2
  exit 2
  ;;
esac
