#!/usr/bin/env python3
"""Small helpers for make_sounds.sh.

  list              one line "TYPE<TAB>NAME<TAB>KANA" per pronunciation
  readings          the reading table: per pronunciation the phonemes its romaji
                    asks for, Open JTalk's reading of the kana, what is spoken,
                    its reading and why it is not the kana
  say TEXT OUT [SPEED]  Open JTalk speaks TEXT into OUT (48 kHz mono)
  shape IN OUT      cut the silence around a spoken recording, let its end die
                    away, bring it to the common level (mono 16-bit in and out)
The voice is the .htsvoice file named by the environment variable SW_VOICE.
  measure FILE...   length, peak, level of the last 10 ms and decay time
  canon FILE...     rewrite each WAVE file with the plain 44-byte header
  retag IN OUT HZ   copy IN's samples to OUT, declaring another sample rate
"""
import array
import math
import os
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
# The phonemes are Open JTalk's (its label output): a i u e o N, plain onsets
# k s sh t ch ts n h f m y r w g z j d b p v and the palatal ky gy ny hy my ry
# py by ty dy. A combination it has no phoneme for (kw, sw, sy, fy, vy, the y
# of yi ...) is written as its parts; no spelling yields those.
PLAIN = {"", "k", "s", "sh", "t", "ch", "ts", "n", "h", "f", "m", "y", "r", "w",
         "g", "z", "j", "d", "b", "p", "v"}
PALATAL = {"ky", "gy", "ny", "hy", "my", "ry", "py", "by", "ty", "dy"}

# A letter in parentheses is not spoken: (t)chi is chi, (w)o is o, (d)zu is zu,
# (w)i and (w)e are the modern i and e. へ stays he: e is only the particle.
SPOKEN_AS = {"(h)e": "he"}

# What is spoken where it is not the chart's kana, and why. "nearest" marks the
# syllables whose phonemes Open JTalk cannot say: the spelling given comes
# closest. "one recording" marks a homophone spoken with its partner's text, as
# the dictionary gives words of other classes (を, a particle) other contexts
# and so another waveform of the same phonemes.
RESPELL = {
    "WAV-TAB1/N": ("んんん", "nearest: ん alone is a hum of 40 ms; three give one ん long enough to hear"),
    "WAV-TAB1/HA": ("ハ", "は alone is read as the particle wa"),
    "WAV-TAB1/(H)E": ("ヘ", "へ alone is read as the particle e"),
    "WAV-TAB1/(W)I": ("い", "one recording with i"),
    "WAV-TAB1/(W)E": ("え", "one recording with e"),
    "WAV-TAB1/(W)O": ("お", "one recording with o (を is read o, but as a particle)"),
    "WAV-TAB1/WYA": ("ウィャ", "nearest: no w before y, ヰ's wi then ya (ヰャ is read i ya)"),
    "WAV-TAB1/WYU": ("ウィュ", "nearest: no w before y, ヰ's wi then yu (ヰュ is read i yu)"),
    "WAV-TAB1/WYO": ("ウィョ", "nearest: no w before y, ヰ's wi then yo (ヰョ is read i yo)"),
    "WAV-TAB1/(D)JI": ("じ", "one recording with (z)ji"),
    "WAV-TAB1/(D)ZU": ("ず", "one recording with zu"),
    "WAV-TAB1/(D)JA": ("じゃ", "one recording with (z)ja"),
    "WAV-TAB1/(D)JU": ("じゅ", "one recording with (z)ju (ぢゅ is read ji yu)"),
    "WAV-TAB1/(D)JO": ("じょ", "one recording with (z)jo (ぢょ is read ji yo)"),
    "WAV-TAB1/MYA": ("みや", "nearest: the voice says みゃ with the very models, and samples, of ま;"
                     " mi gliding into ya"),
    "WAV-TAB1/BYO": ("びよ", "nearest: the voice says びょ with the very models, and samples, of ぼ;"
                     " bi gliding into yo"),
    "WAV-TAB2/YI": ("い", "nearest: no y before i; one recording with i"),
    "WAV-TAB2/(WA)": ("わ", "one recording with wa (ウァ is read u a)"),
    "WAV-TAB2/(WU)": ("う", "nearest: no w before u; one recording with u"),
    "WAV-TAB2/VYA": ("ヴィャ", "nearest: no vy (ヴャ is read bya), vi gliding into ya"),
    "WAV-TAB2/VYU": ("ヴィュ", "nearest: no vy (ヴュ is read byu), vi gliding into yu"),
    "WAV-TAB2/VYO": ("ヴィョ", "nearest: no vy (ヴョ is read byo), vi gliding into yo"),
    "WAV-TAB2/TYE": ("ティェ", "nearest: no ty before e (テェ is read te e), ti gliding into e"),
    "WAV-TAB2/DYE": ("ディェ", "nearest: no dy before e (デェ is read de e), di gliding into e"),
    "WAV-TAB2/HU": ("ふ", "nearest: no h before u (ホゥ is read ho u); one recording with (h)fu"),
    "WAV-TAB2/RYI": ("り", "nearest: no ry before i (リィ is read ri i), ri is palatal already;"
                     " one recording with ri"),
}
for c, ipa in (("s", "s"), ("z", "z"), ("f", "f")):
    for v, small in (("a", "ャ"), ("u", "ュ"), ("o", "ョ")):
        kana = {"s": "ス", "z": "ズ", "f": "フ"}[c]
        RESPELL[f"WAV-TAB2/{c.upper()}Y{v.upper()}"] = (
            f"{kana}ィ{small}", f"nearest: no {c}y ({kana}{small} is read {c}u y{v}), {c}i gliding into y{v}")
for c, kana in (("k", "ク"), ("g", "グ"), ("m", "ム"), ("s", "ス"), ("z", "ズ")):
    # Open JTalk reads クァ as k u a, the u gliding into the vowel: the nearest
    # to kwa it says. クゥ would be a long ku.
    for v, small in (("a", "ァ"), ("i", "ィ"), ("e", "ェ"), ("o", "ォ")):
        if c + v not in ("si", "zi"):
            RESPELL[f"WAV-TAB2/{c.upper()}W{v.upper()}"] = (
                f"{kana}{small}", f"nearest: no {c}w, the u of {kana} gliding into the vowel")
    hira = {"k": "く", "g": "ぐ", "m": "む", "s": "す", "z": "ず"}[c]
    RESPELL[f"WAV-TAB2/{c.upper()}WU"] = (hira, f"nearest: no {c}w ({kana}ゥ is read {c}u u, a long"
                                          f" vowel); one recording with {c}u")
for c, kana in (("t", "ト"), ("d", "ド")):
    for v, small in (("a", "ァ"), ("i", "ィ"), ("e", "ェ"), ("o", "ォ")):
        RESPELL[f"WAV-TAB2/{c.upper()}W{v.upper()}"] = (
            f"{kana}ゥ{small}", f"nearest: no {c}w ({kana}{small} is read {c}o {v}), {c}u gliding into the vowel")


def romaji_phonemes(kind, romaji):
    """The phonemes the chart's romaji asks for, in Open JTalk's notation."""
    r = SPOKEN_AS.get(romaji, re.sub(r"\(([a-z]+)\)(?=[a-z])", "", romaji).strip("()"))
    if r == "n":
        return "N"
    onset, vowel = r[:-1], r[-1]
    if vowel not in "aiueo":
        raise SystemExit(f"{romaji}: no vowel at the end")
    if onset == "wy":
        # ヰャ keeps the w of the old wi, ウャ the u: the two wya must differ.
        ph = ["w", "y"] if kind == "WAV-TAB1" else ["u", "y"]
    elif onset in ("th", "dh"):
        ph = [onset[0], "e"]  # テァ, デゥ: the e glides into the vowel, apart from テャ
    elif onset in PLAIN or onset in PALATAL:
        ph = [onset] if onset else []
    elif onset[-1] in "yw" and onset[:-1] in PLAIN:
        ph = [onset[:-1], onset[-1]]
    else:
        raise SystemExit(f"{romaji}: unknown onset {onset}")
    return " ".join(ph + [vowel])


VOICE = os.environ.get("SW_VOICE", "")
DICTIONARY = "/var/lib/mecab/dic/open-jtalk/naist-jdic"


def jtalk(text, wav="/dev/null", speed=1.0):
    """Speaks TEXT into WAV with Open JTalk; returns the phonemes of its labels."""
    out = subprocess.run(["open_jtalk", "-x", DICTIONARY, "-m", VOICE, "-r", str(speed),
                          "-ow", wav, "-ot", "/dev/stdout"], input=text + "\n", check=True,
                         capture_output=True, text=True).stdout
    labels = out.split("[Output label]")[1].split("\n\n")[0].split()
    ph = [re.search(r"-([^+]+)\+", lab).group(1) for lab in labels[2::3]]
    # Devoiced vowels (I, U) are the same phonemes, only whispered.
    return " ".join(p.lower() if p in "AIUEO" else p for p in ph if p not in ("sil", "pau"))


def readings():
    """(type, name, kana, wanted, Open JTalk's reading of the kana, input, its reading, why)."""
    for kind, name, kana in pronunciations():
        key = f"{kind}/{name}"
        wanted = romaji_phonemes(kind, name.lower())
        heard = jtalk(kana)
        text, why = RESPELL.get(key, (kana, ""))
        said = jtalk(text)
        if heard != wanted and not why:
            raise SystemExit(f"{key}: Open JTalk reads {kana} as {heard}, not {wanted}")
        if said != wanted and not why.startswith("nearest"):
            raise SystemExit(f"{key}: Open JTalk reads {text} as {said}, not {wanted}")
        yield kind, name, kana, wanted, heard, text, said, why


# ---- shaping -----------------------------------------------------------------
SILENCE_DB = -50   # below this, relative to the peak, a sample counts as silence
VOICE_END_DB = -40  # the release ends where the voice last reaches this
PRE_ROLL = 0.005   # silence before the first sound
RELEASES = (0.06, 0.08, 0.10, 0.13, 0.16)  # the end falls to silence over one of these (s)
RELEASE_DB = -50
TAIL = 0.020       # silence kept after the release
# The common level: the RMS of the active frames (the 10 ms frames within
# 30 dB of the loudest one), so that a syllable and a word, a vowel and a
# fricative sound alike loud however their peaks fall.
LEVEL_DB = -17
ACTIVE_DB = -30
PEAK_MAX_DB = -1.5


def shape(src, dst):
    channels, rate, data = read_wave(src)
    if channels != 1:
        raise SystemExit(f"{src}: not mono")
    s = array.array("h")
    s.frombytes(data)
    peak = max(map(abs, s), default=0)
    if peak == 0:
        raise SystemExit(f"{src}: silent")
    # Put a little silence in front, and ramp in over it and the first
    # millisecond of sound, so that no onset starts with a step.
    pre = round(PRE_ROLL * rate)
    s = [0] * pre + list(s)
    loud = [i for i, v in enumerate(s) if abs(v) > peak * 10 ** (SILENCE_DB / 20)]
    first = loud[0]
    # Open JTalk lets a vowel fade in a few ms: the release takes over before
    # that, so that every end dies away at the same pace.
    end = max(i for i, v in enumerate(s) if abs(v) > peak * 10 ** (VOICE_END_DB / 20)) + 1
    start = first - pre
    x = [float(v) for v in s[start:end]] + [0.0] * round(TAIL * rate)
    voice_end = end - start
    ramp = pre + rate // 1000
    for i in range(ramp):
        x[i] *= i / ramp
    # A vowel the voice ends abruptly gets a longer release, until its end
    # falls from 20 % to 3 % of the peak over 10 ms at least.
    for release in RELEASES:
        y = list(x)
        n = min(round(release * rate), voice_end)
        for i in range(voice_end - n, len(y)):
            t = min(1.0, (i - (voice_end - n)) / n)
            y[i] *= 10 ** (RELEASE_DB * t * t / 20) if i < voice_end else 0.0
        top = max(map(abs, y))
        last = lambda frac: max(i for i, v in enumerate(y) if abs(v) > frac * top)
        if last(0.03) - last(0.2) >= rate // 100:
            break
    x = y
    gain = 32768 * 10 ** (LEVEL_DB / 20) / active_rms(x, rate)
    peak_db = 20 * math.log10(gain * max(map(abs, x)) / 32768)
    if peak_db > PEAK_MAX_DB:
        raise SystemExit(f"{dst}: peak {peak_db:.1f} dBFS at the common level")
    out = array.array("h", (round(v * gain) for v in x))
    write_wave(dst, 1, rate, out.tobytes())


def active_rms(x, rate):
    """RMS of the 10 ms frames within ACTIVE_DB of the loudest frame."""
    n = rate // 100
    frames = [sum(v * v for v in x[i:i + n]) / n for i in range(0, len(x) - n + 1, n)]
    loud = max(frames)
    active = [e for e in frames if e >= loud * 10 ** (ACTIVE_DB / 10)]
    return math.sqrt(sum(active) / len(active))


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
    level = 20 * math.log10(active_rms([float(v) for v in s[::channels]], rate) / 32768)
    return (len(m) / rate, 20 * math.log10(peak / 32768), 100 * tail / peak,
            1000 * (last(0.03) - last(0.2)) / rate, level)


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
        print("# type\tname\tkana\tromaji asks\tOpen JTalk reads the kana\tspoken\tOpen JTalk reads it\twhy")
        for row in readings():
            print("\t".join(row))
    elif cmd == "say" and len(argv) in (4, 5):
        jtalk(argv[2], argv[3], float(argv[4]) if len(argv) == 5 else 1.0)
    elif cmd == "shape" and len(argv) == 4:
        shape(argv[2], argv[3])
    elif cmd == "measure":
        for path in argv[2:]:
            secs, peak, tail, decay, level = measure(path)
            print(f"{path}\t{secs:.3f} s\tpeak {peak:.1f} dBFS\tlevel {level:.1f} dBFS"
                  f"\tlast 10 ms {tail:.1f} %\tdecay {decay:.1f} ms")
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
