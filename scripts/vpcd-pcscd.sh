# Sourced by with-pcscd.sh and with-wine10-pcscd.sh, inside their private
# namespaces (a tmpfs over /run): starts pcscd in the foreground with the
# virtual-reader driver of Debian's vsmartcard-vpcd (two readers on
# 127.0.0.1:35963/35964) and waits until it takes clients. With
# CARD_PCSCD_NO_READERS=1 it runs without them: no reader at all.
vpcd_driver=/usr/lib/pcsc/drivers/serial/libifdvpcd.so

# start_vpcd_pcscd NAME WORK PCSCD...: PCSCD, the words that run pcscd (in a
# root of its own: chroot ROOT pcscd ...); WORK, a folder it can read. Sets
# pcscd_pid; on failure prints pcscd's log and returns 1.
start_vpcd_pcscd() {
  local name=$1 work=$2
  shift 2
  mkdir -p "$work/reader.conf.d"
  [[ ${CARD_PCSCD_NO_READERS:-} == 1 ]] || cat >"$work/reader.conf.d/vpcd" <<CONF
FRIENDLYNAME "Virtual PCD"
DEVICENAME   /dev/null:0x8C7B
LIBPATH      $vpcd_driver
CHANNELID    0x8C7B
CONF
  echo "$name: starting pcscd with two virtual readers" >&2
  "$@" --foreground --config "$work/reader.conf.d" >"$work/pcscd.log" 2>&1 &
  pcscd_pid=$!
  for _ in $(seq 1 100); do
    [[ -S /run/pcscd/pcscd.comm ]] && return 0
    sleep 0.05
  done
  echo "$name: pcscd did not start:" >&2
  cat "$work/pcscd.log" >&2
  return 1
}
