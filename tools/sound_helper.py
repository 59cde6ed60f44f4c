#!/usr/bin/env python3
"""Small helpers for make_sounds.sh.

  list              one line "TYPE<TAB>NAME<TAB>KANA" per pronunciation
  readings          the reading table: per pronunciation the phonemes its romaji
                    asks for, espeak-ng's reading of the kana and what is spoken
  shape IN OUT      cut the silence around a spoken recording, let its end die
                    away, peak at -3 dBFS (mono 16-bit in and out)
  measure FILE...   length, peak, level of the last 10 ms and decay time
  canon FILE...     rewrite each WAVE file with the plain 44-byte header
  retag IN OUT HZ   copy IN's samples to OUT, declaring another sample rate
"""
import array
import math
import pathlib
import re
import struct
import subprocess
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


# ---- readings ----------------------------------------------------------------
# espeak-ng's phonemes (its -x notation) for the onset of a Hepburn syllable.
ONSETS = {
    "": "", "k": "k", "s": "s", "sh": "s\\", "t": "t", "ch": "t_s\\", "ts": "t_s",
    "n": "n", "h": "h", "f": "p\\", "m": "m", "y": "j", "r": "r`", "w": "w",
    "g": "g", "z": "z", "j": "d_z\\", "d": "d", "b": "b", "p": "p", "v": "v",
}

# A letter in parentheses is not spoken: (t)chi is chi, (w)o is o, (d)zu is zu,
# (w)i and (w)e are the modern i and e. へ stays he: e is only the particle.
SPOKEN_AS = {"(h)e": "he"}


def romaji_phonemes(kind, romaji):
    """The phonemes the chart's romaji asks for, in espeak-ng's notation."""
    r = SPOKEN_AS.get(romaji, re.sub(r"\(([a-z]+)\)(?=[a-z])", "", romaji).strip("()"))
    if r == "n":
        return "N\\"
    onset, vowel = r[:-1], r[-1]
    if vowel not in "aiueo":
        raise SystemExit(f"{romaji}: no vowel at the end")
    if onset == "h" and vowel == "i" or onset == "hy":
        ph = "C"
    elif onset == "wy":
        # ヰャ keeps the w of the old wi, ウャ the u: the two wya must differ.
        ph = "wj" if kind == "WAV-TAB1" else "uj"
    elif onset in ("th", "dh"):
        ph = onset[0] + "e"  # テァ, デゥ: the e glides into the vowel, apart from テャ
    elif onset in ONSETS:
        ph = ONSETS[onset]
    elif onset[-1] == "y" and onset[:-1] in ONSETS:
        ph = ONSETS[onset[:-1]] + "_j"
    elif onset[-1] == "w" and onset[:-1] in ONSETS:
        ph = ONSETS[onset[:-1]] + "w"
    else:
        raise SystemExit(f"{romaji}: unknown onset {onset}")
    return ph + "'" + vowel


def espeak(text, *opts):
    out = subprocess.run(["espeak-ng", "-v", "ja", "-q", *opts, text], check=True,
                         capture_output=True, text=True).stdout
    return out.strip()


def readings():
    """(type, name, kana, wanted, espeak's reading of the kana, input, IPA)."""
    for kind, name, kana in pronunciations():
        wanted = romaji_phonemes(kind, name.lower())
        heard = espeak(kana, "-x")
        text = kana if heard == wanted else f"[[{wanted}]]"
        if espeak(text, "-x") != wanted:
            raise SystemExit(f"{kind}/{name}: espeak-ng does not take [[{wanted}]] as given")
        yield kind, name, kana, wanted, heard, text, espeak(text, "--ipa")


# ---- shaping -----------------------------------------------------------------
SILENCE_DB = -50   # below this, relative to the peak, a sample counts as silence
PRE_ROLL = 0.005   # silence before the first sound
RELEASE = 0.050    # espeak-ng stops its last vowel at full voice: let it die away
RELEASE_DB = -50
TAIL = 0.020       # silence kept after the release


def shape(src, dst):
    channels, rate, data = read_wave(src)
    if channels != 1:
        raise SystemExit(f"{src}: not mono")
    s = array.array("h")
    s.frombytes(data)
    peak = max(map(abs, s), default=0)
    if peak == 0:
        raise SystemExit(f"{src}: silent")
    # espeak-ng starts vowels, nasals and glides at its first sample: put the
    # silence in front, and ramp in over it and the first millisecond of sound.
    pre = round(PRE_ROLL * rate)
    s = [0] * pre + list(s)
    loud = [i for i, v in enumerate(s) if abs(v) > peak * 10 ** (SILENCE_DB / 20)]
    first, end = loud[0], loud[-1] + 1
    start = first - pre
    x = [float(v) for v in s[start:end]] + [0.0] * round(TAIL * rate)
    voice_end = end - start
    ramp = pre + rate // 1000
    for i in range(ramp):
        x[i] *= i / ramp
    n = round(RELEASE * rate)
    for i in range(max(0, voice_end - n), len(x)):
        t = min(1.0, (i - (voice_end - n)) / n)
        x[i] *= 10 ** (RELEASE_DB * t * t / 20) if i < voice_end else 0.0
    gain = 32768 * 10 ** (-3 / 20) / max(map(abs, x))
    out = array.array("h", (round(v * gain) for v in x))
    write_wave(dst, 1, rate, out.tobytes())


def measure(path):
    """Length, peak dBFS, peak of the last 10 ms and the time from the last
    sample above 20 % of the peak to the last above 3 %, per channel mix."""
    channels, rate, data = read_wave(path)
    s = array.array("h")
    s.frombytes(data)
    m = [max(abs(v) for v in s[i:i + channels]) for i in range(0, len(s), channels)]
    peak = max(m)
    last = lambda frac: max(i for i, v in enumerate(m) if v > frac * peak)
    tail = max(m[-(rate // 100):])
    return (len(m) / rate, 20 * math.log10(peak / 32768), 100 * tail / peak,
            1000 * (last(0.03) - last(0.2)) / rate)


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
    elif cmd == "readings":
        print("# type\tname\tkana\tromaji asks\tespeak-ng reads the kana\tspoken\tIPA spoken")
        for row in readings():
            print("\t".join(row))
    elif cmd == "shape" and len(argv) == 4:
        shape(argv[2], argv[3])
    elif cmd == "measure":
        for path in argv[2:]:
            secs, peak, tail, decay = measure(path)
            print(f"{path}\t{secs:.3f} s\tpeak {peak:.1f} dBFS\tlast 10 ms {tail:.1f} %\tdecay {decay:.1f} ms")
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
