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

#pragma once

#include <cstdint>

// The characters of bytes 0x80-0xFF in a single-byte encoding; U+FFFD where the index has
// none.
struct SingleByteIndex {
    const char *encoding; // the encoding's name
    char16_t characters[128];
};
constexpr int singleByteIndexCount = 28;
extern const SingleByteIndex singleByteIndexes[singleByteIndexCount];

// gb18030's two-byte characters by pointer, (lead - 0x81) * 190 + trail - (trail < 0x7F ?
// 0x40 : 0x41); 0 where the index has none.
constexpr int gb18030IndexSize = 23940;
extern const char16_t gb18030Index[gb18030IndexSize];

// Where each run of consecutive code points starts among gb18030's four-byte pointers.
struct Gb18030Range {
    std::uint32_t pointer;
    char32_t codePoint;
};
constexpr int gb18030RangeCount = 207;
extern const Gb18030Range gb18030Ranges[gb18030RangeCount];

// Big5's characters by pointer, (lead - 0x81) * 157 + trail - (trail < 0x7F ? 0x40 : 0x62);
// 0 where the index has none.
constexpr int big5IndexSize = 19782;
extern const char32_t big5Index[big5IndexSize];

// jis0208's characters by pointer: (lead - 0xA1) * 94 + trail - 0xA1 in EUC-JP and
// ISO-2022-JP (from 0x21 there), (lead - (lead < 0xA0 ? 0x81 : 0xC1)) * 188 + trail -
// (trail < 0x7F ? 0x40 : 0x41) in Shift_JIS; 0 where the index has none.
constexpr int jis0208IndexSize = 11280;
extern const char16_t jis0208Index[jis0208IndexSize];

// jis0212's characters by pointer, (lead - 0xA1) * 94 + trail - 0xA1 after EUC-JP's 0x8F;
// 0 where the index has none.
constexpr int jis0212IndexSize = 8836;
extern const char16_t jis0212Index[jis0212IndexSize];

// EUC-KR's characters by pointer, (lead - 0x81) * 190 + trail - 0x41; 0 where the index
// has none.
constexpr int eucKrIndexSize = 23940;
extern const char16_t eucKrIndex[eucKrIndexSize];
