#!/usr/bin/env bash
# install_test.sh BUILD_DIR SOURCE_DIR VERSION
# Installs BUILD_DIR into a temporary prefix, moves the installed tree elsewhere, checks that no source
# or build path is in the programs, and runs them with both trees hidden (a private mount namespace
# lays an empty folder over each; without one the run still happens from the moved tree).
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
version=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/turrevane-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/stage" --strip >"$work/install.log" || {
    cat "$work/install.log" >&2
    fail "cmake --install failed"
}
# The prefix the tree was installed to goes away as well: nothing may depend on it.
mv "$work/stage" "$work/moved"
root="$work/moved"

for f in bin/turrevane bin/turrevane-server share/turrevane/stage_table.csv share/turrevane/economy.json \
    share/turrevane/localize_table.csv share/applications/turrevane.desktop \
    share/metainfo/turrevane.metainfo.xml share/icons/hicolor/16x16/apps/turrevane.png \
    share/icons/hicolor/48x48/apps/turrevane.png share/icons/hicolor/256x256/apps/turrevane.png \
    share/man/man6/turrevane.6.gz share/man/man1/turrevane-server.1.gz share/doc/turrevane/README.md \
    share/doc/turrevane/copyright lib/systemd/system/turrevane-server.service; do
    [ -e "$root/$f" ] || fail "$f is not installed"
done
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/share/applications/turrevane.desktop" || fail "the desktop entry is not valid"
fi
gzip -t "$root/share/man/man6/turrevane.6.gz" || fail "the manual page is not a gzip file"

for exe in turrevane turrevane-server; do
    for path in "$source" "$build" "$work"; do
        if strings -a "$root/bin/$exe" | grep -qF "$path"; then
            fail "$exe holds the path $path: $(strings -a "$root/bin/$exe" | grep -F "$path" | head -3)"
        fi
    done
done

cat >"$work/run.sh" <<RUN
set -euo pipefail
cd /
export HOME="$work/home" XDG_DATA_HOME="$work/home/data"
for hidden in \${TREES_HIDDEN:+"$source" "$build"}; do
    [ ! -e "\$hidden/CMakeLists.txt" ] && [ ! -e "\$hidden/CMakeCache.txt" ] || { echo "\$hidden still in reach" >&2; exit 9; }
done
echo "run: trees hidden: \${TREES_HIDDEN:-no}"
"$root/bin/turrevane" --version | grep -qx "turrevane $version" || { echo "turrevane --version is wrong" >&2; exit 10; }
"$root/bin/turrevane-server" --version | grep -qx "turrevane-server $version" || { echo "turrevane-server --version is wrong" >&2; exit 11; }
"$root/bin/turrevane" --help | grep -q -- "--assets DIR" || { echo "turrevane --help lacks --assets" >&2; exit 12; }
"$root/bin/turrevane" --headless --stage 0 --seconds 5 >"$work/game.out" 2>"$work/game.err" || {
    echo "the installed game failed (\$?)" >&2; cat "$work/game.err" >&2; exit 13; }
grep -q "state=GAME" "$work/game.out" || { echo "the installed game did not play" >&2; cat "$work/game.out" >&2; exit 14; }
"$root/bin/turrevane-server" --port 0 --quiet --db "$work/server.sqlite" 2>"$work/server.err" &
pid=\$!
for _ in \$(seq 100); do
    grep -q "listening on" "$work/server.err" && break
    kill -0 \$pid 2>/dev/null || break
    sleep 0.05
done
grep -q "listening on http://127.0.0.1:" "$work/server.err" || { echo "the installed server did not listen" >&2; cat "$work/server.err" >&2; exit 15; }
kill -TERM \$pid
wait \$pid || { echo "the installed server did not stop cleanly" >&2; exit 16; }
RUN

mkdir -p "$work/home" "$work/empty"
# Lay an empty folder over the source and build trees in a mount namespace of the run's own.
if unshare --mount --propagation private true 2>/dev/null; then
    unshare --mount --propagation private bash -c "
        mount --bind '$work/empty' '$source' && { [ -e '$build/CMakeCache.txt' ] && mount --bind '$work/empty' '$build' || true; } &&
        TREES_HIDDEN=1 bash '$work/run.sh'" || fail "the installed programs failed with the trees hidden"
else
    echo "install test: no mount namespace here; running from the moved tree with the trees in place" >&2
    bash "$work/run.sh" || fail "the installed programs failed"
fi
echo "install test: installed tree ran from $root with no source or build path"
