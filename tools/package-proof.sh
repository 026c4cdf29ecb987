#!/usr/bin/env bash
# The Debian packages made and proven as Debian's own tools would (sbuild, lintian, piuparts,
# autopkgtest), in fresh minimal Debian roots made with debootstrap. Needs root and Debian's
# package mirror.
#
#   bash tools/package-proof.sh [OUTDIR]
#
# 1. A minimal root (debootstrap --variant=minbase) from the mirror and suites that apt uses on
#    this machine (the deb822 sources' URIs and Suites, updates and security included).
# 2. A copy of it builds the packages from the source tree (its files as git knows them) with
#    dpkg-buildpackage, after installing nothing but the Build-Depends; then once more from a
#    changelog entry made here with dch --local, for the upgrade over themselves. The single
#    zrt1setup package of before (built with CPack at $SINGLE_PACKAGE_COMMIT) is built there too,
#    once per machine, and kept in /var/cache/zrt1setup.
# 3. lintian on the .changes (no error, no warning), the metainfo validated against the
#    changelog's release, the menu entry checked.
# 4. The root itself, with the packages served by a local repository (apt-ftparchive): each
#    package installed alone with apt, its programs run, then purged with what it pulled in, and
#    the files under /usr, /etc and /var/lib/dpkg/info compared with those before; then the
#    single package of before installed, upgraded to the five, upgraded to the dch --local
#    build, and purged; then the autopkgtests of debian/tests.
#
# /proc and /dev/pts (a devpts instance of the root's own, never the host's /dev) are mounted in
# a root only while something runs there, and every root is unmounted and checked to hold no
# mount before it is removed. The packages and lintian's report go to OUTDIR (default
# ./build-debian). The tests of the source tree are not run again in the build
# (DEB_BUILD_OPTIONS=nocheck): CI ran them before.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$source_dir/build-debian}
started=$(date +%s)

# The tree as it stood before the packages were split: its CPack build is the single zrt1setup
# package that machines have installed.
SINGLE_PACKAGE_COMMIT=6d7144f44eb86a30644383b6316b5421d1ec5dbb
SINGLE_PACKAGE_VERSION=1.1.6.55
cache=/var/cache/zrt1setup
packages=(libzrtutils1 libzrtutils-dev zrt1ctl zrt1-sim zrt1setup)

export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
step() { printf '\n== %s (%d s)\n' "$*" $(($(date +%s) - started)); }
fail() {
    echo "package-proof: $*" >&2
    exit 1
}
[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot, mount)"

# --- roots and their mounts -------------------------------------------------------------------

work=$(mktemp -d /var/tmp/zrt1setup-proof.XXXXXX)
roots=()

# The mount points at or below a path, deepest first.
mounts_below() {
    findmnt -rn -o TARGET | awk -v p="$1" '$0 == p || index($0, p "/") == 1' | sort -r
}
unmount_below() {
    local m
    for m in $(mounts_below "$1"); do
        umount "$m" || umount -l "$m"
    done
}
# Removes a root only when nothing is mounted in it; rm does not cross into another file system
# either way.
remove_root() {
    local root=$1
    unmount_below "$root"
    if [ -n "$(mounts_below "$root")" ]; then
        echo "package-proof: still mounted in $root, left in place:" >&2
        mounts_below "$root" >&2
        return 1
    fi
    rm -rf --one-file-system "$root"
}
cleanup() {
    local rc=$? root
    # The logs stay, for a look after a failure.
    if compgen -G "$work/*.log" >/dev/null; then
        mkdir -p "$out/logs" && cp "$work"/*.log "$out/logs/"
    fi
    for root in "${roots[@]}"; do remove_root "$root" || rc=1; done
    if [ -z "$(mounts_below "$work")" ]; then rm -rf --one-file-system "$work"; else rc=1; fi
    exit $rc
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Runs a command in a root with a clean environment.
in_root() {
    local root=$1
    shift
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}
# The same with /proc and a devpts of the root's own mounted for as long as the command runs.
with_mounts() {
    local root=$1 rc=0
    mount -t proc proc "$root/proc"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
    in_root "$@" || rc=$?
    unmount_below "$root/proc"
    unmount_below "$root/dev/pts"
    return $rc
}
# Runs a command with its output in $work/LOG.log, shown only when it fails.
quietly() {
    local log=$work/$1.log
    shift
    "$@" >"$log" 2>&1 || {
        tail -40 "$log"
        fail "failed: $*"
    }
}
apt_in() {
    local root=$1
    shift
    in_root "$root" apt-get -q -y -o Dpkg::Use-Pty=0 "$@"
}

# --- the host's mirror and suites -------------------------------------------------------------

# Every enabled deb822 stanza of Debian itself (suites named after this release) as
# "URI|suites|components", comments skipped.
debian_sources() {
    local codename
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    awk -v codename="$codename" '
        function flush() {
            if (types ~ /(^| )deb( |$)/ && enabled != "no" && uri != "" && suites ~ "(^| )" codename "([- ]|$)")
                print uri "|" suites "|" components
            types = uri = suites = components = enabled = ""
        }
        /^[ \t]*#/ { next }
        /^[ \t]*$/ { flush(); next }
        {
            key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ +/, "")
            if (key == "types") types = $0
            else if (key == "uris") uri = $0
            else if (key == "suites") suites = $0
            else if (key == "components") components = $0
            else if (key == "enabled") enabled = tolower($0)
        }
        END { flush() }
    ' /etc/apt/sources.list.d/*.sources 2>/dev/null
}

step "The mirror and suites of this machine's apt"
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
mapfile -t sources < <(debian_sources)
[ ${#sources[@]} -gt 0 ] || fail "no deb822 source of Debian $codename in /etc/apt/sources.list.d"
mirror=
for s in "${sources[@]}"; do
    IFS='|' read -r uri suites _ <<<"$s"
    for suite in $suites; do [ "$suite" = "$codename" ] && mirror=${uri%% *}; done
    echo "$uri: $suites"
done
[ -n "$mirror" ] || fail "no source carries the suite $codename itself"

step "Tools of this machine: debootstrap, apt-ftparchive, dpkg-parsechangelog, lintian, dch, autopkgtest"
tools=(debootstrap apt-utils dpkg-dev lintian devscripts autopkgtest appstream desktop-file-utils)
missing=()
for p in "${tools[@]}"; do
    [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
fi

# --- the fresh root ---------------------------------------------------------------------------

step "A minimal $codename root from $mirror"
base=$work/root
roots+=("$base")
debootstrap --variant=minbase "$codename" "$base" "$mirror" >"$work/debootstrap.log" 2>&1 || {
    tail -20 "$work/debootstrap.log"
    fail "debootstrap failed"
}
rm -f "$base/etc/apt/sources.list"
for s in "${sources[@]}"; do
    IFS='|' read -r uri suites components <<<"$s"
    printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: %s\nSigned-By: %s\n\n' \
        "$uri" "$suites" "${components:-main}" /usr/share/keyrings/debian-archive-keyring.gpg
done >"$base/etc/apt/sources.list.d/debian.sources"
# No service starts in a root, as in piuparts.
printf '#!/bin/sh\nexit 101\n' >"$base/usr/sbin/policy-rc.d"
chmod 755 "$base/usr/sbin/policy-rc.d"
quietly apt apt_in "$base" update
quietly apt apt_in "$base" dist-upgrade
du -sh "$base" | awk '{ print "root: " $1 }'

# --- the build --------------------------------------------------------------------------------

step "Building the packages in a copy of the root with nothing but the Build-Depends"
build_root=$work/build-root
roots+=("$build_root")
cp -a "$base" "$build_root"
# The source tree as a clean clone has it: the files git knows (and new ones it does not ignore),
# without build folders.
src=$work/src
mkdir -p "$src"
git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    (cd "$source_dir" && xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) |
    tar -C "$source_dir" --null -T - -cf - | tar -C "$src" -xf -
mkdir -p "$build_root/build"
cp -a "$src" "$build_root/build/src"
quietly build-dep apt_in "$build_root" --no-install-recommends -P nocheck build-dep /build/src
# build LOG DEB_BUILD_OPTIONS [OPTION...]: dpkg-buildpackage in the build root.
build() {
    local log=$1 options=$2
    shift 2
    quietly "$log" with_mounts "$build_root" sh -c "cd /build/src &&
        DEB_BUILD_OPTIONS='$options' DEB_BUILD_PROFILES=nocheck dpkg-buildpackage -us -uc -b $*"
}
build build "nocheck parallel=2"
version=$(dpkg-parsechangelog -l "$build_root/build/src/debian/changelog" -S Version)
upstream=${version%-*}
new=$work/new
mkdir -p "$new"
mv "$build_root/build"/*.deb "$build_root/build"/*.changes "$build_root/build"/*.buildinfo "$new/"
for p in "${packages[@]}"; do
    [ -f "$new/${p}_${version}_amd64.deb" ] || fail "no ${p}_${version}_amd64.deb"
done
echo "built $version: $(cd "$new" && ls ./*.deb | wc -l) packages"

step "The same packages once more, from a changelog entry made with dch --local (not kept)"
(cd "$build_root/build/src" && DEBFULLNAME=CI DEBEMAIL=ci@localhost \
    dch --local +ci --distribution UNRELEASED "Rebuilt to prove the upgrade over this version." \
    >/dev/null 2>&1)
# The stamp would skip the build; the list of files built would still name the first build's.
rm -f "$build_root/build/src/debian/debhelper-build-stamp" "$build_root/build/src/debian/files"
# On the first build's tree (-nc), which only the changelog changed; no debug symbol packages,
# which the upgrade does not need.
build build-again "nocheck noddebs parallel=2" -nc
again_version=$(dpkg-parsechangelog -l "$build_root/build/src/debian/changelog" -S Version)
again=$work/again
mkdir -p "$again"
mv "$build_root/build"/*.deb "$again/"
echo "built $again_version"

single_deb=$cache/zrt1setup_${SINGLE_PACKAGE_VERSION}_amd64-${SINGLE_PACKAGE_COMMIT:0:12}.deb
if [ ! -f "$single_deb" ]; then
    step "The single zrt1setup package of before, built with CPack at ${SINGLE_PACKAGE_COMMIT:0:12}"
    git -C "$source_dir" cat-file -e "$SINGLE_PACKAGE_COMMIT^{commit}" 2>/dev/null ||
        fail "commit $SINGLE_PACKAGE_COMMIT is not in this clone (a shallow clone?)"
    mkdir -p "$build_root/build/single"
    git -C "$source_dir" archive "$SINGLE_PACKAGE_COMMIT" | tar -C "$build_root/build/single" -xf -
    quietly apt apt_in "$build_root" --no-install-recommends install file
    with_mounts "$build_root" sh -c 'cd /build/single &&
        cmake -S . -B b -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
              -DZRT_BUILD_TESTS=OFF -DZRT_BUILD_BENCH=OFF &&
        cmake --build b -j2 && cd b && cpack -G DEB' >"$work/single.log" 2>&1 ||
        { tail -30 "$work/single.log"; fail "the single package did not build"; }
    mkdir -p "$cache"
    cp "$build_root/build/single/b/zrt1setup_${SINGLE_PACKAGE_VERSION}_amd64.deb" "$single_deb.tmp"
    mv "$single_deb.tmp" "$single_deb"
fi
echo "the single package: $(dpkg-deb -f "$single_deb" Package Version | tr '\n' ' ')"
remove_root "$build_root"

step "lintian"
rc=0
lintian --fail-on error,warning --display-info "$new/zrt1setup_${version}_amd64.changes" \
    >"$work/lintian.txt" 2>&1 || rc=$?
sed -i '/^running with root privileges/d' "$work/lintian.txt"
cat "$work/lintian.txt"
echo "lintian: $(grep -c '^E:' "$work/lintian.txt" || true) errors," \
    "$(grep -c '^W:' "$work/lintian.txt" || true) warnings"
[ $rc -eq 0 ] || fail "lintian found errors or warnings (status $rc)"

step "The metainfo, its release and the menu entry"
extracted=$work/extracted
dpkg-deb -x "$new/zrt1setup_${version}_amd64.deb" "$extracted"
metainfo=$(ls "$extracted"/usr/share/metainfo/*.metainfo.xml)
# Two notes are known and kept: the component ID example.norvant.ZRT1Setup, which the menu
# entry, the icon and the window itself (its desktop file name, the Wayland app id) share, has
# upper-case letters, and the maker's domain has no top-level domain the validator knows.
appstreamcli validate --pedantic --no-net "$metainfo" | tee "$work/appstream.txt"
notes=$(grep -E '^[EWIP]: ' "$work/appstream.txt" |
    grep -vE ': cid-(contains-uppercase-letter|maybe-not-rdns) ' || true)
[ -z "$notes" ] || fail "appstreamcli: $notes"
date=$(date -u -d "$(dpkg-parsechangelog -l "$src/debian/changelog" -S Date)" +%F)
grep -q "<release version=\"$upstream\" date=\"$date\"/>" "$metainfo" ||
    fail "the metainfo has no release $upstream of $date: $(grep '<release ' "$metainfo")"
echo "release $upstream of $date, as debian/changelog says"
desktop-file-validate "$extracted"/usr/share/applications/*.desktop

# --- the proof in the root --------------------------------------------------------------------

repo=/srv/zrt1setup-repo
# A flat repository of the given packages in the root, and apt told to use it alone of ours.
serve() {
    local name=$1
    shift
    mkdir -p "$base$repo/$name"
    cp "$@" "$base$repo/$name/"
    (cd "$base$repo/$name" && apt-ftparchive packages . >Packages && apt-ftparchive release . >Release)
    chmod -R a+rX "$base$repo"
    echo "deb [trusted=yes] file:$repo/$name ./" >"$base/etc/apt/sources.list.d/zrt1setup.list"
    quietly apt apt_in "$base" update
}
# What lies under /usr, /etc and /var/lib/dpkg/info.
snapshot() {
    in_root "$base" find /usr /etc /var/lib/dpkg/info | sort >"$1"
}
# Our packages installed, with their versions.
ours() {
    in_root "$base" dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Version}\n' \
        'zrt1*' 'libzrtutils*' 2>/dev/null | awk '$1 == "ii" { print $2 " " $3 }' | sort
}
purge_and_compare() {
    local before=$1 after=$work/after
    shift
    quietly purge apt_in "$base" purge --autoremove "$@"
    [ -z "$(ours)" ] || fail "still installed after the purge: $(ours)"
    snapshot "$after"
    if ! diff -u "$before" "$after" >"$work/left.diff"; then
        cat "$work/left.diff"
        fail "the purge of $* left the root otherwise than it found it"
    fi
    echo "purged: nothing is left under /usr, /etc and /var/lib/dpkg/info"
}
install_alone() {
    quietly install apt_in "$base" install --no-install-recommends "$@"
}

# What each package, installed alone, must do there.
run_programs() {
    case $1 in
    libzrtutils1)
        in_root "$base" ldconfig -p >"$work/ldconfig.txt"
        grep -q 'libzrtutils.so.1 ' "$work/ldconfig.txt" || fail "ldconfig does not know libzrtutils.so.1"
        echo "ldconfig knows libzrtutils.so.1"
        ;;
    libzrtutils-dev)
        in_root "$base" sh -c 'test -f /usr/include/zrtutils/extstrutils.h &&
            test -f /usr/lib/*/cmake/zrtutils/zrtutils-config.cmake &&
            test -e "$(readlink -f /usr/lib/*/libzrtutils.so)"' ||
            fail "headers, CMake package or development link missing"
        echo "headers, CMake package and a development link that leads to the library"
        ;;
    zrt1ctl)
        with_mounts "$base" zrt1ctl --version
        with_mounts "$base" zrt1ctl --help >/dev/null
        local status=0
        with_mounts "$base" zrt1ctl status --port /dev/ttyS200 -a 1 >/dev/null 2>&1 || status=$?
        [ "$status" -eq 3 ] || fail "zrt1ctl status on a missing port gave $status, not 3"
        echo "zrt1ctl: a missing port gives status 3"
        ;;
    zrt1-sim)
        with_mounts "$base" zrt1-sim --version
        with_mounts "$base" zrt1-sim --max-seconds 1 >"$work/sim.out"
        grep -Eq '^/dev/pts/[0-9]+$' "$work/sim.out" || fail "zrt1-sim printed: $(cat "$work/sim.out")"
        echo "zrt1-sim served $(head -n1 "$work/sim.out") for 1 s"
        ;;
    zrt1setup)
        with_mounts "$base" ZRT1Setup --version
        cp "$src/debian/tests/window-offscreen" "$base/tmp/"
        with_mounts "$base" sh /tmp/window-offscreen
        rm -f "$base/tmp/window-offscreen"
        ;;
    esac
}

serve new "$new"/*.deb
snapshot "$work/clean"
for p in "${packages[@]}"; do
    step "$p alone"
    install_alone "$p"
    installed=$(ours)
    echo "$installed" | sed 's/^/installed: /'
    echo "$installed" | grep -q "^$p $version$" || fail "$p is not installed"
    # Ours besides it: only what it depends on.
    expected=$p
    case $p in zrt1ctl | zrt1-sim | zrt1setup | libzrtutils-dev) expected="$p libzrtutils1" ;; esac
    [ "$(echo "$installed" | awk '{ print $1 }' | sort | tr '\n' ' ')" = "$(printf '%s\n' $expected | sort | tr '\n' ' ')" ] ||
        fail "installing $p alone brought: $installed"
    run_programs "$p"
    purge_and_compare "$work/clean" "$p"
done

step "The single package of before, upgraded to the five"
serve single "$single_deb"
install_alone zrt1setup
echo "installed: $(ours)"
in_root "$base" dpkg-query -L zrt1setup | sort >"$work/single.files"
serve new "$new"/*.deb
install_alone "${packages[@]}"
ours | sed 's/^/installed: /'
[ "$(ours | awk -v v="$version" '$2 == v' | wc -l)" -eq ${#packages[@]} ] || fail "not all five at $version"
# Every file of the single package that is still there belongs to one of the five; the others
# are files the five no longer ship, which dpkg removed.
taken=0
while read -r path; do
    [ -d "$base$path" ] && [ ! -L "$base$path" ] && continue
    if [ -e "$base$path" ] || [ -L "$base$path" ]; then
        owner=$(in_root "$base" dpkg-query -S "$path" 2>/dev/null | cut -d: -f1) ||
            fail "left behind, owned by no package: $path"
        taken=$((taken + 1))
        echo "$path: $owner" >>"$work/taken.txt"
    else
        echo "no longer shipped, removed: $path"
    fi
done <"$work/single.files"
in_root "$base" dpkg --audit
echo "$taken files of the single package taken over by the five:"
cut -d' ' -f2 "$work/taken.txt" | sort | uniq -c
for p in zrt1ctl zrt1-sim zrt1setup; do run_programs "$p" >/dev/null; done
cp "$src/debian/tests/zrt1ctl-on-sim" "$base/tmp/"
with_mounts "$base" sh /tmp/zrt1ctl-on-sim >/dev/null
rm -f "$base/tmp/zrt1ctl-on-sim"
echo "the programs run, and zrt1ctl reads zrt1-sim's unit"

step "Upgraded over themselves to $again_version"
serve again "$again"/*.deb
quietly upgrade apt_in "$base" dist-upgrade
ours | sed 's/^/installed: /'
[ "$(ours | awk -v v="$again_version" '$2 == v' | wc -l)" -eq ${#packages[@]} ] ||
    fail "not all five at $again_version"
in_root "$base" dpkg --audit
for p in "${packages[@]}"; do run_programs "$p" >/dev/null; done
echo "the programs run"
purge_and_compare "$work/clean" "${packages[@]}"

step "The autopkgtests of debian/tests in the root"
serve new "$new"/*.deb
mount -t proc proc "$base/proc"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$base/dev/pts"
rc=0
debs=()
for p in "${packages[@]}"; do debs+=("$new/${p}_${version}_amd64.deb"); done
autopkgtest --no-built-binaries "${debs[@]}" "$src" -- chroot "$base" \
    >"$work/autopkgtest.log" 2>&1 || rc=$?
unmount_below "$base/proc"
unmount_below "$base/dev/pts"
sed -n '/@@@@@@* summary/,$p' "$work/autopkgtest.log"
[ $rc -eq 0 ] || { tail -60 "$work/autopkgtest.log"; fail "autopkgtest failed ($rc)"; }

step "The packages"
mkdir -p "$out"
rm -f "$out"/*.deb "$out"/*.changes "$out"/*.buildinfo
cp "$new"/* "$out/"
cp "$work/lintian.txt" "$out/lintian.txt"
for p in "${packages[@]}"; do
    deb=$new/${p}_${version}_amd64.deb
    printf '%-16s %6s KiB  %s\n' "$p" "$(dpkg-deb -f "$deb" Installed-Size)" \
        "$(dpkg-deb -f "$deb" Pre-Depends Depends | tr '\n' ' ')"
done
remove_root "$base"
echo
echo "package-proof: passed in $(($(date +%s) - started)) s; the packages are in $out"
