#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# What an installation of Lumiver holds, checked in a temporary folder.
#   check_install.sh files   BUILD_DIR CMAKE VERSION
#     cmake --install into a temporary prefix: exactly the expected files, the
#     desktop entry and the AppStream metainfo accepted by their validators,
#     and the entry pointing at the installed program and icons.
#   check_install.sh music   BUILD_DIR CMAKE VERSION
#     the installed MIME type of the game's music files: .j2b files are typed
#     by name and by content, and a file opened goes to the desktop's player
#     of tracker modules.
#   check_install.sh package BUILD_DIR CPACK VERSION
#     the .deb that CPack makes: its fields, files and dependencies, and what
#     lintian says of it.
#   check_install.sh system  BUILD_DIR CPACK VERSION
#     the .deb installed with apt on this system, started as its desktop
#     entry starts it, and removed again without a trace (root only, and
#     only with LUMIVER_SYSTEM_TESTS=1).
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
share/doc/lumiver/changelog.gz
share/doc/lumiver/copyright
share/icons/hicolor/128x128/apps/$id.png
share/icons/hicolor/16x16/apps/$id.png
share/icons/hicolor/256x256/apps/$id.png
share/icons/hicolor/32x32/apps/$id.png
share/icons/hicolor/48x48/apps/$id.png
share/icons/hicolor/64x64/apps/$id.png
share/icons/hicolor/scalable/apps/$id.svg
share/man/man1/lumiver.1.gz
share/metainfo/$id.metainfo.xml
share/mime/packages/$id.xml"
# The music types Lumiver lists; the desktop's players claim them.
music_types="audio/x-mod audio/x-s3m audio/x-xm audio/x-it audio/x-j2b"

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

install_into() { # prefix
    "$tool" --install "$build" --prefix "$1" >"$tmp/install.log" 2>&1 ||
        { cat "$tmp/install.log" >&2; fail "cmake --install failed"; }
}

check_files() {
    prefix=$tmp/prefix
    install_into "$prefix"
    same_list "installed files" "$expected" "$(listing "$prefix")"

    [ -x "$prefix/bin/lumiver" ] || fail "bin/lumiver is not executable"
    for size in 16 32 48 64 128 256; do
        got=$(png_size "$prefix/share/icons/hicolor/${size}x$size/apps/$id.png")
        [ "$got" = "${size}x$size" ] || fail "the ${size}x$size icon is $got"
    done

    desktop=$prefix/share/applications/$id.desktop
    command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (desktop-file-utils)"
    out=$(desktop-file-validate "$desktop" 2>&1) || { echo "$out" >&2; fail "desktop-file-validate"; }
    [ -z "$out" ] || { echo "$out" >&2; fail "desktop-file-validate has remarks"; }
    [ "$(grep '^Exec=' "$desktop")" = "Exec=lumiver --resume" ] ||
        fail "the entry does not start the program with --resume"
    [ "$(grep '^Icon=' "$desktop")" = "Icon=$id" ] || fail "Icon is not $id"
    # One main menu category.
    [ "$(grep '^Categories=' "$desktop")" = "Categories=Utility;FileTools;" ] || fail "Categories"
    # Lumiver opens no file: claiming the music types would make the desktop
    # offer it, or even pick it, to play them.
    ! grep -q '^MimeType=' "$desktop" || fail "the entry claims types it cannot open"

    zcat "$prefix/share/man/man1/lumiver.1.gz" | grep -q 'B \\-\\-resume' ||
        fail "the manual page does not tell of --resume"
    zcat "$prefix/share/doc/lumiver/changelog.gz" | head -n 1 | grep -q "^lumiver ($version) " ||
        fail "the changelog does not begin with $version"
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
        "$prefix/share/doc/lumiver/copyright" || fail "the copyright file is not machine-readable"

    metainfo=$prefix/share/metainfo/$id.metainfo.xml
    command -v appstreamcli >/dev/null || fail "appstreamcli is missing (appstream)"
    # AppStream 1.0's <developer> is newer than Debian 12's validator, which
    # only notes it; every other remark fails.
    appstreamcli validate --no-net --strict --no-color "$metainfo" >"$tmp/validate.log" 2>&1 || true
    if grep -E '^[A-Z]: ' "$tmp/validate.log" | grep -vE '^I: [^ ]+ unknown-tag developer$' >&2; then
        fail "appstreamcli validate"
    fi
    grep -q 'developer id="[a-z.]*"' "$metainfo" || fail "the metainfo names no developer id"
    appstreamcli validate-tree --no-net "$prefix" >&2 || fail "appstreamcli validate-tree"
    grep -q "<release version=\"$version\"" "$metainfo" || fail "no release $version in the metainfo"
    grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" ||
        fail "the metainfo names no licence"
    grep -q '@' "$metainfo" && ! grep -q '@LUMIVER' "$metainfo" || fail "the metainfo has no contact"
}

# The content type that GLib's MIME database (the desktop's) gives a file.
content_type() {
    gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'
}

check_music() {
    prefix=$tmp/prefix
    install_into "$prefix"
    command -v update-mime-database >/dev/null || fail "update-mime-database is missing (shared-mime-info)"
    command -v gio >/dev/null || fail "gio is missing (libglib2.0-bin)"
    command -v xdg-open >/dev/null || fail "xdg-open is missing (xdg-utils)"
    update-mime-database "$prefix/share/mime" 2>/dev/null || fail "update-mime-database"
    grep -qx "audio/x-j2b audio/x-mod" "$prefix/share/mime/subclasses" ||
        fail "audio/x-j2b is not a kind of audio/x-mod"

    # Nothing of this machine's user, only the installation and the system.
    mkdir "$tmp/home" "$tmp/data" "$tmp/config" "$tmp/files"
    export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config"
    export XDG_DATA_DIRS="$prefix/share:/usr/share"
    unset DBUS_SESSION_BUS_ADDRESS
    files=$tmp/files
    printf 'not even music' >"$files/named.j2b"
    printf 'MUSE\336\255\276\257 and the rest of a module' >"$files/first-magic.dat"
    printf 'MUSE\336\255\272\276 and the rest of a module' >"$files/second-magic"
    printf 'MUSE\336\255\000\000 wrong second word' >"$files/near-miss.dat"
    for row in "named.j2b audio/x-j2b" "first-magic.dat audio/x-j2b" \
        "second-magic audio/x-j2b" "near-miss.dat application/octet-stream"; do
        set -- $row
        got=$(content_type "$files/$1")
        [ "$got" = "$2" ] || fail "$1 is typed $got, not $2"
    done

    # A player that claims tracker modules as audacious's entry does, the
    # user's default for them; it writes down what it was asked to play.
    mkdir -p "$tmp/data/applications"
    cat >"$tmp/player" <<PLAYER
#!/bin/sh
printf '%s\\n' "\$@" >"$tmp/played"
PLAYER
    chmod +x "$tmp/player"
    cat >"$tmp/data/applications/stand-in-player.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Stand-in player
Exec=$tmp/player %U
MimeType=audio/x-mod;audio/x-s3m;audio/x-xm;audio/x-it;
ENTRY
    printf '[Default Applications]\naudio/x-mod=stand-in-player.desktop\n' \
        >"$tmp/config/mimeapps.list"
    # xdg-open hands the file to the desktop's opener (GLib's on GNOME),
    # which knows the types' parents.
    XDG_CURRENT_DESKTOP=GNOME xdg-open "$files/named.j2b" >"$tmp/open.log" 2>&1 ||
        { cat "$tmp/open.log" >&2; fail "xdg-open failed"; }
    tries=0
    while [ ! -s "$tmp/played" ] && [ $tries -lt 100 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    [ -s "$tmp/played" ] || fail "the player of tracker modules was not started"
    played=$(cat "$tmp/played")
    case "$played" in
    "$files/named.j2b" | "file://$files/named.j2b") ;;
    *) fail "the player was asked to play '$played'" ;;
    esac
}

make_package() {
    (cd "$tmp" && "$tool" --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1) ||
        { cat "$tmp/cpack.log" >&2; fail "cpack failed"; }
    set -- "$tmp"/out/lumiver_"$version"_*.deb
    [ -f "$1" ] || fail "no lumiver_${version}_*.deb made"
    deb=$1
}

# The packages a field names, one a line, alternatives included.
field_packages() {
    dpkg-deb -f "$deb" "$1" | tr ',|' '\n\n' | sed 's/^ *//; s/ .*//'
}

check_package() {
    make_package
    [ "$(dpkg-deb -f "$deb" Package)" = lumiver ] || fail "package name"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
    [ "$(dpkg-deb -f "$deb" Section)" = utils ] || fail "package section"

    mkdir "$tmp/unpacked"
    dpkg-deb -x "$deb" "$tmp/unpacked"
    same_list "packaged files" "$(echo "$expected" | sed 's|^|usr/|')" "$(listing "$tmp/unpacked")"

    echo "Depends: $(dpkg-deb -f "$deb" Depends)"
    echo "Recommends: $(dpkg-deb -f "$deb" Recommends)"
    for p in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins fonts-comic-neue \
        fonts-urw-base35 fonts-liberation2 fonts-humor-sans fonts-dejavu-core libc6 libstdc++6 \
        libfontconfig1; do
        field_packages Depends | grep -qx "$p" || fail "the package does not depend on $p"
    done
    for p in xdg-utils wine audacious qt6-translations-l10n; do
        field_packages Recommends | grep -qx "$p" || fail "the package does not recommend $p"
    done

    command -v lintian >/dev/null || fail "lintian is missing (lintian)"
    lintian --allow-root "$deb" >"$tmp/lintian.log" 2>&1 || true
    if [ -s "$tmp/lintian.log" ]; then
        cat "$tmp/lintian.log" >&2
        fail "lintian has remarks"
    fi
}

# Every file under the folders a package may touch, sorted.
system_files() {
    find /usr /etc /opt /var/lib/dpkg/info \( -type f -o -type l \) 2>/dev/null | LC_ALL=C sort
}

check_system() {
    # It changes the system for a while: only where that is asked for by
    # name (.ci/run does), never merely because some CI is running.
    if [ "${LUMIVER_SYSTEM_TESTS:-}" != 1 ]; then
        echo "SKIP: installs on this system only with LUMIVER_SYSTEM_TESTS=1"
        exit 77
    fi
    if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
        echo "SKIP: installing a package needs root and apt"
        exit 77
    fi
    if dpkg-query -W -f='${Status}' lumiver 2>/dev/null | grep -q "ok installed"; then
        echo "SKIP: lumiver is installed on this system already"
        exit 77
    fi
    make_package
    dpkg-query -W -f='${Package}\n' | LC_ALL=C sort >"$tmp/packages.before"
    system_files >"$tmp/files.before"

    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" \
        >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log" >&2; fail "apt-get install"; }
    dpkg-query -W -f='${Package}\n' | LC_ALL=C sort >"$tmp/packages.after"
    added=$(comm -13 "$tmp/packages.before" "$tmp/packages.after" | grep -vx lumiver || true)

    # Started as the desktop entry starts it, in a home of its own; still
    # running when it is stopped.
    entry=/usr/share/applications/$id.desktop
    command=$(sed -n 's/^Exec=//p' "$entry")
    mkdir "$tmp/home"
    status=0
    HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_RUNTIME_DIR="$tmp/home" \
        QT_QPA_PLATFORM=offscreen timeout 5 sh -c "exec $command" >"$tmp/run.log" 2>&1 || status=$?
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q lumiver >>"$tmp/apt.log" 2>&1 ||
        { cat "$tmp/apt.log" >&2; fail "apt-get purge"; }
    [ "$status" -eq 124 ] || { cat "$tmp/run.log" >&2; fail "'$command' ended with status $status"; }
    [ -z "$added" ] || fail "installing also brought packages the machine lacked: $added"

    system_files >"$tmp/files.after"
    if ! cmp -s "$tmp/files.before" "$tmp/files.after"; then
        diff -u "$tmp/files.before" "$tmp/files.after" >&2 || true
        fail "removing the package left the system changed"
    fi
}

case "$mode" in
files) check_files ;;
music) check_music ;;
package) check_package ;;
system) check_system ;;
*) fail "unknown mode $mode" ;;
esac
echo "ok: $mode"
