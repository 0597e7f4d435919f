#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a small music file of the game's kind, of our own making.

The game's music file is "MUSE", four magic bytes (DE AD BA BE for the
older kind of module inside, DE AD BE AF for the newer), then little-endian
32-bit words: the file's size, a CRC-32 of the compressed data, the
compressed and the plain sizes; then the module compressed with zlib. The
module is a RIFF form of song settings, the order list, one pattern of a
few rising notes on one channel, and one instrument with one looped
square-wave sample. Of the older kind ("AMFF") its chunks are unpadded and
the sample follows the instrument; of the newer ("AM  ", --newer) chunks
are padded to an even length and the sample is a RIFF form "AS  " inside
the instrument's RIFF form "AI  ".

Standard library only, so that any test machine can run it.
"""
import argparse
import struct
import sys
import zlib

MAGIC_OLDER = bytes([0xDE, 0xAD, 0xBA, 0xBE])
MAGIC_NEWER = bytes([0xDE, 0xAD, 0xBE, 0xAF])
RATE = 8363  # samples per second of the sample at its middle C
ROWS = 32
# (row, note) with 61 the middle C: C, E, G and the C above, a quarter of
# the pattern apart.
NOTES = ((0, 61), (8, 65), (16, 68), (24, 73))


def square_wave(periods=64, half=32, level=96):
    """Signed 8-bit samples, whole periods, so that it loops without a click."""
    return bytes([level] * half + [256 - level] * half) * periods


def chunk(kind, body, padded=False):
    """A RIFF chunk; the older kind has no padding to an even length."""
    pad = b"\0" * (len(body) & 1) if padded else b""
    return kind + struct.pack("<I", len(body)) + body + pad


def form(kind, body):
    """A RIFF form of the newer kind: its type, then its chunks."""
    return chunk(b"RIFF", kind + body, padded=True)


def main_chunk(title, newer, channels=1, speed=6, tempo=125, global_volume=64):
    body = title[:63].ljust(64, b"\0")
    # Flags: bit 1 always set, bit 0 clear for linear slides; two unused
    # period limits.
    body += struct.pack("<BBBB4xB", 0x02, channels, speed, tempo, global_volume)
    # Each channel's pan, centre: 0..128 in the newer kind, 0..64 in the older.
    body += bytes([64 if newer else 32] * channels)
    return chunk(b"INIT" if newer else b"MAIN", body, newer)


def order_chunk(patterns, newer):
    return chunk(b"ORDR", bytes([len(patterns) - 1]) + bytes(patterns), newer)


def pattern_chunk(number, rows, notes, newer):
    cells = bytearray([rows - 1])
    events = dict(notes)
    for row in range(rows):
        if row in events:
            # Channel 0 with an instrument and note pair: instrument 1, note.
            cells += bytes([0x40 | 0, 1, events[row]])
        cells.append(0)  # end of row
    return chunk(b"PATT", struct.pack("<BI", number, len(cells)) + bytes(cells), newer)


def instrument_chunk(index, name, sample):
    # Index, name, number of samples, then a note-to-sample map (all the
    # first sample), vibrato, envelopes (off) and fade-out: 225 bytes.
    head = bytearray(0xE1)
    head[1] = index
    head[2:30] = name[:27].ljust(28, b"\0")
    head[30] = 1
    # The sample: name, pan, volume (both 0..64), flags (present, looped),
    # length, loop start and end, rate, two reserved words; then its signed
    # 8-bit data.
    smp = name[:27].ljust(28, b"\0")
    smp += struct.pack("<BBHIIII8x", 32, 64, 0x80 | 0x08, len(sample), 0, len(sample), RATE)
    return chunk(b"INST", bytes(head) + chunk(b"SAMP", smp + sample))


def newer_instrument_form(index, name, sample):
    # The header's own size (not counting that word), index, name, the
    # note-to-sample map, vibrato and unknown bytes, three envelopes of 48
    # bytes (none: 0xFF points), the number of samples: 326 bytes.
    head = bytearray(326)
    struct.pack_into("<I", head, 0, len(head) - 4)
    head[5] = index
    head[6:38] = name[:31].ljust(32, b"\0")
    for envelope in (180, 228, 276):
        head[envelope + 2] = 0xFF
    struct.pack_into("<H", head, 324, 1)
    # The sample: header size (not counting that word), name, pan and
    # volume (0..32767), flags (present, looped), length, loop start and
    # end, rate, padded to 0x44 bytes; then its signed 8-bit data.
    smp = bytearray(0x44)
    struct.pack_into("<I", smp, 0, len(smp) - 4)
    smp[4:36] = name[:31].ljust(32, b"\0")
    struct.pack_into("<HHHHIIII", smp, 36, 16384, 32767, 0x80 | 0x08, 0, len(sample), 0,
                     len(sample), RATE)
    sample_form = form(b"AS  ", chunk(b"SAMP", bytes(smp) + sample, padded=True))
    return form(b"AI  ", chunk(b"INST", bytes(head) + sample_form, padded=True))


def module(newer=False, title=b"Lumiver test tune"):
    body = main_chunk(title, newer) + order_chunk([0], newer)
    body += pattern_chunk(0, ROWS, NOTES, newer)
    if newer:
        return form(b"AM  ", body + newer_instrument_form(0, b"Square wave", square_wave()))
    body = b"AMFF" + body + instrument_chunk(0, b"Square wave", square_wave())
    return b"RIFF" + struct.pack("<I", len(body)) + body


def wrapped(plain, magic):
    data = zlib.compress(plain, 9)
    return b"MUSE" + magic + struct.pack("<IIII", 24 + len(data), zlib.crc32(data), len(data),
                                         len(plain)) + data


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--newer", action="store_true", help="the newer kind of module")
    parser.add_argument("file", help="where to write the music file")
    args = parser.parse_args()
    music = wrapped(module(args.newer), MAGIC_NEWER if args.newer else MAGIC_OLDER)
    with open(args.file, "wb") as out:
        out.write(music)
    return 0


if __name__ == "__main__":
    sys.exit(main())
