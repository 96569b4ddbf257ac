# Sourced by the benchmark scripts: settings, data, caches and a runtime folder
# of their own, with access to the library already granted, so a timed run
# never touches the user's. Defines run_app ARGS..., the offscreen application.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/runtime"; chmod 700 "$scratch/runtime"
printf '[photos]\nauthorizationStatus=3\n' > "$scratch/brimlux.conf"
run_app() {
  BRIMLUX_SETTINGS="$scratch/brimlux.conf" BRIMLUX_DATA_DIR="$scratch/data" XDG_CACHE_HOME="$scratch/cache" \
  XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen \
    "$root/build/shell/brimlux" "$@" 2>/dev/null
}
