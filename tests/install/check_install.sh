#!/bin/sh
# What an installation of Lumiver holds, checked in a temporary folder.
#   check_install.sh files   BUILD_DIR CMAKE VERSION
#     cmake --install into a temporary prefix: exactly the expected files, the
#     desktop entry and the AppStream metainfo accepted by their validators,
#     and the entry pointing at the installed program and icons.
#   check_install.sh package BUILD_DIR CPACK VERSION
#     the .deb that CPack makes: its files and its dependencies.
set -eu
mode=$1 build=$2 tool=$3 version=$4
id=io.github.lumiver.Lumiver

tmp=$(mktemp -d "${TMPDIR:-/tmp}/lumiver-install.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

expected="bin/lumiver
share/applications/$id.desktop
share/icons/hicolor/16x16/apps/$id.png
share/icons/hicolor/32x32/apps/$id.png
share/icons/hicolor/scalable/apps/$id.svg
share/metainfo/$id.metainfo.xml"

# Files and links under $1, relative to it, sorted.
listing() {
    (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
}

same_list() { # what, expected, actual
    [ "$2" = "$3" ] && return 0
    printf '%s\n' "$2" >"$tmp/expected"
    printf '%s\n' "$3" >"$tmp/actual"
    diff -u "$tmp/expected" "$tmp/actual" >&2 || true
    fail "$1 differ from the expected list"
}

# Width and height of a PNG file, from its header.
png_size() {
    od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }'
}

check_files() {
    prefix=$tmp/prefix
    "$tool" --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 ||
        { cat "$tmp/install.log" >&2; fail "cmake --install failed"; }
    same_list "installed files" "$expected" "$(listing "$prefix")"

    [ -x "$prefix/bin/lumiver" ] || fail "bin/lumiver is not executable"
    for size in 16 32; do
        got=$(png_size "$prefix/share/icons/hicolor/${size}x$size/apps/$id.png")
        [ "$got" = "${size}x$size" ] || fail "the ${size}x$size icon is $got"
    done

    desktop=$prefix/share/applications/$id.desktop
    command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (desktop-file-utils)"
    out=$(desktop-file-validate "$desktop" 2>&1) || { echo "$out" >&2; fail "desktop-file-validate"; }
    # Hints are advice (two main categories are wanted here); warnings are not.
    if echo "$out" | grep -E ': (error|warning):' >&2; then
        fail "desktop-file-validate warns"
    fi
    [ "$(grep '^Exec=' "$desktop")" = "Exec=lumiver" ] || fail "Exec line is not the bare program"
    [ "$(grep '^Icon=' "$desktop")" = "Icon=$id" ] || fail "Icon is not $id"
    [ "$(grep '^Categories=' "$desktop")" = "Categories=Game;Utility;" ] || fail "Categories"

    metainfo=$prefix/share/metainfo/$id.metainfo.xml
    command -v appstreamcli >/dev/null || fail "appstreamcli is missing (appstream)"
    appstreamcli validate --no-net --strict "$metainfo" >&2 || fail "appstreamcli validate"
    appstreamcli validate-tree --no-net "$prefix" >&2 || fail "appstreamcli validate-tree"
    grep -q "<release version=\"$version\"" "$metainfo" || fail "no release $version in the metainfo"
}

check_package() {
    (cd "$tmp" && "$tool" --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1) ||
        { cat "$tmp/cpack.log" >&2; fail "cpack failed"; }
    set -- "$tmp"/out/lumiver_"$version"_*.deb
    [ -f "$1" ] || fail "no lumiver_${version}_*.deb made"
    deb=$1
    [ "$(dpkg-deb -f "$deb" Package)" = lumiver ] || fail "package name"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"

    mkdir "$tmp/unpacked"
    dpkg-deb -x "$deb" "$tmp/unpacked"
    same_list "packaged files" "$(echo "$expected" | sed 's|^|usr/|')" "$(listing "$tmp/unpacked")"

    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    for p in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins fonts-comic-neue \
        fonts-urw-base35 fonts-liberation2 fonts-humor-sans libc6 libstdc++6; do
        echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$p" ||
            fail "the package does not depend on $p"
    done
}

case "$mode" in
files) check_files ;;
package) check_package ;;
*) fail "unknown mode $mode" ;;
esac
echo "ok: $mode"
