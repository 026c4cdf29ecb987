#!/usr/bin/env bash
# Builds Qt's qtbase for Windows x86-64 with Debian's MinGW-w64 compilers (posix thread model), so
# that the window can be cross-built and tried under Wine. The source is Debian's own qt6-base
# package of the version the Linux build uses, and the host tools (moc, rcc, uic) are Debian's.
# Only what the window and its tests need is built: Core, Gui, Widgets, Test, the windows and
# offscreen platform plug-ins and the windowsvista style; shared libraries, release.
#
#   qt=$(bash tools/qt-mingw.sh | tail -1)
#
# The install prefix is the only line on stdout; everything else goes to stderr. The prefix is
#   ${ZRT_QT_MINGW_CACHE:-/var/cache/zrt1setup}/qt6-mingw-<Qt version>-<hash of this script>
# so that a change of this script, or of the Qt version, gives a fresh build next to the old one.
# A stamp file, written last, marks a complete install: with it, nothing is built again. The
# source and build trees are removed after a successful install.
#
# The source is fetched with a private apt configuration under the cache folder (its own sources
# list with deb-src entries for the mirrors apt already uses, its own state and cache), so the
# machine's apt sources stay as they are.
set -euo pipefail

# Progress and build output to stderr; the prefix alone to stdout, at the end.
exec 3>&1 1>&2

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
script=$(readlink -f "${BASH_SOURCE[0]}")
jobs=${ZRT_QT_MINGW_JOBS:-$(nproc)}
SECONDS=0

bash "$root/tools/deps.sh" dpkg-dev g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
    ninja-build cmake perl qt6-base-dev qt6-base-dev-tools

# The Debian version of the host Qt (e.g. 6.4.2+dfsg-10), and Qt's own version from it (6.4.2).
deb_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
qt_version=${deb_version#*:}
qt_version=${qt_version%%[+~-]*}
hash=$(sha256sum "$script" | cut -c1-12)

cache=${ZRT_QT_MINGW_CACHE:-/var/cache/zrt1setup}
prefix=$cache/qt6-mingw-$qt_version-$hash
stamp=$prefix/.zrt-qt-mingw-complete

if [ -e "$stamp" ]; then
    echo "$prefix" >&3
    exit 0
fi

# The cache folder belongs to whoever runs this; /var/cache needs root to create it.
if ! mkdir -p "$cache" 2>/dev/null; then
    sudo mkdir -p "$cache"
    sudo chown "$(id -u):$(id -g)" "$cache"
fi

# One build at a time per prefix; a second caller waits, then finds the stamp.
exec 9>"$prefix.lock"
flock 9
if [ -e "$stamp" ]; then
    echo "$prefix" >&3
    exit 0
fi

work=$prefix.work
rm -rf "$prefix" "$work"
mkdir -p "$prefix" "$work"

# ---------------------------------------------------------------------------------------------
# The source, with a private apt configuration.

# Prints one classic "deb-src [signed-by=...] URI SUITE COMPONENTS" line for each binary entry
# of the machine's deb822 sources files.
deb822_to_deb_src() {
    awk '
        function flush(   nu, ns, u, s, us, ss, opt) {
            if (types ~ /(^|[ \t])deb([ \t]|$)/ && uris != "" && tolower(enabled) != "no") {
                opt = ""
                # A key given as a file is reused; a key written inline is left to apt.
                if (signed != "" && signed !~ /BEGIN PGP/) opt = "[signed-by=" signed "] "
                nu = split(uris, us, /[ \t]+/)
                ns = split(suites, ss, /[ \t]+/)
                for (u = 1; u <= nu; u++)
                    for (s = 1; s <= ns; s++)
                        if (us[u] != "" && ss[s] != "")
                            print "deb-src " opt us[u] " " ss[s] " " comps
            }
            types = uris = suites = comps = signed = ""; enabled = "yes"
        }
        BEGIN { enabled = "yes" }
        /^[ \t]*#/ { next }
        /^[ \t]*$/ { flush(); next }
        /^[ \t]/ { next }
        {
            key = tolower($0); sub(/:.*/, "", key)
            val = $0; sub(/^[^:]*:[ \t]*/, "", val); sub(/[ \t]+$/, "", val)
            if (key == "types") types = val
            else if (key == "uris") uris = val
            else if (key == "suites") suites = val
            else if (key == "components") comps = val
            else if (key == "signed-by") signed = val
            else if (key == "enabled") enabled = val
        }
        END { flush() }' "$@"
}

# The classic one-line entries "deb [options] URI SUITE COMPONENTS" become deb-src ones.
classic_to_deb_src() {
    sed -n -E 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$@"
}

apt_dir=$work/apt
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial"
{
    shopt -s nullglob
    deb822=(/etc/apt/sources.list.d/*.sources)
    classic=(/etc/apt/sources.list.d/*.list)
    [ -f /etc/apt/sources.list ] && classic+=(/etc/apt/sources.list)
    [ ${#deb822[@]} -gt 0 ] && deb822_to_deb_src "${deb822[@]}"
    [ ${#classic[@]} -gt 0 ] && classic_to_deb_src "${classic[@]}"
    shopt -u nullglob
} | sort -u >"$apt_dir/sources.list"
if [ ! -s "$apt_dir/sources.list" ]; then
    echo "No apt sources found in /etc/apt to fetch the qt6-base source from." >&2
    exit 1
fi
echo "== qt6-base $deb_version source, from:"
cat "$apt_dir/sources.list"

# The download runs as the caller: apt's sandbox user could not write to the cache folder.
apt_opts=(
    -o "Dir::Etc::sourcelist=$apt_dir/sources.list"
    -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d"
    -o "Dir::State=$apt_dir/state"
    -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Sandbox::User=$(id -un)"
)
apt-get "${apt_opts[@]}" update -q
mkdir -p "$work/source"
(cd "$work/source" && apt-get "${apt_opts[@]}" source -q "qt6-base=$deb_version")
src=$(find "$work/source" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -1)
[ -n "$src" ] || { echo "apt-get source gave no qt6-base folder" >&2; exit 1; }

# ---------------------------------------------------------------------------------------------
# The build. The toolchain file stays in the prefix: Qt's installed qt.toolchain.cmake loads it.

toolchain=$prefix/lib/cmake/zrt-mingw-w64-x86_64.cmake
mkdir -p "$(dirname "$toolchain")"
cat >"$toolchain" <<'EOF'
# Debian's MinGW-w64 for Windows x86-64, posix thread model (what tools/qt-mingw.sh built Qt with).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

# The host Qt is Debian's: its CMake packages sit in the multiarch folder, which Qt would not look
# in from QT_HOST_PATH alone.
# Everything the window does not need is off:
# - OpenGL as configure's -no-opengl does it (INPUT_opengl): FEATURE_opengl=OFF alone leaves
#   dynamic OpenGL on, and the windows plug-in then refers to OpenGL code that is not built.
# - Tablet events: Debian's cleaned source lacks the Wacom header the windows plug-in includes.
# - Direct2D 1.1, which only the separate direct2d platform plug-in needs. Direct2D itself stays:
#   with it off (and DirectWrite 3 on) the windows plug-in does not link in 6.4.
# Zlib is Qt's bundled one rather than Debian's MinGW zlib, so that no further DLL is needed.
echo "== configure (${SECONDS} s)"
cmake -S "$src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=ON \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF \
    -DQT_BUILD_TESTS=OFF \
    -DFEATURE_sql=OFF \
    -DFEATURE_network=OFF \
    -DFEATURE_dbus=OFF \
    -DINPUT_opengl=no \
    -DFEATURE_vulkan=OFF \
    -DFEATURE_printsupport=OFF \
    -DFEATURE_xml=OFF \
    -DFEATURE_concurrent=OFF \
    -DFEATURE_zstd=OFF \
    -DFEATURE_jpeg=OFF \
    -DFEATURE_gif=OFF \
    -DFEATURE_ico=OFF \
    -DFEATURE_system_zlib=OFF \
    -DFEATURE_tabletevent=OFF \
    -DFEATURE_direct2d1_1=OFF \
    -DFEATURE_testlib=ON

echo "== build (${SECONDS} s)"
cmake --build "$work/build" --parallel "$jobs"
echo "== install (${SECONDS} s)"
cmake --install "$work/build"

rm -rf "$work"
echo "qt6-base $deb_version for MinGW-w64, built in ${SECONDS} s by $script" >"$stamp"
echo "== done (${SECONDS} s)"
echo "$prefix" >&3
