# The Wine prefix of this checkout and its settings; every file Wine writes
# stays inside build/ (prefix, server socket folder, nothing under $HOME).
#   source scripts/wine-env.sh; wine_start ... wine_stop     from a script
#   bash scripts/wine-env.sh start|stop                      from CTest
# wine_start creates the prefix when it is missing and starts a persistent
# wineserver, and fails, saying why, when the server is not running after;
# wine_stop fails when the server went away before it.
wine_repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
export WINEPREFIX=$wine_repo_root/build/wineprefix
export WINEDEBUG=-all
# No Mono, no Gecko, and no menu entries or file associations under $HOME.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LC_ALL=zh_CN.UTF-8
# Debian's wineserver puts its socket folder (wine-XXXXXX) under $TMPDIR. A
# Unix socket path holds at most 107 bytes, so a checkout deeper than this
# keeps /tmp.
wine_tmp=$wine_repo_root/build/tmp
if ((${#wine_tmp} <= 60)); then export TMPDIR=$wine_tmp; fi
wine_log=$wine_repo_root/build/logs/wine.log
wine_loader=/usr/lib/wine/wine64
wine_server=/usr/lib/wine/wineserver64
[ -x "$wine_server" ] || wine_server=$(command -v wineserver || echo wineserver)

# Prints the pid of the wineserver that serves $WINEPREFIX; fails if none.
wine_server_pid() {
  local p fd exe prefix
  prefix=$(realpath -m "$WINEPREFIX")
  for p in /proc/[0-9]*; do
    exe=$(readlink "$p/exe" 2>/dev/null) || continue
    [[ ${exe##*/} == wineserver* ]] || continue
    for fd in "$p"/fd/*; do
      if [[ $(readlink "$fd" 2>/dev/null) == "$prefix" ]]; then
        echo "${p#/proc/}"
        return 0
      fi
    done
  done
  return 1
}

wine_fail() {
  echo "wine: FAILED: $*" >&2
  if [ -s "$wine_log" ]; then
    echo "---- last lines of $wine_log ----" >&2
    tail -n 20 "$wine_log" >&2
  fi
  return 1
}

wine_start() {
  # The server changes into the prefix folder at start: it must exist first.
  mkdir -p "$WINEPREFIX" "${TMPDIR:-/tmp}" "$(dirname "$wine_log")"
  : >"$wine_log"
  local pid i
  if pid=$(wine_server_pid); then
    echo "wine: the server of $WINEPREFIX is already running (pid $pid)"
  else
    # A persistent server spares every test program Wine's cold start. Its
    # output goes to a file: a pipe inherited by it would stay open.
    "$wine_server" -p </dev/null >>"$wine_log" 2>&1 || wine_fail "$wine_server -p did not start" || return
    for ((i = 0; i < 50; i++)); do
      pid=$(wine_server_pid) && break
      sleep 0.1
    done
    [ -n "$pid" ] || wine_fail "no wineserver is running for $WINEPREFIX after starting one" || return
    echo "wine: persistent server started (pid $pid)"
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine: creating the prefix $WINEPREFIX (10 s to 1 min)"
    "$wine_loader" wineboot -i </dev/null >>"$wine_log" 2>&1 || wine_fail "wineboot -i could not create the prefix" ||
      return
  fi
  # Bring up Wine's background services now, their output going to the log:
  # started by the first test program, they would inherit CTest's output pipe
  # and keep it open, and CTest would wait for them until its time-out.
  "$wine_loader" wineboot </dev/null >>"$wine_log" 2>&1 || wine_fail "wineboot could not start Wine's services" || return
  wine_server_pid >/dev/null || wine_fail "the wineserver of $WINEPREFIX stopped during start-up"
}

wine_stop() {
  local pid i
  pid=$(wine_server_pid) || wine_fail "no wineserver was running for $WINEPREFIX: the persistent server went away" ||
    return
  "$wine_server" -k 2>>"$wine_log" || true
  for ((i = 0; i < 100; i++)); do
    wine_server_pid >/dev/null || return 0
    sleep 0.1
  done
  wine_fail "the wineserver (pid $pid) did not stop"
}

# Run rather than sourced: the action named.
if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  case "${1:-}" in
    start) wine_start ;;
    stop) wine_stop ;;
    *) echo "usage: bash scripts/wine-env.sh start|stop" >&2; exit 2 ;;
  esac
fi
