#!/usr/bin/env python3
"""Makes src/platform/text/encoding_indexes.{h,cpp}: the tables the decoders of the single-byte
encodings, gb18030, Big5, the Japanese encodings and EUC-KR read, from the Encoding Standard's
index files kept in tests/data/whatwg-encoding/. Run from anywhere:
python3 tools/make_encoding_indexes.py"""

import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
DATA = ROOT / "tests" / "data" / "whatwg-encoding"
OUT = ROOT / "src" / "platform" / "text"

NOTICE = """\
// Made by tools/make_encoding_indexes.py from the Encoding Standard's index files in
// tests/data/whatwg-encoding/ (see the LICENSE there). Do not edit; run the script again.
//
// Copyright © WHATWG (Apple, Google, Mozilla, Microsoft).
//
// Redistribution and use in source and binary forms, with or without modification, are permitted
// provided that the following conditions are met:
// 1. Redistributions of source code must retain the above copyright notice, this list of
//    conditions and the following disclaimer.
// 2. Redistributions in binary form must reproduce the above copyright notice, this list of
//    conditions and the following disclaimer in the documentation and/or other materials provided
//    with the distribution.
// 3. Neither the name of the copyright holder nor the names of its contributors may be used to
//    endorse or promote products derived from this software without specific prior written
//    permission.
//
// THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS "AS IS" AND ANY EXPRESS OR
// IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE IMPLIED WARRANTIES OF MERCHANTABILITY AND
// FITNESS FOR A PARTICULAR PURPOSE ARE DISCLAIMED. IN NO EVENT SHALL THE COPYRIGHT HOLDER OR
// CONTRIBUTORS BE LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR CONSEQUENTIAL
// DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF SUBSTITUTE GOODS OR SERVICES; LOSS OF USE,
// DATA, OR PROFITS; OR BUSINESS INTERRUPTION) HOWEVER CAUSED AND ON ANY THEORY OF LIABILITY,
// WHETHER IN CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE) ARISING IN
// ANY WAY OUT OF THE USE OF THIS SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE.
"""

GB18030_POINTERS = 126 * 190
BIG5_POINTERS = 126 * 157
# Shift_JIS reaches the furthest into jis0208: lead 0xFC, trail 0xFC.
JIS0208_POINTERS = (0xFC - 0xC1 + 1) * 188
JIS0212_POINTERS = 94 * 94
EUC_KR_POINTERS = 126 * 190

# The two-byte indexes that hold only characters of the BMP: name, C++ name, pointers, and how
# a pointer is made, for the header's comment.
BMP_INDEXES = [
    (
        "jis0208",
        "jis0208Index",
        JIS0208_POINTERS,
        "jis0208's characters by pointer: (lead - 0xA1) * 94 + trail - 0xA1 in EUC-JP and\n"
        "// ISO-2022-JP (from 0x21 there), (lead - (lead < 0xA0 ? 0x81 : 0xC1)) * 188 + trail -\n"
        "// (trail < 0x7F ? 0x40 : 0x41) in Shift_JIS; 0 where the index has none.",
    ),
    (
        "jis0212",
        "jis0212Index",
        JIS0212_POINTERS,
        "jis0212's characters by pointer, (lead - 0xA1) * 94 + trail - 0xA1 after EUC-JP's 0x8F;\n"
        "// 0 where the index has none.",
    ),
    (
        "euc-kr",
        "eucKrIndex",
        EUC_KR_POINTERS,
        "EUC-KR's characters by pointer, (lead - 0x81) * 190 + trail - 0x41; 0 where the index\n"
        "// has none.",
    ),
]


def read_index(name):
    """The pointer -> code point pairs of index-NAME.txt."""
    entries = {}
    # Split on line feeds alone: the comment column holds characters such as U+0085 that
    # splitlines() would also break at.
    for line in (DATA / f"index-{name}.txt").read_text(encoding="utf-8").split("\n"):
        if not line.strip() or line.startswith("#"):
            continue
        pointer, code_point = line.split("\t")[:2]
        entries[int(pointer)] = int(code_point, 16)
    return entries


def single_byte_encodings():
    groups = json.loads((DATA / "encodings.json").read_text(encoding="utf-8"))
    for group in groups:
        if group["heading"] == "Legacy single-byte encodings":
            return [encoding["name"] for encoding in group["encodings"]]
    raise SystemExit("encodings.json lists no single-byte encodings")


def table(values, per_line, width):
    lines = []
    for start in range(0, len(values), per_line):
        row = values[start : start + per_line]
        lines.append("    " + " ".join(f"0x{value:0{width}X}," for value in row))
    return "\n".join(lines)


def main():
    names = single_byte_encodings()
    header = [
        NOTICE,
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        "// The characters of bytes 0x80-0xFF in a single-byte encoding; U+FFFD where the index has",
        "// none.",
        "struct SingleByteIndex {",
        "    const char *encoding; // the encoding's name",
        "    char16_t characters[128];",
        "};",
        f"constexpr int singleByteIndexCount = {len(names)};",
        "extern const SingleByteIndex singleByteIndexes[singleByteIndexCount];",
        "",
        "// gb18030's two-byte characters by pointer, (lead - 0x81) * 190 + trail - (trail < 0x7F ?",
        "// 0x40 : 0x41); 0 where the index has none.",
        f"constexpr int gb18030IndexSize = {GB18030_POINTERS};",
        "extern const char16_t gb18030Index[gb18030IndexSize];",
        "",
        "// Where each run of consecutive code points starts among gb18030's four-byte pointers.",
        "struct Gb18030Range {",
        "    std::uint32_t pointer;",
        "    char32_t codePoint;",
        "};",
    ]
    ranges = sorted(read_index("gb18030-ranges").items())
    header += [
        f"constexpr int gb18030RangeCount = {len(ranges)};",
        "extern const Gb18030Range gb18030Ranges[gb18030RangeCount];",
        "",
        "// Big5's characters by pointer, (lead - 0x81) * 157 + trail - (trail < 0x7F ? 0x40 : 0x62);",
        "// 0 where the index has none.",
        f"constexpr int big5IndexSize = {BIG5_POINTERS};",
        "extern const char32_t big5Index[big5IndexSize];",
        "",
    ]
    for _, variable, size, comment in BMP_INDEXES:
        header += [
            f"// {comment}",
            f"constexpr int {variable}Size = {size};",
            f"extern const char16_t {variable}[{variable}Size];",
            "",
        ]
    (OUT / "encoding_indexes.h").write_text("\n".join(header), encoding="utf-8")

    source = [NOTICE, '#include "platform/text/encoding_indexes.h"', "", "// clang-format off", ""]
    source.append("const SingleByteIndex singleByteIndexes[singleByteIndexCount] = {")
    for name in names:
        # Logical Hebrew differs from visual Hebrew only in display order.
        index = read_index("iso-8859-8" if name == "ISO-8859-8-I" else name.lower())
        characters = [index.get(pointer, 0xFFFD) for pointer in range(128)]
        source.append(f'  {{"{name}", {{')
        source.append(table(characters, 12, 4))
        source.append("  }},")
    source += ["};", ""]

    gb18030 = read_index("gb18030")
    assert max(gb18030) < GB18030_POINTERS and max(gb18030.values()) <= 0xFFFF
    source.append("const char16_t gb18030Index[gb18030IndexSize] = {")
    source.append(table([gb18030.get(p, 0) for p in range(GB18030_POINTERS)], 12, 4))
    source += ["};", ""]

    source.append("const Gb18030Range gb18030Ranges[gb18030RangeCount] = {")
    for start in range(0, len(ranges), 4):
        row = ranges[start : start + 4]
        source.append("    " + " ".join(f"{{{p}, 0x{c:04X}}}," for p, c in row))
    source += ["};", ""]

    big5 = read_index("big5")
    assert max(big5) < BIG5_POINTERS
    source.append("const char32_t big5Index[big5IndexSize] = {")
    source.append(table([big5.get(p, 0) for p in range(BIG5_POINTERS)], 10, 5))
    source += ["};", ""]

    for name, variable, size, _ in BMP_INDEXES:
        index = read_index(name)
        assert max(index) < size and max(index.values()) <= 0xFFFF
        source.append(f"const char16_t {variable}[{variable}Size] = {{")
        source.append(table([index.get(p, 0) for p in range(size)], 12, 4))
        source += ["};", ""]
    source += ["// clang-format on", ""]
    (OUT / "encoding_indexes.cpp").write_text("\n".join(source), encoding="utf-8")


if __name__ == "__main__":
    main()
