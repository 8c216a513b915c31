#!/usr/bin/env bash
# Installs like any other game: into a temporary prefix under DESTDIR, the installed binary
# finds its content and fonts from where it is (run from outside the checkout) and finishes
# level 1 headless; uninstalling from the manifest leaves nothing behind.
set -u
BIN=${1:?usage: install.sh path/to/stuntlane}
BUILD=${SL_BUILD_DIR:-$(dirname "$BIN")}
T=$(mktemp -d)
trap 'rm -rf "$T"; rm -f "$BUILD/install_manifest_Unspecified.txt"' EXIT
fails=0; passes=0
expect() {  # expect NAME CONDITION...
    if "${@:2}"; then passes=$((passes+1)); else fails=$((fails+1)); echo "FAIL $1"; fi
}

PREFIX=/opt/sl-test
STAGE=$T/stage
R=$STAGE$PREFIX
# The component install writes its own manifest, so one made by `make install` in the same
# build folder stays as it was.
if ! DESTDIR=$STAGE cmake --install "$BUILD" --prefix "$PREFIX" --component Unspecified >"$T/install.log" 2>&1; then
    echo "FAIL cmake --install"; sed 's/^/  /' "$T/install.log" | tail -5; exit 1
fi
for f in bin/stuntlane share/stuntlane/layers.json share/stuntlane/levels share/stuntlane/fonts/DejaVuSans.ttf \
    share/stuntlane/fonts/DejaVuSans-Bold.ttf share/applications/org.stuntlane.Stuntlane.desktop \
    share/metainfo/org.stuntlane.Stuntlane.metainfo.xml share/icons/hicolor/16x16/apps/stuntlane.png \
    share/icons/hicolor/48x48/apps/stuntlane.png share/icons/hicolor/256x256/apps/stuntlane.png; do
    expect "installed $f" test -e "$R/$f"
done
expect "the desktop entry runs the binary" grep -qx 'Exec=stuntlane' "$R/share/applications/org.stuntlane.Stuntlane.desktop"
if command -v desktop-file-validate >/dev/null; then
    expect "desktop entry valid" desktop-file-validate "$R/share/applications/org.stuntlane.Stuntlane.desktop"
fi
expect "no path of the checkout in the binary" \
    bash -c "! grep -aq -- '$(cd "$(dirname "$0")/.." && pwd)/content' '$R/bin/stuntlane'"

"$R/bin/stuntlane" --version >"$T/version" 2>&1
expect "--version prints the version" grep -Eq '^stuntlane [0-9]+\.[0-9]+\.[0-9]+$' "$T/version"

# From a folder that is neither the checkout nor the build, with no content override.
mkdir -p "$T/elsewhere" && cd "$T/elsewhere" || exit 1
timeout 300 env -u STUNTLANE_CONTENT "$R/bin/stuntlane" --level 1 --autopilot --headless --data "$T/data" \
    --dump-state "$T/dump.json" --quiet >"$T/out" 2>"$T/err"
rc=$?
expect "installed binary runs level 1 (exit $rc)" test "$rc" -eq 0
expect "it ended in the level's scene" grep -q '"scene": "scene2"' "$T/dump.json"
expect "it reached the finish" grep -q '"finish": true' "$T/dump.json"
expect "it used the installed content" bash -c "! grep -q 'no such file' '$T/err'"

# A content folder moved elsewhere is found through the override.
cp -r "$R/share/stuntlane" "$T/moved"
mv "$R/share/stuntlane" "$R/share/stuntlane.away"
STUNTLANE_CONTENT=$T/moved "$R/bin/stuntlane" --headless --frames 5 --data "$T/data2" --dump-state "$T/d2.json" --quiet \
    >/dev/null 2>"$T/err2"
expect "STUNTLANE_CONTENT overrides the place" grep -q '"scene": "MainMenu"' "$T/d2.json"
mv "$R/share/stuntlane.away" "$R/share/stuntlane"

cp "$BUILD/install_manifest_Unspecified.txt" "$T/manifest"
DESTDIR=$STAGE cmake -Dmanifest="$T/manifest" -P "$BUILD/uninstall.cmake" >"$T/un.log" 2>&1
expect "uninstall ran" test $? -eq 0
left=$(find "$STAGE" -type f | head -5)
expect "uninstall left no files ($left)" test -z "$left"
expect "uninstall removed the data folder" test ! -e "$R/share/stuntlane"

echo "$passes passed, $fails failed"
[ "$fails" -eq 0 ]
