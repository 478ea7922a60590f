# Sourced by the scripts: one line when a long step starts and one when it
# ends, with its elapsed time; the output of quiet steps kept in a log that is
# shown when the step fails; the progress of builds and test runs condensed to
# a line per tenth, with every other line (warnings, errors, failures) shown.
steps_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
steps_logs=$steps_root/build/logs
steps_name=${steps_name:-$(basename "$0" .sh)}

# step TEXT: announces a step; step_done closes it with its elapsed time.
# steps_summary prints every step closed so far with its time, and the total.
steps_done=()
step() {
  steps_started=$SECONDS
  steps_text=$*
  echo "$steps_name: $*"
}
step_done() {
  local took=$((SECONDS - steps_started))
  steps_done+=("$(printf '%8s  %s' "$(elapsed $took)" "${steps_text%% (*}")")
  echo "$steps_name:   done in $(elapsed $took)"
}
steps_summary() {
  echo "$steps_name: the steps and their times:"
  printf '%s\n' "${steps_done[@]}"
  echo "$steps_name: all in $(elapsed $SECONDS)"
}
elapsed() {
  local s=$1
  if ((s >= 60)); then echo "$((s / 60)) min $((s % 60)) s"; else echo "$s s"; fi
}

# logged NAME COMMAND...: runs the command with its output in build/logs/NAME.log;
# on failure shows the end of that log and returns the command's status.
logged() {
  local name=$1 status=0
  shift
  mkdir -p "$steps_logs"
  "$@" >"$steps_logs/$name.log" 2>&1 || status=$?
  if ((status != 0)); then
    echo "$steps_name: FAILED (status $status): $*" >&2
    echo "---- last lines of build/logs/$name.log ----" >&2
    tail -n 40 "$steps_logs/$name.log" >&2
    echo "----" >&2
  fi
  return $status
}

# condensed LABEL: reads Ninja's or CTest's output and prints a progress line
# at every tenth, with the time since the step began ("[12/340] ..." and
# "12/340 Test #12: ... Passed" lines); CTest's "Start" lines are dropped,
# every other line (warnings, errors, failures, summaries) is shown.
condensed() {
  local label=$1 shown=0 line
  while IFS= read -r line || [[ -n $line ]]; do
    if [[ $line =~ ^\[([0-9]+)/([0-9]+)\]\  ||
      $line =~ ^\ *([0-9]+)/([0-9]+)\ Test\ +#[0-9]+:.*\ Passed\ +[0-9.]+\ sec$ ]]; then
      progress_line "$label" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
    elif [[ ! $line =~ ^\ *Start\ +[0-9]+: ]]; then
      printf '%s\n' "$line"
    fi
  done
}
# progress_line LABEL DONE TOTAL: one line when DONE reaches a new tenth.
progress_line() {
  local tenth=$(($2 * 10 / $3))
  if ((tenth > shown)); then
    shown=$tenth
    echo "$1: $((tenth * 10))% ($2/$3, $(elapsed $((SECONDS - ${steps_started:-0}))))"
  fi
}

# build PRESET [-DNAME=VALUE...] [TARGET...]: configures and builds one
# preset, showing the compiler's messages and a progress line at every tenth.
# A -D setting goes to the configuration: a preset's own cache variables are
# applied at every configure, so one set before would be undone here.
build() {
  local preset=$1
  shift
  local settings=() targets=()
  for word in "$@"; do
    if [[ $word == -D* ]]; then settings+=("$word"); else targets+=("$word"); fi
  done
  logged "configure-$preset" cmake --preset "$preset" "${settings[@]}" || return
  local target_words=()
  ((${#targets[@]})) && target_words=(--target "${targets[@]}")
  set -o pipefail
  cmake --build --preset "$preset" "${target_words[@]}" 2>&1 | condensed "build $preset"
}

# failed WHAT: ends the run with the status of the command that failed.
failed() {
  local status=$?
  echo "$steps_name: FAILED: $1 (status $status); the messages are above" >&2
  exit "$status"
}
