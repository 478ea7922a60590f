#!/usr/bin/env bash
# Checks the Debian package from the files it installs alone, unpacked with
# dpkg -x into a scratch root (nothing of the build tree is on any path).
#   deb_test.sh contents|read|service|examples PACKAGE_DIR VERSION SCRATCH ARCH
# ARCH is the package's Debian architecture (amd64, arm64). A package for
# another architecture than this machine's runs where an emulator runs its
# programs (scripts/with-arm64.sh); CC is the C compiler for the examples
# (a cross compiler with its root, there).
set -euo pipefail
step=$1 package_dir=$2 version=$3 scratch=$4 arch=$5

fail() { echo "deb_test $step: $*" >&2; exit 1; }

deb=$package_dir/citizencard_${version}_$arch.deb
[[ -f $deb ]] || fail "no $(basename "$deb") in $package_dir (the package_deb test makes it)"
rm -rf "$scratch"
mkdir -p "$scratch/root" "$scratch/work"
dpkg -x "$deb" "$scratch/root"
root=$scratch/root
multiarch=$(dpkg-architecture -a"$arch" -qDEB_HOST_MULTIARCH 2>/dev/null) || fail "dpkg-architecture knows no $arch"
libdir=$root/usr/lib/$multiarch
# The libraries read the configuration file from the Windows directory: the
# package's own /etc, inside the scratch root.
export WINDIR=$root/etc
unset CARD_SIM_PROFILE CARD_DEVICE_BACKEND CARD_TRACE CARD_TRACE_FILE LD_LIBRARY_PATH
cd "$scratch/work"

case $step in
  contents)
    [[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "package version is not $version"
    [[ $(dpkg-deb -f "$deb" Architecture) == "$arch" ]] || fail "package architecture is not $arch"
    # Every program and library is built for that architecture.
    case $arch in
      amd64) machine="Advanced Micro Devices X86-64" ;;
      arm64) machine=AArch64 ;;
      *) fail "no ELF machine known for $arch" ;;
    esac
    elves=0
    while IFS= read -r -d '' file; do
      [[ $(od -An -tx1 -N4 "$file") == " 7f 45 4c 46" ]] || continue
      elves=$((elves + 1))
      found=$(readelf -h "$file" | sed -n 's/^ *Machine: *//p')
      [[ $found == "$machine" ]] || fail "${file#"$root"} is built for $found, not $machine"
    done < <(find "$root" -type f -print0)
    ((elves > 0)) || fail "no ELF file in the package"
    # Depends names the packages of the libraries used, with the versions
    # their symbols need, as dpkg-shlibdeps computes them for this
    # architecture (a library it could not place would be left out).
    depends=$(dpkg-deb -f "$deb" Depends)
    for package in libc6 libstdc++6 libgcc-s1 libgcrypt20 libpcsclite1 libqt5widgets5; do
      [[ $depends == *"$package (>= "* ]] || fail "Depends does not name $package with a version: $depends"
    done
    dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qx /etc/CardReader_QK.INI ||
      fail "/etc/CardReader_QK.INI is not marked as a configuration file"
    for f in usr/bin/cardread usr/bin/cardd usr/lib/systemd/user/cardd.service etc/CardReader_QK.INI usr/share/man/man1/cardread.1.gz usr/share/man/man1/cardd.1.gz \
      usr/include/citizencard/cardapp.h usr/include/citizencard/readerdrv.h \
      usr/include/citizencard/card_call.h usr/include/citizencard/card_result_codes.h \
      usr/share/doc/citizencard/result-codes.md usr/share/doc/citizencard/support.md usr/share/citizencard/profiles/city-card-protected.json \
      usr/share/citizencard/web/cardd-client.js usr/share/citizencard/web/demo.html \
      usr/share/citizencard/web/cardd-client.d.ts usr/share/citizencard/web/openapi.json \
      "usr/share/citizencard/web/citizencard-client-$version.tgz"; do
      [[ -e $root/$f ]] || fail "missing /$f"
    done
    for lib in cardapp readerdrv; do
      [[ -L $libdir/lib$lib.so && -L $libdir/lib$lib.so.1 && -f $libdir/lib$lib.so.$version ]] ||
        fail "lib$lib.so, .so.1 and .so.$version are not all there"
      soname=$(readelf -d "$libdir/lib$lib.so.$version" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
      [[ $soname == lib$lib.so.1 ]] || fail "lib$lib has SONAME '$soname'"
    done
    [[ -f $libdir/pkgconfig/citizencard.pc ]] || fail "no pkg-config file"
    # No path of the build machine may remain in what is installed.
    for elf in "$root"/usr/bin/cardread "$root"/usr/bin/cardd "$libdir"/*.so.*; do
      runpath=$(readelf -d "$elf" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p')
      [[ $runpath == \$ORIGIN* ]] || fail "$(basename "$elf") has RUNPATH '$runpath'"
    done
    # The user unit starts the program the package installs, with the
    # configuration file the package installs (and keeps on upgrade).
    exec_start=$(sed -n 's/^ExecStart=//p' "$root/usr/lib/systemd/user/cardd.service")
    read -r program option config <<<"$exec_start"
    [[ -x $root$program && $option == --config ]] || fail "the unit starts '$exec_start', not the packaged cardd --config"
    dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qx "$config" ||
      fail "the unit's configuration file '$config' is not a configuration file of the package"
    ;;
  read)
    out=$("$root/usr/bin/cardread" --json) || fail "cardread exited with $?: $out"
    [[ $out == *'"holder_name":"王小红"'* && $out == *'"card_number":"31000000000012345678"'* ]] ||
      fail "unexpected output: $out"
    # The trace is off unless asked for: nothing on standard error.
    err=$("$root/usr/bin/cardread" 2>&1 >/dev/null)
    [[ -z $err ]] || fail "cardread wrote to standard error: $err"
    ;;
  service)
    # The packaged service, started as the unit starts it, on a free port: it
    # must find the card library through its RUNPATH and read the sample card.
    [[ $("$root/usr/bin/cardd" --version) == "cardd $version" ]] || fail "cardd --version is not 'cardd $version'"
    origin=http://counter.test
    awk -v origin="$origin" '/^\[/ {section = $0}
      section == "[cardd_config]" && /^port=/ {print "port=0"; print "allowed_origins=" origin; next} {print}' \
      "$root/etc/CardReader_QK.INI" >service.ini
    grep -qx port=0 service.ini || fail "no key port in section [cardd_config] of /etc/CardReader_QK.INI"
    "$root/usr/bin/cardd" --config service.ini 2>service.log &
    pid=$!
    trap 'kill "$pid" 2>/dev/null || true' EXIT
    port=
    for _ in $(seq 100); do
      port=$(sed -n 's|.* listening on http://127\.0\.0\.1:\([0-9]*\) .*|\1|p' service.log)
      [[ -n $port ]] && break
      kill -0 "$pid" 2>/dev/null || fail "cardd stopped at start: $(cat service.log)"
      sleep 0.1
    done
    [[ -n $port ]] || fail "cardd did not say where it listens: $(cat service.log)"
    # ask METHOD PATH [ORIGIN]: the whole answer, over a connection of its own.
    ask() {
      local origin_field=
      [[ -n ${3:-} ]] && origin_field="Origin: $3"$'\r\n'
      exec 3<>"/dev/tcp/127.0.0.1/$port"
      printf '%s %s HTTP/1.1\r\nHost: 127.0.0.1:%s\r\n%sContent-Length: 0\r\nConnection: close\r\n\r\n' \
        "$1" "$2" "$port" "$origin_field" >&3
      timeout 10 cat <&3
      exec 3<&-
    }
    health=$(ask GET /v1/health)
    [[ $health == *'"status":"ok"'* && $health == *"\"version\":\"$version\""* ]] || fail "/v1/health answered: $health"
    card=$(ask POST /v1/card "$origin")
    [[ $card == *'"holder_name":"王小红"'* && $card == *"Access-Control-Allow-Origin: $origin"* ]] ||
      fail "/v1/card answered: $card"
    kill -TERM "$pid"
    wait "$pid" || fail "cardd exited with $? on SIGTERM: $(cat service.log)"
    trap - EXIT
    ;;
  examples)
    examples=$root/usr/share/doc/citizencard/examples
    export PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_LIBDIR=$libdir/pkgconfig
    # shellcheck disable=SC2046,SC2086
    ${CC:-cc} -Wall -Werror "$examples/read_card.c" $(pkg-config --cflags --libs citizencard) \
      -Wl,-rpath,"$libdir" -o read_card || fail "the C example does not build against the installed files"
    out=$(./read_card | iconv -f GBK -t UTF-8) || fail "the C example failed: $out"
    grep -qx "holder_name=王小红" <<<"$out" || fail "the C example printed: $out"
    # This machine's Python loads only this machine's libraries.
    if [[ $arch == $(dpkg --print-architecture) ]]; then
      out=$(python3 "$examples/read_card.py" "$libdir/libcardapp.so.1") || fail "the Python example failed: $out"
      grep -qx "holder_name=王小红" <<<"$out" || fail "the Python example printed: $out"
    fi
    ;;
  *) fail "unknown step" ;;
esac
echo "deb_test $step: ok"
