#!/usr/bin/env bash
# The Windows Installer package under 32-bit Wine, in a prefix of its own made
# fresh (inside scripts/with-i686.sh's namespaces):
#   1. properties that cannot be used stop the install, naming the property,
#      and leave the prefix as it was;
#   2. an install with properties puts every file where it belongs, writes the
#      Windows directory's INI from them and registers the service; a program
#      in another folder, and the installed console reader, read the card
#      through the system directory's cardapp.dll and that INI;
#   3. the service starts at install, answers /v1/health and a card read from
#      the origin given, and stops on request (when cardd has its service mode);
#   4. an upgrade without properties keeps the first install's values; an
#      edited INI survives the next upgrade, and the uninstall;
#   5. after the uninstall nothing of ours is left (the prefix before and
#      after); an install with STANDIN=0 leaves the maker's device libraries
#      alone; an unedited INI is removed by the uninstall.
#
#   msi_test.sh PACKAGE SCRATCH CC INCLUDE_DIR IMPORT_LIBRARY EXAMPLE SERVICE(ON|OFF) BIN_DIR
# BIN_DIR holds the build's mt_32.dll and mthy_32.dll, copies of which stand
# for a reader maker's libraries.
set -euo pipefail
package=$1 scratch=$2 cc=$3 include_dir=$4 import_library=$5 example=$6 service=$7 bin_dir=$8
here=$(cd "$(dirname "$0")" && pwd)
CARD_WINE=win32
source "$here/../../scripts/wine-env.sh"
export WINEPREFIX=$scratch/prefix
wine_log=$scratch/wine.log
rm -rf "$scratch"
mkdir -p "$scratch"
trap 'wine_stop >/dev/null 2>&1 || true' EXIT
wine_start >/dev/null
drive_c=$WINEPREFIX/drive_c
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
windows_path() { local p=${1//\//\\}; echo "Z:$p"; }
wine() { "$wine_loader" "$@"; }
# msiexec ARGUMENTS... with a verbose log in $scratch/NAME.log; its status.
msiexec_logged() {
  local name=$1
  shift
  local status=0
  wine msiexec "$@" /qn /l*v "$(windows_path "$scratch/$name.log")" </dev/null >/dev/null 2>&1 || status=$?
  # The log is in the ANSI code page (GBK here), or UTF-16 with a byte-order mark.
  local encoding=GBK
  [[ $(head -c 2 "$scratch/$name.log" | od -An -tx1 | tr -d ' ') == fffe ]] && encoding=UTF-16
  iconv -f $encoding -t UTF-8 -c "$scratch/$name.log" >"$scratch/$name.txt" 2>/dev/null || true
  return $status
}
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
# What is ours in the prefix: every file under drive_c and every registry key
# under the machine's software and services. Left out: Wine's temporary
# folders, and what Wine makes at its first msiexec run whatever the package
# (the installer's cache folder, the network adapters' keys, and the
# installer's own registry folders, each by its exact name: a key of a
# product or component inside one still counts).
installer_keys='HKEY_LOCAL_MACHINE\Software\Classes\Installer
HKEY_LOCAL_MACHINE\Software\Classes\Installer\Features
HKEY_LOCAL_MACHINE\Software\Classes\Installer\Products
HKEY_LOCAL_MACHINE\Software\Classes\Installer\UpgradeCodes
HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Installer\UpgradeCodes
HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Installer\UserData
HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Installer\UserData\S-1-5-18
HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Installer\UserData\S-1-5-18\Components
HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Installer\UserData\S-1-5-18\Products'
snapshot() {
  (cd "$drive_c" && find . -path ./windows/temp -prune -o -path './users/*/Temp' -prune -o -path ./windows/Installer -prune \
    -o -print | sort) >"$scratch/$1.files"
  { wine reg query 'HKLM\Software' /s; wine reg query 'HKLM\System\CurrentControlSet\Services' /s; } 2>/dev/null |
    tr -d '\r' | grep '^HKEY_' | grep -v '\\NetworkCards\\' |
    grep -vxF "$installer_keys" | sort >"$scratch/$1.keys"
}
same_as_before() {
  snapshot "$1"
  diff "$scratch/before.files" "$scratch/$1.files" >"$scratch/$1.files.diff" ||
    fail "$2: files differ from the fresh prefix: $(head -c 2000 "$scratch/$1.files.diff")"
  diff "$scratch/before.keys" "$scratch/$1.keys" >"$scratch/$1.keys.diff" ||
    fail "$2: registry keys differ from the fresh prefix: $(head -c 2000 "$scratch/$1.keys.diff")"
}
service_value() {
  wine reg query 'HKLM\System\CurrentControlSet\Services\CitizenCardService' /v "$1" 2>/dev/null | tr -d '\r' |
    awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}
ini=$drive_c/windows/CardReader_QK.INI
ini_value() { tr -d '\r' <"$ini" | sed -n "/^\[$1\]/,/^\[/p" | sed -n "s/^$2=//p"; }
holder_id=310101198507214521

snapshot before
SECONDS=0

# 1. Values that cannot be used.
while IFS='|' read -r property value; do
  if msiexec_logged bad /i "$(windows_path "$package")" "$property=$value"; then
    fail "an install with $property=$value succeeded"
  elif ! grep -qF "$property: \"$value\"" "$scratch/bad.txt"; then
    fail "the install with $property=$value failed without naming it: $(grep -i 'error\|fail' "$scratch/bad.txt" | head -5)"
  fi
  same_as_before "bad_$property" "after the refused install with $property=$value"
done <<'CASES'
PORT|70000
PORT|80x
ALLOWED_ORIGINS|https://counter.example.gov.cn/path
ALLOWED_ORIGINS|counter.example.gov.cn
DEVICE_BACKEND|serial
CASES

# 2. An install with properties.
port=$(free_port)
origin=https://counter.example.gov.cn
msiexec_logged install /i "$(windows_path "$package")" "ALLOWED_ORIGINS=$origin http://127.0.0.1:8080" "PORT=$port" \
  DEVICE_BACKEND=simulator || fail "the install failed (status $?): $(grep -i 'error\|return value 3' "$scratch/install.txt" | head -10)"
for file in windows/system32/{cardapp,readerdrv,mt_32,mthy_32}.dll windows/CardReader_QK.INI \
  "Program Files/CitizenCard/"{cardread.exe,cardtest.exe,cardd.exe,README.md,result-codes.md,windows-install.md,support.md,card-service-windows.md} \
  "Program Files/CitizenCard/web/"{cardd-client.js,cardd-client.d.ts,demo.html,openapi.json} "Program Files/CitizenCard/profiles/city-card-open.json"; do
  [[ -f $drive_c/$file ]] || fail "not installed: C:/$file"
done
compgen -G "$drive_c/Program Files/CitizenCard/web/citizencard-client-*.tgz" >/dev/null ||
  fail "not installed: the client's npm package in C:/Program Files/CitizenCard/web"
for entry in 市民卡测试 读卡诊断; do
  [[ -n $(find "$drive_c" -name "$entry.lnk") ]] || fail "no Start-menu entry $entry.lnk"
done
[[ $(ini_value cardd_config port) == "$port" ]] || fail "the INI's port is '$(ini_value cardd_config port)', not $port"
[[ $(ini_value cardd_config allowed_origins) == "$origin http://127.0.0.1:8080" ]] ||
  fail "the INI's allowed_origins is '$(ini_value cardd_config allowed_origins)'"
[[ $(ini_value device_config backend) == simulator ]] || fail "the INI's backend is '$(ini_value device_config backend)'"
# Windows Installer quotes the program's path; Wine's leaves the quotes out.
[[ $(service_value ImagePath) =~ ^\"?'C:\Program Files\CitizenCard\cardd.exe'\"?' --service'$ ]] ||
  fail "the service's ImagePath is '$(service_value ImagePath)'"
[[ $(service_value Start) == 0x2 ]] || fail "the service does not start automatically: Start=$(service_value Start)"
[[ $(service_value ObjectName) == 'NT AUTHORITY\LocalService' ]] || fail "the service runs as '$(service_value ObjectName)'"
[[ $(service_value FailureActions) == 840300000000000000000000030000001400000001000000C0D4010001000000E09304000000000000000000 ]] ||
  fail "the service's recovery actions are '$(service_value FailureActions)'"

# A program of its own folder, linked against the import library; and the
# installed console reader, run from that folder too: neither has a DLL or
# INI beside it or in its current folder.
mkdir -p "$drive_c/caller"
"$cc" -Wall -Werror "$example" -I"$include_dir" "$import_library" -o "$drive_c/caller/read_card.exe" ||
  fail "the C example does not build"
(cd "$drive_c/caller" && wine 'C:\caller\read_card.exe' </dev/null >"$scratch/read_card.out" 2>&1) ||
  fail "read_card.exe failed: $(head -c 500 "$scratch/read_card.out")"
grep -q "identity_number=$holder_id" "$scratch/read_card.out" || fail "read_card.exe read no card: $(head -c 500 "$scratch/read_card.out")"
(cd "$drive_c/caller" && wine 'C:\Program Files\CitizenCard\cardread.exe' </dev/null >"$scratch/cardread.out" 2>&1) ||
  fail "cardread.exe failed: $(head -c 500 "$scratch/cardread.out")"
grep -q "$holder_id" "$scratch/cardread.out" || fail "cardread.exe read no card: $(head -c 500 "$scratch/cardread.out")"
rm -rf "$drive_c/caller"

# 3. The service, started at install.
if [[ $service == ON ]]; then
  health=$(curl -s --max-time 30 "http://127.0.0.1:$port/v1/health") || true
  [[ $health == *'"status":"ok"'* ]] || fail "the service does not answer /v1/health on $port: '$health'"
  card=$(curl -s --max-time 30 -X POST -H "Origin: $origin" "http://127.0.0.1:$port/v1/card") || true
  [[ $card == *"$holder_id"* ]] || fail "the service read no card for $origin: '$card'"
  [[ -s "$drive_c/ProgramData/CitizenCard/cardd.log" ]] || fail "the service wrote no log under ProgramData"
  wine net stop CitizenCardService >"$scratch/net_stop.out" 2>&1 || fail "net stop failed: $(cat "$scratch/net_stop.out")"
  if curl -s --max-time 5 "http://127.0.0.1:$port/v1/health" >/dev/null; then fail "the service still answers after it was stopped"; fi
fi

# 4. Upgrades: a next version made from this one, as the build of that
# version would make it (its version, a new product code, the version bounds
# of the upgrade's search).
next_version() {
  cp "$package" "$scratch/$1.msi"
  local code upgrade_code
  code=$(tr a-z A-Z </proc/sys/kernel/random/uuid)
  upgrade_code=$(msiinfo export "$package" Property | tr -d '\r' | awk -F '\t' '$1 == "UpgradeCode" { print $2 }')
  # The version bounds are part of the Upgrade table's key: rows replaced, not updated.
  msibuild "$scratch/$1.msi" -q "UPDATE \`Property\` SET \`Value\` = '$1' WHERE \`Property\` = 'ProductVersion'" \
    -q "UPDATE \`Property\` SET \`Value\` = '{$code}' WHERE \`Property\` = 'ProductCode'" \
    -q "DELETE FROM \`Upgrade\` WHERE \`ActionProperty\` = 'WIX_UPGRADE_DETECTED'" \
    -q "DELETE FROM \`Upgrade\` WHERE \`ActionProperty\` = 'WIX_DOWNGRADE_DETECTED'" \
    -q "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMax\`, \`Attributes\`, \`ActionProperty\`) VALUES ('$upgrade_code', '$1', 1, 'WIX_UPGRADE_DETECTED')" \
    -q "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMin\`, \`Attributes\`, \`ActionProperty\`) VALUES ('$upgrade_code', '$1', 2, 'WIX_DOWNGRADE_DETECTED')"
}
next_version 1.0.1
msiexec_logged upgrade1 /i "$(windows_path "$scratch/1.0.1.msi")" ||
  fail "the upgrade to 1.0.1 failed: $(grep -i 'error\|return value 3' "$scratch/upgrade1.txt" | head -10)"
[[ $(ini_value cardd_config port) == "$port" && $(ini_value cardd_config allowed_origins) == "$origin http://127.0.0.1:8080" ]] ||
  fail "an upgrade without properties changed the INI: port '$(ini_value cardd_config port)', origins '$(ini_value cardd_config allowed_origins)'"
products=$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' | grep -c 'DisplayName.*Citizen card middleware' || true)
[[ $products == 1 ]] || fail "after the upgrade $products products are installed, not 1"
printf '; edited by the administrator\r\n' >>"$ini"
cp "$ini" "$scratch/edited.ini"
next_version 1.0.2
msiexec_logged upgrade2 /i "$(windows_path "$scratch/1.0.2.msi")" PORT="$(free_port)" ||
  fail "the upgrade to 1.0.2 failed: $(grep -i 'error\|return value 3' "$scratch/upgrade2.txt" | head -10)"
cmp -s "$ini" "$scratch/edited.ini" || fail "the upgrade overwrote the edited INI"

# 5. Uninstall: the edited INI stays, nothing else; then an install and
# uninstall with no edit leave nothing at all.
msiexec_logged uninstall /x "$(windows_path "$scratch/1.0.2.msi")" ||
  fail "the uninstall failed: $(grep -i 'error\|return value 3' "$scratch/uninstall.txt" | head -10)"
cmp -s "$ini" "$scratch/edited.ini" || fail "the uninstall removed or changed the edited INI"
rm -f "$ini"
same_as_before uninstalled "after the uninstall"
# The second install is a counter with the reader maker's own device
# libraries (STANDIN=0): theirs stay as they are, through the uninstall too.
# The maker's libraries: copies of ours with a mark of their own at the end.
for library in mt_32 mthy_32; do
  { cat "$bin_dir/$library.dll"; printf 'the reader maker'"'"'s library'; } >"$drive_c/windows/system32/$library.dll"
  cp "$drive_c/windows/system32/$library.dll" "$scratch/maker_$library.dll"
done
msiexec_logged again /i "$(windows_path "$package")" PORT="$(free_port)" STANDIN=0 ||
  fail "the second install failed: $(grep -i 'error\|return value 3' "$scratch/again.txt" | head -10)"
[[ -f $ini ]] || fail "the second install wrote no INI"
[[ -f $drive_c/windows/system32/cardapp.dll ]] || fail "STANDIN=0 did not install the card library"
for library in mt_32 mthy_32; do
  cmp -s "$drive_c/windows/system32/$library.dll" "$scratch/maker_$library.dll" || fail "STANDIN=0 replaced the maker's $library.dll"
done
msiexec_logged again_removed /x "$(windows_path "$package")" || fail "the second uninstall failed"
for library in mt_32 mthy_32; do
  cmp -s "$drive_c/windows/system32/$library.dll" "$scratch/maker_$library.dll" ||
    fail "the uninstall changed or removed the maker's $library.dll"
  rm -f "$drive_c/windows/system32/$library.dll"
done
same_as_before again_removed "after the second uninstall"
echo "msi_test: the installs, upgrades and uninstalls took $SECONDS s"
((failures == 0)) || exit 1
echo "msi_test: all checks passed"
