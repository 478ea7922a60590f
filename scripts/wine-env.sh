# The Wine prefix of this checkout and its settings; every file Wine writes
# stays inside build/ (prefix, server socket folder, nothing under $HOME).
#   CARD_WINE=KIND; source scripts/wine-env.sh; wine_start ... wine_stop   from a script
#   bash scripts/wine-env.sh start|stop [KIND]                            from CTest
# KIND is the Wine that runs the programs, each with a prefix of its own:
#   win64   64-bit Wine of this machine, prefix build/wineprefix (the default)
#   win32   32-bit Wine, prefix build/wineprefix-i686 (32-bit only), inside
#           the namespaces of scripts/with-i686.sh
#   wine10  Wine 10 of the trixie root, prefix build/wineprefix-wine10, inside
#           that root (scripts/with-wine10-pcscd.sh)
# wine_start creates the prefix when it is missing and starts a persistent
# wineserver, and fails, saying why, when the server is not running after;
# wine_stop fails when the server went away before it.
wine_repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
if [[ ${BASH_SOURCE[0]} == "$0" && -n ${2:-} ]]; then CARD_WINE=$2; fi
wine_kind=${CARD_WINE:-win64}
case $wine_kind in
  win64)
    export WINEPREFIX=$wine_repo_root/build/wineprefix
    wine_loader=/usr/lib/wine/wine64
    ;;
  win32)
    export WINEPREFIX=$wine_repo_root/build/wineprefix-i686 WINEARCH=win32
    wine_loader=/usr/lib/wine/wine
    ;;
  wine10)
    export WINEPREFIX=$wine_repo_root/build/wineprefix-wine10
    wine_loader=/usr/lib/wine/wine64
    ;;
  *)
    echo "wine-env.sh: unknown kind of Wine '$wine_kind' (win64, win32 or wine10)" >&2
    return 2 2>/dev/null || exit 2
    ;;
esac
export WINEDEBUG=-all
# No Mono, no Gecko, and no menu entries or file associations under $HOME.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LC_ALL=zh_CN.UTF-8
# Debian's wineserver puts its socket folder (wine-XXXXXX) under $TMPDIR. A
# Unix socket path holds at most 107 bytes, so a checkout deeper than this
# keeps /tmp. Trixie's Wine 10 server aborts ("free(): invalid pointer")
# when TMPDIR is set: it keeps /tmp.
wine_tmp=$wine_repo_root/build/tmp
if [[ $wine_kind == wine10 ]]; then
  unset TMPDIR
elif ((${#wine_tmp} <= 60)); then
  export TMPDIR=$wine_tmp
fi
wine_log=$wine_repo_root/build/logs/wine-$wine_kind.log
# Both 32-bit and 64-bit programs are served by the 64-bit server.
wine_server=/usr/lib/wine/wineserver64
[ -x "$wine_server" ] || wine_server=$(command -v wineserver || echo wineserver)

# Prints the pid of the wineserver that serves $WINEPREFIX; fails if none.
wine_server_pid() {
  local p fd comm prefix
  prefix=$(realpath -m "$WINEPREFIX")
  for p in /proc/[0-9]*; do
    read -r comm 2>/dev/null <"$p/comm" || continue
    [[ $comm == wineserver* ]] || continue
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

# A persistent server spares every test program Wine's cold start. Its
# output goes to a file: a pipe inherited by it would stay open.
wine_server_start() {
  local pid="" i
  "$wine_server" -p </dev/null >>"$wine_log" 2>&1 || wine_fail "$wine_server -p did not start" || return
  for ((i = 0; i < 50; i++)); do
    pid=$(wine_server_pid) && break
    sleep 0.1
  done
  [ -n "$pid" ] || wine_fail "no wineserver is running for $WINEPREFIX after starting one" || return
  echo "wine: persistent server started (pid $pid)"
}

wine_start() {
  # The server changes into the prefix folder at start: it must exist first.
  mkdir -p "$WINEPREFIX" "${TMPDIR:-/tmp}" "$(dirname "$wine_log")"
  : >"$wine_log"
  local pid="" i
  if pid=$(wine_server_pid) && [ -f "$WINEPREFIX/system.reg" ]; then
    # Started by an earlier wine_start, which brought up the services too.
    echo "wine: the server of $WINEPREFIX is already running (pid $pid)"
    return 0
  fi
  if [ -z "$pid" ]; then
    wine_server_start || return
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine: creating the prefix $WINEPREFIX (10 s to 1 min)"
    "$wine_loader" wineboot -i </dev/null >>"$wine_log" 2>&1 || wine_fail "wineboot -i could not create the prefix" ||
      return
    # Right after making a prefix two service managers run, and a service
    # registered with one is unknown to the other (OpenService fails, 1060):
    # the server starts again, with one.
    wine_stop || return
    wine_server_start || return
  fi
  # Bring up Wine's background services now, their output going to the log:
  # started by the first test program, they would inherit CTest's output pipe
  # and keep it open, and CTest would wait for them until its time-out.
  "$wine_loader" wineboot </dev/null >>"$wine_log" 2>&1 || wine_fail "wineboot could not start Wine's services" || return
  wine_server_pid >/dev/null || wine_fail "the wineserver of $WINEPREFIX stopped during start-up"
}

wine_stop() {
  local pid="" i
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
    *) echo "usage: bash scripts/wine-env.sh start|stop [win64|win32|wine10]" >&2; exit 2 ;;
  esac
fi
