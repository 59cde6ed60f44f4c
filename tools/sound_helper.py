#!/usr/bin/env python3
"""Small helpers for make_sounds.sh.

  list              one line "TYPE<TAB>NAME<TAB>KANA" per pronunciation
  canon FILE...     rewrite each WAVE file with the plain 44-byte header
  retag IN OUT HZ   copy IN's samples to OUT, declaring another sample rate
"""
import pathlib
import struct
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from make_kana_table import entries  # noqa: E402


def pronunciations():
    """(type, name, kana) per distinct romaji of each table, in chart order."""
    seen = set()
    for k, (hira, kata, roma) in enumerate(entries(), start=1):
        if roma == ".":
            continue
        kind = "WAV-TAB1" if k <= 128 else "WAV-TAB2"
        name = roma.upper()
        if (kind, name) in seen:
            continue
        seen.add((kind, name))
        yield kind, name, hira if hira != "." else kata


def read_wave(path):
    """(fmt chunk bytes, data bytes) of a RIFF WAVE file."""
    raw = pathlib.Path(path).read_bytes()
    if raw[:4] != b"RIFF" or raw[8:12] != b"WAVE":
        raise SystemExit(f"{path}: not a RIFF WAVE file")
    fmt = data = None
    pos = 12
    while pos + 8 <= len(raw):
        cid, size = raw[pos:pos + 4], struct.unpack_from("<I", raw, pos + 4)[0]
        body = raw[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt = body
        elif cid == b"data":
            data = body
        pos += 8 + size + (size & 1)
    if fmt is None or data is None:
        raise SystemExit(f"{path}: fmt or data chunk missing")
    tag, channels, rate, _, _, bits = struct.unpack_from("<HHIIHH", fmt)
    # sox writes WAVE_FORMAT_EXTENSIBLE for some layouts; the player wants plain PCM.
    if tag not in (1, 0xFFFE) or bits != 16:
        raise SystemExit(f"{path}: not 16-bit PCM")
    return channels, rate, data


def write_wave(path, channels, rate, data):
    align = channels * 2
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE",
                         b"fmt ", 16, 1, channels, rate, rate * align, align, 16,
                         b"data", len(data))
    pathlib.Path(path).write_bytes(header + data)


def main(argv):
    cmd = argv[1] if len(argv) > 1 else ""
    if cmd == "list":
        for kind, name, kana in pronunciations():
            print(f"{kind}\t{name}\t{kana}")
    elif cmd == "canon":
        for path in argv[2:]:
            write_wave(path, *read_wave(path))
    elif cmd == "retag" and len(argv) == 5:
        channels, _, data = read_wave(argv[2])
        write_wave(argv[3], channels, int(argv[4]), data)
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
