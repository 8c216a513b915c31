#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2, SDL2_ttf, FreeType, Bullet, SQLite,
# libsndfile with Ogg/Vorbis/FLAC/Opus, fmt, stb) as static WebAssembly archives, from Debian 12
# source packages, with Debian's emscripten. Everything lands in one cache folder outside the
# checkout and is reused: a library whose stamp matches its recipe is not built again.
#
#   tools/web/build-deps.sh [CACHE]     default: $SL_WEB_CACHE or ~/.cache/stuntlane-web
#
# CACHE/prefix gets include/ lib/ lib/cmake/ lib/pkgconfig/; CACHE/src the unpacked sources;
# CACHE/build the library build trees; CACHE/logs one log per step and times.txt.
# JOBS (default 5) caps parallel compiles. ONLY="ogg vorbis" builds a subset.
set -euo pipefail

CACHE=$(realpath -m "${1:-${SL_WEB_CACHE:-$HOME/.cache/stuntlane-web}}")
PREFIX=$CACHE/prefix SRC=$CACHE/src BLD=$CACHE/build LOGS=$CACHE/logs
STAMPS=$PREFIX/share/stuntlane-deps
JOBS=${JOBS:-5}
# Debian puts the acorn that emscripten's JS optimizer needs where node 20 does not look.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
mkdir -p "$SRC" "$BLD" "$LOGS" "$STAMPS" "$PREFIX/include" "$PREFIX/lib/pkgconfig"

# Bump a library's recipe number when its build below changes: the stamp no longer matches and
# the next run rebuilds it.
declare -A RECIPE=([sdl2]=1 [bullet]=1 [sqlite]=1 [freetype]=1 [sdl2ttf]=1 [ogg]=1 [vorbis]=1
                   [opus]=1 [flac]=1 [sndfile]=1 [fmt]=1 [stb]=1 [headers]=1)
ORDER="sdl2 bullet sqlite freetype sdl2ttf ogg vorbis opus flac sndfile fmt stb headers"
PACKAGES="libsdl2 bullet sqlite3 freetype libsdl2-ttf libogg libvorbis opus flac libsndfile fmtlib libstb"

unpacked() { compgen -G "$SRC/$1-[0-9]*/" >/dev/null; }
srcof() { local d; for d in "$SRC/$1"-[0-9]*/; do echo "${d%/}"; return; done; }

# Source packages come through a private apt configuration (its own source list and lists folder
# inside the cache), so the machine's apt setup is never touched and no root is needed.
fetch_sources() {
  local need="" p
  for p in $PACKAGES; do unpacked "$p" || need+=" $p"; done
  [ -z "$need" ] && { echo "sources already unpacked"; return 0; }
  local apt=$CACHE/apt
  mkdir -p "$apt/lists/partial" "$apt/archives/partial"
  # deb-src lines for the machine's own main archive (same mirror and release as its deb lines)
  local uri suite
  uri=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  suite=$(awk '/^Suites:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] ${uri:-http://deb.debian.org/debian} ${suite:-bookworm} main" \
    > "$apt/sources.list"
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/none"
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache::Archives=$apt/archives"
              -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
  apt-get "${opts[@]}" -qq update
  (cd "$SRC" && apt-get "${opts[@]}" source --download-only $need)
  (cd "$SRC" && for d in *.dsc; do
     p=$(basename "$d"); p=${p%%_*}
     unpacked "$p" || dpkg-source --no-check -x "$d" >/dev/null
   done)
  (cd "$SRC" && ls ./*.dsc) > "$STAMPS/source-versions.txt"
}

# emscripten's sysroot carries an SDL2 CMake config that points at its SDL2 port, which would
# download sources: SDL2_DIR pins our own build. CMAKE_FIND_ROOT_PATH lets find_package() see the
# prefix through emscripten's toolchain file.
CMAKE_ARGS=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
            "-DCMAKE_INSTALL_PREFIX=$PREFIX" "-DCMAKE_PREFIX_PATH=$PREFIX" "-DCMAKE_FIND_ROOT_PATH=$PREFIX"
            "-DSDL2_DIR=$PREFIX/lib/cmake/SDL2")
cmake_lib() { # name source-dir [extra cmake args]: configure fresh, build, install
  local name=$1 dir=$2; shift 2
  rm -rf "${BLD:?}/$name"
  emcmake cmake -S "$dir" -B "$BLD/$name" "${CMAKE_ARGS[@]}" "$@"
  cmake --build "$BLD/$name" -j"$JOBS"
  cmake --install "$BLD/$name"
}
pc_file() { # name version cflags libs
  printf 'prefix=%s\nName: %s\nDescription: %s for WebAssembly\nVersion: %s\nCflags: %s\nLibs: -L${prefix}/lib %s\n' \
    "$PREFIX" "$1" "$1" "$2" "$3" "$4" > "$PREFIX/lib/pkgconfig/$1.pc"
}

lib_sdl2() { cmake_lib sdl2 "$(srcof libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF; }

lib_bullet() { # only the three libraries the game uses, single precision
  local s; s=$(srcof bullet)
  rm -rf "$BLD/bullet"
  emcmake cmake -S "$s" -B "$BLD/bullet" "${CMAKE_ARGS[@]}" -DUSE_DOUBLE_PRECISION=OFF \
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_BULLET3=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF \
    -DBUILD_CLSOCKET=OFF -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_CMAKE_FILES=OFF
  cmake --build "$BLD/bullet" -j"$JOBS" --target LinearMath BulletCollision BulletDynamics
  mkdir -p "$PREFIX/include/bullet"
  (cd "$s/src" && find LinearMath BulletCollision BulletDynamics btBulletCollisionCommon.h \
     btBulletDynamicsCommon.h -name '*.h' -exec cp --parents {} "$PREFIX/include/bullet/" \;)
  find "$BLD/bullet/src" -name 'lib*.a' -exec cp {} "$PREFIX/lib/" \;
  pc_file bullet 3.24 '-I${prefix}/include/bullet' '-lBulletDynamics -lBulletCollision -lLinearMath'
}

lib_sqlite() { # the amalgamation is made by the host toolchain (it needs tclsh), then compiled for wasm
  local s; s=$(srcof sqlite3)
  rm -rf "$BLD/sqlite"; mkdir -p "$BLD/sqlite/host"
  (cd "$BLD/sqlite/host" && "$s/configure" --disable-tcl >/dev/null && make -j"$JOBS" sqlite3.c >/dev/null)
  # No threads in the page, and nothing loads extensions.
  emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_DQS=0 \
    -c "$BLD/sqlite/host/sqlite3.c" -o "$BLD/sqlite/sqlite3.o"
  rm -f "$PREFIX/lib/libsqlite3.a"
  emar rcs "$PREFIX/lib/libsqlite3.a" "$BLD/sqlite/sqlite3.o"
  cp "$BLD/sqlite/host/sqlite3.h" "$BLD/sqlite/host/sqlite3ext.h" "$PREFIX/include/"
  pc_file sqlite3 3.40.1 '-I${prefix}/include' -lsqlite3
}

lib_freetype() {
  cmake_lib freetype "$(srcof freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

lib_sdl2ttf() {
  cmake_lib sdl2ttf "$(srcof libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
    "-Dfreetype_DIR=$PREFIX/lib/cmake/freetype" "-DFREETYPE_INCLUDE_DIRS=$PREFIX/include/freetype2" \
    "-DFREETYPE_LIBRARY=$PREFIX/lib/libfreetype.a"
}

lib_ogg() {
  # check_type_size() comes back empty under this emscripten, and libogg then finds no 16-bit
  # type: the wasm32 sizes are given up front.
  local args=() kv
  for kv in INT16_SIZE=2 UINT16_SIZE=2 U_INT16_SIZE=2 INT32_SIZE=4 UINT32_SIZE=4 U_INT32_SIZE=4 \
            INT64_SIZE=8 SHORT_SIZE=2 INT_SIZE=4 LONG_SIZE=4 LONG_LONG_SIZE=8; do
    args+=("-DHAVE_${kv%%=*}=TRUE" "-D$kv")
  done
  cmake_lib ogg "$(srcof libogg)" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF "${args[@]}"
}

lib_vorbis() {
  cmake_lib vorbis "$(srcof libvorbis)" "-DOgg_DIR=$PREFIX/lib/cmake/Ogg" \
    "-DOGG_INCLUDE_DIR=$PREFIX/include" "-DOGG_LIBRARY=$PREFIX/lib/libogg.a"
}

# libsndfile reads Vorbis only with all its external codecs on, so FLAC and Opus come too.
lib_opus() {
  local s; s=$(srcof opus)
  # 1.3.1's tarball leaves out a file its CMakeLists.txt includes
  [ -f "$s/opus_buildtype.cmake" ] || : > "$s/opus_buildtype.cmake"
  cmake_lib opus "$s" -DOPUS_BUILD_PROGRAMS=OFF -DOPUS_BUILD_TESTING=OFF -DOPUS_STACK_PROTECTOR=OFF
}

lib_flac() {
  cmake_lib flac "$(srcof flac)" -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON \
    -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF "-DOgg_DIR=$PREFIX/lib/cmake/Ogg"
}

lib_sndfile() {
  cmake_lib sndfile "$(srcof libsndfile)" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
    -DBUILD_REGTEST=OFF -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF \
    "-DOgg_DIR=$PREFIX/lib/cmake/Ogg" "-DVorbis_DIR=$PREFIX/lib/cmake/Vorbis" \
    "-DFLAC_DIR=$PREFIX/lib/cmake/FLAC" "-DOpus_DIR=$PREFIX/lib/cmake/Opus"
}

lib_fmt() { cmake_lib fmt "$(srcof fmtlib)" -DFMT_DOC=OFF -DFMT_TEST=OFF; }

lib_stb() { # stb_image and stb_image_write, as Debian's libstb packs them
  local s; s=$(srcof libstb)
  rm -rf "$BLD/stb"; mkdir -p "$BLD/stb" "$PREFIX/include/stb"
  cp "$s"/stb_image.h "$s"/stb_image_write.h "$PREFIX/include/stb/"
  printf '#define STB_IMAGE_IMPLEMENTATION\n#include "stb_image.h"\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include "stb_image_write.h"\n' \
    > "$BLD/stb/impl.c"
  emcc -O2 -I"$PREFIX/include/stb" -c "$BLD/stb/impl.c" -o "$BLD/stb/impl.o"
  rm -f "$PREFIX/lib/libstb.a"
  emar rcs "$PREFIX/lib/libstb.a" "$BLD/stb/impl.o"
}

lib_headers() {
  # Header-only and the same for every target: Debian's installed copies.
  cp -r /usr/include/nlohmann /usr/include/CLI "$PREFIX/include/"
  # OpenAL Soft's extension header (the game's audio backend includes it) sits beside emscripten's
  # al.h/alc.h, which it includes by quoted name; tools/web/compat/AL/alext.h wraps it.
  local al; al=$(em-config CACHE)/sysroot/include/AL
  mkdir -p "$PREFIX/include/openal-soft"
  cp /usr/include/AL/alext.h /usr/include/AL/efx.h "$al/al.h" "$al/alc.h" "$PREFIX/include/openal-soft/"
}

elapsed() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }'; }

t0=$EPOCHREALTIME
fetch_sources > "$LOGS/fetch.log" 2>&1 || { echo "fetching sources failed: $LOGS/fetch.log" >&2; tail -20 "$LOGS/fetch.log" >&2; exit 1; }
echo "fetch   $(elapsed "$t0") s" >> "$LOGS/times.txt"
for lib in ${ONLY:-$ORDER}; do
  want="recipe ${RECIPE[$lib]}"
  if [ "$(cat "$STAMPS/$lib" 2>/dev/null)" = "$want" ]; then continue; fi
  echo "building $lib for wasm (log: $LOGS/$lib.log)"
  t0=$EPOCHREALTIME
  if ! ( set -e; "lib_$lib" ) > "$LOGS/$lib.log" 2>&1; then
    echo "building $lib failed; the end of $LOGS/$lib.log:" >&2; tail -25 "$LOGS/$lib.log" >&2; exit 1
  fi
  echo "$want" > "$STAMPS/$lib"
  echo "$lib $(elapsed "$t0") s" | tee -a "$LOGS/times.txt"
done
echo "web libraries ready in $PREFIX"
