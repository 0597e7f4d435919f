#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The game's music as the desktop plays it, with the real player:
#   j2b_player_test.sh SOURCE_DIR BUILD_DIR CMAKE
# Music files of the game's two kinds made by tools/make_j2b.py are typed by
# the MIME package of an installation (by name and by content), the desktop's
# default program for that type is audacious (through the type's parent,
# audio/x-mod, as Debian registers audacious), and both libopenmpt's player
# and audacious itself decode it to sound that is not silence.
# Exits 77 (skipped) when audacious or openmpt123 is not installed.
set -eu
source=$1 build=$2 cmake=$3

for program in audacious openmpt123; do
    if ! command -v $program >/dev/null; then
        echo "SKIP: $program is not installed (apt-get install audacious audacious-plugins openmpt123)"
        exit 77
    fi
done
for program in gio update-mime-database python3; do
    command -v $program >/dev/null || { echo "FAIL: $program is missing" >&2; exit 1; }
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/lumiver-j2b.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Nothing of this machine's user: only the installation and the system.
mkdir "$tmp/home" "$tmp/config" "$tmp/data" "$tmp/files" "$tmp/out"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data"
export XDG_DATA_DIRS="$tmp/prefix/share:/usr/share"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY XDG_CURRENT_DESKTOP

"$cmake" --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" 2>&1 ||
    { cat "$tmp/install.log" >&2; fail "cmake --install failed"; }
update-mime-database "$tmp/prefix/share/mime" 2>/dev/null || fail "update-mime-database"

files=$tmp/files
python3 "$source/tools/make_j2b.py" "$files/older.j2b" || fail "make_j2b.py"
python3 "$source/tools/make_j2b.py" --newer "$files/newer.j2b" || fail "make_j2b.py --newer"
cp "$files/older.j2b" "$files/older-without-extension"
cp "$files/newer.j2b" "$files/newer-without-extension"
kinds="older newer"

# Each row: file, what it is typed by.
for row in "older.j2b name" "newer.j2b name" "older-without-extension content" \
    "newer-without-extension content"; do
    set -- $row
    got=$(gio info -a standard::content-type "$files/$1" | sed -n 's/^ *standard::content-type: //p')
    [ "$got" = audio/x-j2b ] || fail "$1 is typed '$got' by its $2, not audio/x-j2b"
done

# The default program that GLib's opener (the one xdg-open uses on GNOME)
# picks for the type, from the system's registered entries.
default=$(gio mime audio/x-j2b | sed -n 's/^Default application for .*: //p')
[ "$default" = audacious.desktop ] ||
    { gio mime audio/x-j2b >&2; fail "the default program for audio/x-j2b is '$default', not audacious.desktop"; }

# Loudness of a 16-bit PCM WAV file: its length in seconds and RMS level.
loudness() {
    python3 - "$1" <<'PY'
import array, math, sys, wave
with wave.open(sys.argv[1]) as w:
    if w.getsampwidth() != 2:
        sys.exit("not 16-bit PCM")
    frames = w.getnframes()
    samples = array.array("h", w.readframes(frames))
    rms = math.sqrt(sum(s * s for s in samples) / max(len(samples), 1)) / 32768
    print("%.2f %.4f" % (frames / w.getframerate(), rms))
PY
}

# Each decoder's sound: a few seconds, and louder than -40 dBFS.
heard() { # decoder, WAV file
    [ -s "$2" ] || fail "$1 wrote no sound"
    level=$(loudness "$2") || fail "$1 wrote no 16-bit WAV"
    set -- "$1" $level
    echo "$1: $2 s, RMS $3"
    python3 -c "import sys; sys.exit(not (float(sys.argv[1]) >= 1 and float(sys.argv[2]) > 0.01))" "$2" "$3" ||
        fail "$1 decoded silence or next to nothing ($2 s, RMS $3)"
}

# libopenmpt, the library under audacious's module player, takes each for
# the game's music (its render exits 0 even on a file it cannot load).
for kind in $kinds; do
    openmpt123 --info "$files/$kind.j2b" >"$tmp/info.log" 2>&1 || true
    grep -q '^Type\.*: j2b ' "$tmp/info.log" ||
        { cat "$tmp/info.log" >&2; fail "openmpt123 does not take $kind.j2b for the game's music"; }
    (cd "$files" && openmpt123 --quiet --render --no-float --output-type wav $kind.j2b) \
        >"$tmp/openmpt.log" 2>&1 || { cat "$tmp/openmpt.log" >&2; fail "openmpt123 failed on $kind.j2b"; }
    heard "openmpt123 $kind.j2b" "$files/$kind.j2b.wav"
done

# Audacious itself, without a display, writing what it plays to a file.
# Its first start writes the plugin registry; the output chosen there is
# the file writer, with 16-bit samples and the file's own name.
guard="timeout 120"
$guard audacious --headless --quit-after-play "$files/not-there.j2b" >"$tmp/first.log" 2>&1 ||
    { cat "$tmp/first.log" >&2; fail "audacious did not start"; }
registry=$tmp/config/audacious/plugin-registry
[ -f "$registry" ] || fail "audacious wrote no plugin registry"
awk '/^[a-z]+ \//{ output = ($1 == "output"); writer = ($2 ~ /\/filewriter\.so$/) }
     output && /^enabled /{ $0 = "enabled " (writer ? 1 : 0) } { print }' \
    "$registry" >"$tmp/registry" && mv "$tmp/registry" "$registry"
grep -q 'filewriter.so' "$registry" || fail "audacious has no file writer (audacious-plugins)"
cat >>"$tmp/config/audacious/config" <<CONFIG
[audacious]
output_bit_depth=16

[filewriter]
fileext=0
file_path=file://$tmp/out
filenamefromtags=FALSE
save_original=FALSE
use_suffix=FALSE
CONFIG
# Each row: file, how audacious finds its player.
for row in "older.j2b extension" "newer.j2b extension" "older-without-extension content" \
    "newer-without-extension content"; do
    set -- $row
    $guard audacious --headless --quit-after-play --verbose "$files/$1" >"$tmp/play.log" 2>&1 ||
        { cat "$tmp/play.log" >&2; fail "audacious failed to play $1"; }
    grep -q "Matched OpenMPT.* by $2" "$tmp/play.log" ||
        { grep -i -E 'probe|match' "$tmp/play.log" >&2; fail "audacious did not take $1 for a module by its $2"; }
    heard "audacious $1" "$tmp/out/${1%.j2b}.wav"
done
echo "ok: the music files are typed audio/x-j2b, opened with audacious.desktop and played"
