#!/usr/bin/env python3
"""Writes resources/DATA/KANA-TABLE: the kana chart as UTF-16BE with BOM,
one line per entry "hira kata roma" ended by CR LF, "." for a missing field."""
import pathlib, sys

# Rows of eight cells; a cell is "hira kata roma", "- kata roma" or "-".
ROWS = """
あ ア a|い イ i|う ウ u|え エ e|お オ o|-|-|-
か カ ka|き キ ki|く ク ku|け ケ ke|こ コ ko|きゃ キャ kya|きゅ キュ kyu|きょ キョ kyo
さ サ sa|し シ shi|す ス su|せ セ se|そ ソ so|しゃ シャ sha|しゅ シュ shu|しょ ショ sho
た タ ta|ち チ (t)chi|つ ツ tsu|て テ te|と ト to|ちゃ チャ (t)cha|ちゅ チュ (t)chu|ちょ チョ (t)cho
な ナ na|に ニ ni|ぬ ヌ nu|ね ネ ne|の ノ no|にゃ ニャ nya|にゅ ニュ nyu|にょ ニョ nyo
は ハ ha|ひ ヒ hi|ふ フ (h)fu|へ ヘ (h)e|ほ ホ ho|ひゃ ヒャ hya|ひゅ ヒュ hyu|ひょ ヒョ hyo
ま マ ma|み ミ mi|む ム mu|め メ me|も モ mo|みゃ ミャ mya|みゅ ミュ myu|みょ ミョ myo
や ヤ ya|-|ゆ ユ yu|-|よ ヨ yo|-|-|-
ら ラ ra|り リ ri|る ル ru|れ レ re|ろ ロ ro|りゃ リャ rya|りゅ リュ ryu|りょ リョ ryo
わ ワ wa|- ヰ (w)i|-|- ヱ (w)e|を ヲ (w)o|- ヰャ wya|- ヰュ wyu|- ヰョ wyo
-|-|ん ン n|-|-|-|-|-
が ガ ga|ぎ ギ gi|ぐ グ gu|げ ゲ ge|ご ゴ go|ぎゃ ギャ gya|ぎゅ ギュ gyu|ぎょ ギョ gyo
ざ ザ za|じ ジ (z)ji|ず ズ zu|ぜ ゼ ze|ぞ ゾ zo|じゃ ジャ (z)ja|じゅ ジュ (z)ju|じょ ジョ (z)jo
だ ダ da|ぢ ヂ (d)ji|づ ヅ (d)zu|で デ de|ど ド do|ぢゃ ヂャ (d)ja|ぢゅ ヂュ (d)ju|ぢょ ヂョ (d)jo
ば バ ba|び ビ bi|ぶ ブ bu|べ ベ be|ぼ ボ bo|びゃ ビャ bya|びゅ ビュ byu|びょ ビョ byo
ぱ パ pa|ぴ ピ pi|ぷ プ pu|ぺ ペ pe|ぽ ポ po|ぴゃ ピャ pya|ぴゅ ピュ pyu|ぴょ ピョ pyo
-|- イィ yi|-|- イェ ye|-|-|-|-
- ウァ (wa)|- ウィ wi|- ウゥ (wu)|- ウェ we|- ウォ wo|- ウャ wya|- ウュ wyu|- ウョ wyo
- ヴァ va|- ヴィ vi|- ヴ vu|- ヴェ ve|- ヴォ vo|- ヴャ vya|- ヴュ vyu|- ヴョ vyo
-|-|-|- シェ she|-|-|-|-
-|-|-|- ジェ je|-|-|-|-
-|-|-|- チェ che|-|-|-|-
- スァ swa|- スィ si|- スゥ swu|- スェ swe|- スォ swo|- スャ sya|- スュ syu|- スョ syo
- ズァ zwa|- ズィ zi|- ズゥ zwu|- ズェ zwe|- ズォ zwo|- ズャ zya|- ズュ zyu|- ズョ zyo
- ツァ tsa|- ツィ tsi|-|- ツェ tse|- ツォ tso|-|-|-
- テァ tha|- ティ ti|- テゥ thu|- テェ tye|- テォ tho|- テャ tya|- テュ tyu|- テョ tyo
- デァ dha|- ディ di|- デゥ dhu|- デェ dye|- デォ dho|- デャ dya|- デュ dyu|- デョ dyo
- トァ twa|- トィ twi|- トゥ tu|- トェ twe|- トォ two|-|-|-
- ドァ dwa|- ドィ dwi|- ドゥ du|- ドェ dwe|- ドォ dwo|-|-|-
- ファ fa|- フィ fi|- ホゥ hu|- フェ fe|- フォ fo|- フャ fya|- フュ fyu|- フョ fyo
-|- リィ ryi|-|- リェ rye|-|-|-|-
- クァ kwa|- クィ kwi|- クゥ kwu|- クェ kwe|- クォ kwo|-|-|-
- グァ gwa|- グィ gwi|- グゥ gwu|- グェ gwe|- グォ gwo|-|-|-
- ムァ mwa|- ムィ mwi|- ムゥ mwu|- ムェ mwe|- ムォ mwo|-|-|-
"""

def entries():
    for row in ROWS.strip().splitlines():
        cells = row.split("|")
        assert len(cells) == 8, row
        for cell in cells:
            parts = cell.split()
            if parts == ["-"]:
                yield (".", ".", ".")
            else:
                assert len(parts) == 3, cell
                yield tuple("." if p == "-" else p for p in parts)

def main():
    lines = []
    for k, (h, ka, r) in enumerate(entries(), start=1):
        line = f"{h} {ka} {r}"
        if k == 178:  # the shipped chart carries a trailing blank here
            line += " "
        lines.append(line + "\r\n")
    assert len(lines) == 272
    data = b"\xfe\xff" + "".join(lines).encode("utf-16-be")
    assert len(data) == 4856, len(data)
    out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                       pathlib.Path(__file__).resolve().parent.parent / "resources/DATA/KANA-TABLE")
    out.write_bytes(data)

if __name__ == "__main__":
    main()
