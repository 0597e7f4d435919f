#!/usr/bin/env python3
"""Writes a small music file of the game's kind, of our own making.

The game's music file is "MUSE", four magic bytes (DE AD BA BE for the
older kind of module inside, DE AD BE AF for the newer), then little-endian
32-bit words: the file's size, a CRC-32 of the compressed data, the
compressed and the plain sizes; then the module compressed with zlib. The
module here is of the older kind, a RIFF form "AMFF" of unpadded chunks:
song settings, the order list, one pattern of a few rising notes on one
channel, and one instrument with one looped square-wave sample.

Standard library only, so that any test machine can run it.
"""
import argparse
import struct
import sys
import zlib

MAGIC_AMFF = bytes([0xDE, 0xAD, 0xBA, 0xBE])
RATE = 8363  # samples per second of the sample at its middle C
ROWS = 32
# (row, note) with 61 the middle C: C, E, G and the C above, a quarter of
# the pattern apart.
NOTES = ((0, 61), (8, 65), (16, 68), (24, 73))


def square_wave(periods=64, half=32, level=96):
    """Signed 8-bit samples, whole periods, so that it loops without a click."""
    return bytes([level] * half + [256 - level] * half) * periods


def chunk(kind, body):
    """A chunk of the older kind: no padding to an even length."""
    return kind + struct.pack("<I", len(body)) + body


def main_chunk(title, channels=1, speed=6, tempo=125, global_volume=64):
    body = title[:63].ljust(64, b"\0")
    # Flags: bit 1 always set, bit 0 clear for linear slides.
    body += struct.pack("<BBBB4xB", 0x02, channels, speed, tempo, global_volume)
    body += bytes([32] * channels)  # each channel's pan: centre
    return chunk(b"MAIN", body)


def order_chunk(patterns):
    return chunk(b"ORDR", bytes([len(patterns) - 1]) + bytes(patterns))


def pattern_chunk(number, rows, notes):
    cells = bytearray([rows - 1])
    events = dict(notes)
    for row in range(rows):
        if row in events:
            # Channel 0 with an instrument and note pair: instrument 1, note.
            cells += bytes([0x40 | 0, 1, events[row]])
        cells.append(0)  # end of row
    return chunk(b"PATT", struct.pack("<BI", number, len(cells)) + bytes(cells))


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


def module(title=b"Lumiver test tune"):
    body = b"AMFF" + main_chunk(title) + order_chunk([0])
    body += pattern_chunk(0, ROWS, NOTES)
    body += instrument_chunk(0, b"Square wave", square_wave())
    return b"RIFF" + struct.pack("<I", len(body)) + body


def wrapped(plain, magic=MAGIC_AMFF):
    data = zlib.compress(plain, 9)
    return b"MUSE" + magic + struct.pack("<IIII", 24 + len(data), zlib.crc32(data), len(data),
                                         len(plain)) + data


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("file", help="where to write the music file")
    args = parser.parse_args()
    with open(args.file, "wb") as out:
        out.write(wrapped(module()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
