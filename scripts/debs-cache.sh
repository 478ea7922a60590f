#!/usr/bin/env bash
# Fetches a set of Debian packages and unpacks them into a cache folder under
# build/cache/, without touching this machine's packages: apt runs with
# sources, lists and an empty status of its own, and the packages are only
# unpacked (dpkg-deb -x), never installed, so no maintainer script runs.
#
#   debs-cache.sh [--arch ARCH] [--suite SUITE]... [--no-deps] NAME PACKAGE...
#
# ARCH defaults to this machine's; each --suite is a suite of the Debian
# mirror (bookworm-updates, bookworm-backports...; default: bookworm,
# bookworm-updates and bookworm-security). Without --no-deps, the packages'
# dependencies come too (resolved against nothing installed). The folder,
# build/cache/NAME-KEY, is keyed by the request (mirror, architecture, suites,
# packages), so a second run finds it in a moment; it holds root/ (the files,
# /lib, /bin and /sbin merged into /usr as on this machine) and versions.txt.
# Prints the folder on the standard output; progress goes to the standard
# error. CARD_DEBIAN_MIRROR and CARD_DEBIAN_SECURITY_MIRROR choose the mirrors.
set -euo pipefail
root_dir=$(cd "$(dirname "$0")/.." && pwd)

arch=$(dpkg --print-architecture)
suites=()
deps=1
while (($#)); do
  case "$1" in
    --arch) arch=$2; shift 2 ;;
    --suite) suites+=("$2"); shift 2 ;;
    --no-deps) deps=0; shift ;;
    -*) echo "debs-cache: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if (($# < 2)); then
  sed -n '7p' "$0" | sed 's/^# *//' >&2
  exit 2
fi
name=$1
shift
packages=("$@")
((${#suites[@]})) || suites=(bookworm bookworm-updates bookworm-security)
mirror=${CARD_DEBIAN_MIRROR:-http://deb.debian.org/debian}
security_mirror=${CARD_DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}

sources=""
for suite in "${suites[@]}"; do
  url=$mirror
  [[ $suite == *-security ]] && url=$security_mirror
  sources+="deb [arch=$arch signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $url $suite main"$'\n'
done
key=$(printf '%s\n' "layout 1" "$arch" "deps $deps" "$sources" "${packages[@]}" | sha256sum | cut -c1-12)
cache=$root_dir/build/cache/$name-$key
if [[ -f $cache/complete ]]; then
  echo "$cache"
  exit 0
fi

mkdir -p "$root_dir/build/cache"
# One fetch at a time for a folder: a second caller waits, then finds it done.
exec 9>"$root_dir/build/cache/$name-$key.lock"
flock 9
if [[ -f $cache/complete ]]; then
  echo "$cache"
  exit 0
fi

say() { echo "debs-cache: $*" >&2; }
started=$SECONDS
say "fetching ${packages[*]} ($arch, ${suites[*]}) into build/cache/$name-$key"
rm -rf "$cache"
apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$cache/root"
: >"$apt_dir/status"
printf '%s' "$sources" >"$apt_dir/sources.list"
apt_options=(
  -o "Dir::State=$apt_dir" -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::State::status=$apt_dir/status"
  -o "Dir::Cache=$apt_dir" -o "Dir::Cache::Archives=$apt_dir/archives"
  -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=/nonexistent"
  -o "APT::Architecture=$arch" -o "APT::Architectures::=$arch" -o "Debug::NoLocking=1"
  # The files belong to root, whoever apt would hand the download to.
  -o "APT::Sandbox::User=root"
)
log=$cache/apt.log
fail() {
  say "FAILED: $*"
  echo "---- last lines of $log ----" >&2
  tail -n 30 "$log" >&2
  exit 1
}
LC_ALL=C apt-get "${apt_options[@]}" update >"$log" 2>&1 || fail "apt-get update"
if ((deps)); then
  LC_ALL=C apt-get "${apt_options[@]}" install --download-only --no-install-recommends -y "${packages[@]}" \
    >>"$log" 2>&1 || fail "apt-get install --download-only"
else
  (cd "$apt_dir/archives" && LC_ALL=C apt-get "${apt_options[@]}" download "${packages[@]}") >>"$log" 2>&1 ||
    fail "apt-get download"
fi

debs=("$apt_dir"/archives/*.deb)
say "downloaded in $((SECONDS - started)) s; unpacking ${#debs[@]} packages ($(du -sh "$apt_dir/archives" | cut -f1) downloaded)"
for deb in "${debs[@]}"; do
  dpkg-deb -x "$deb" "$cache/root"
  dpkg-deb -W --showformat='${Package} ${Version} ${Architecture}\n' "$deb" >>"$cache/versions.txt"
done
# As on a merged-/usr system: /lib, /bin and /sbin are links into /usr.
for dir in bin sbin lib lib32 lib64 libx32; do
  if [[ -d $cache/root/$dir && ! -L $cache/root/$dir ]]; then
    mkdir -p "$cache/root/usr/$dir"
    cp -a "$cache/root/$dir/." "$cache/root/usr/$dir/"
    rm -rf "${cache:?}/root/$dir"
    ln -s "usr/$dir" "$cache/root/$dir"
  fi
done
sort -o "$cache/versions.txt" "$cache/versions.txt"
# The lists and archives are not needed again: the key names what they held.
rm -rf "$apt_dir"
touch "$cache/complete"
say "done in $((SECONDS - started)) s ($(du -sh "$cache/root" | cut -f1) unpacked)"
echo "$cache"
