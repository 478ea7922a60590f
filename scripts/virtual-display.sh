# Sourced by the scripts: a virtual X display (Xvfb) of our own, for the
# window tests under Wine. display_start exports DISPLAY; display_stop ends it.
display_pid=""

display_start() {
  local number_file
  number_file=$(mktemp)
  echo "display: starting Xvfb"
  # Xvfb picks a free display number and writes it once it accepts clients.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  display_pid=$!
  for _ in $(seq 100); do
    [[ -s $number_file ]] && break
    if ! kill -0 "$display_pid" 2>/dev/null; then
      echo "display: Xvfb did not start (is the package xvfb installed?)" >&2
      rm -f "$number_file"
      return 1
    fi
    sleep 0.1
  done
  if [[ ! -s $number_file ]]; then
    echo "display: Xvfb gave no display number within 10 s" >&2
    rm -f "$number_file"
    return 1
  fi
  export DISPLAY=":$(head -n1 "$number_file")"
  rm -f "$number_file"
  echo "display: Xvfb on $DISPLAY"
}

display_stop() {
  if [[ -n $display_pid ]]; then
    kill "$display_pid" 2>/dev/null || true
    wait "$display_pid" 2>/dev/null || true
    display_pid=""
  fi
}
