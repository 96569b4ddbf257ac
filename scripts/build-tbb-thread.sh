#!/usr/bin/env bash
# Builds the oneTBB the thread-sanitized build links: Debian's own source of the
# installed libtbb-dev, compiled with -fsanitize=thread, so the sanitizer sees
# the pool's hand-offs and the tests run on the task pool that ships.
# Idempotent: the result is kept in build-tbb-thread/ (TBB_THREAD_DIR
# overrides) and rebuilt only when the installed version changes.
# Prints nothing on success but the install prefix on the last line.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${TBB_THREAD_DIR:-$root/build-tbb-thread}"
version="$(dpkg-query -W -f='${Version}' libtbb-dev)"
prefix="$cache/install"
stamp="$prefix/.built-$version"
if [ -f "$stamp" ]; then
  echo "$prefix"
  exit 0
fi
mkdir -p "$cache"
log="$cache/build.log"
: >"$log"

# The source comes through apt with a private list of deb-src entries (the
# machine's own suites and mirrors), so the machine's apt state is untouched.
apt_dir="$cache/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f"
done >"$apt_dir/deb-src.sources"
apt_options=(
  -o "Dir::Etc::SourceList=/dev/null"
  -o "Dir::Etc::SourceParts=$apt_dir/parts"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "Debug::NoLocking=1"
  -o "APT::Sandbox::User=$(id -un)"
)
mkdir -p "$apt_dir/parts" "$apt_dir/cache"
cp "$apt_dir/deb-src.sources" "$apt_dir/parts/deb-src.sources"
src="$cache/src"
if [ ! -d "$src/onetbb-${version%%-*}" ]; then
  echo "fetching onetbb $version source" >&2
  apt-get "${apt_options[@]}" -q update >>"$log" 2>&1
  rm -rf "$src"
  mkdir -p "$src"
  (cd "$src" && apt-get "${apt_options[@]}" -q source "onetbb=$version" >>"$log" 2>&1)
fi
tree="$src/onetbb-${version%%-*}"
[ -d "$tree" ] || { echo "onetbb source not found in $src (see $log)" >&2; exit 1; }

echo "building oneTBB $version with the thread sanitizer" >&2
cmake -S "$tree" -B "$cache/obj" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DTBB_SANITIZE=thread -DTBB_TEST=OFF -DTBB_EXAMPLES=OFF \
  -DTBB_STRICT=OFF -DTBBMALLOC_BUILD=OFF -DTBB_ENABLE_IPO=OFF >>"$log" 2>&1
cmake --build "$cache/obj" -j "${JOBS:-$(nproc)}" >>"$log" 2>&1
rm -rf "$prefix"
cmake --install "$cache/obj" >>"$log" 2>&1
touch "$stamp"
echo "$prefix"
