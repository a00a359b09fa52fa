/*
 * Turns text, from UTF-16 or from UTF-8, into the bytes of a JSON string body, written straight
 * into memory the caller provides. A 128-entry table holds each ASCII character's escape letter,
 * writeAscii applies it, and writeCharacter adds UTF-8 encoding for every other unit. The vector
 * loops copy a plain run, hand the first special unit to these helpers and continue after it; what
 * is left over is done one unit at a time.
 */
#include "models/json_escape.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace json {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// For each ASCII character: 0 when written as it is, else the letter after the backslash ('u' for
// "\u00XX").
constexpr std::array<char, 128> kEscapes = [] {
    std::array<char, 128> table{};
    for (int c = 0; c < 0x20; ++c)
        table[c] = 'u';
    table['\b'] = 'b';
    table['\t'] = 't';
    table['\n'] = 'n';
    table['\f'] = 'f';
    table['\r'] = 'r';
    table['"'] = '"';
    table['\\'] = '\\';
    return table;
}();

inline char* writeAscii(char* out, unsigned c) {
    const char escape = kEscapes[c];
    if (escape == 0) {
        *out = char(c);
        return out + 1;
    }
    out[0] = '\\';
    out[1] = escape;
    if (escape != 'u')
        return out + 2;
    out[2] = '0';
    out[3] = '0';
    out[4] = kHex[c >> 4];
    out[5] = kHex[c & 0xF];
    return out + 6;
}

// Writes the character starting at `p` (two units for a surrogate pair); returns the next unit.
inline const char16_t* writeCharacter(const char16_t* p, const char16_t* end, char*& out) {
    const char32_t unit = *p++;
    if (unit < 0x80) {
        out = writeAscii(out, unit);
        return p;
    }
    // Below U+0800, two UTF-8 bytes suffice, so U+00E9 gives C3 A9.
    if (unit < 0x800) {
        out[0] = char(0xC0 | (unit >> 6));
        out[1] = char(0x80 | (unit & 0x3F));
        out += 2;
        return p;
    }
    char32_t code = unit;
    if (unit >= 0xD800 && unit <= 0xDFFF) {
        // A high surrogate followed by a low one forms one code point in four bytes: D83D DE00
        // gives U+1F600, written F0 9F 98 80.
        if (unit <= 0xDBFF && p != end && *p >= 0xDC00 && *p <= 0xDFFF) {
            code = 0x10000 + ((unit - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
            out[0] = char(0xF0 | (code >> 18));
            out[1] = char(0x80 | ((code >> 12) & 0x3F));
            out[2] = char(0x80 | ((code >> 6) & 0x3F));
            out[3] = char(0x80 | (code & 0x3F));
            out += 4;
            return p;
        }
        // A lone surrogate, including a high one at the very end of the text, is written as U+FFFD
        // in three bytes.
        code = 0xFFFD;
    }
    out[0] = char(0xE0 | (code >> 12));
    out[1] = char(0x80 | ((code >> 6) & 0x3F));
    out[2] = char(0x80 | (code & 0x3F));
    out += 3;
    return p;
}

} // namespace

char* writeEscapedPortable(char* out, QStringView text) {
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p != end)
        p = writeCharacter(p, end, out);
    return out;
}

// Every character written takes at most kMaxEscapedBytesPerUnit bytes per unit read, so while 8
// (16) units are left there is room for a whole vector store at `out`, even where only its first
// bytes count.
char* writeEscaped(char* out, QStringView text) {
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
#if defined(__SSE2__)
    const __m128i lastAscii = _mm_set1_epi16(0x7F);
    const __m128i space = _mm_set1_epi16(0x20);
    const __m128i quote = _mm_set1_epi16('"');
    const __m128i backslash = _mm_set1_epi16('\\');
    while (end - p >= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Non-zero lanes: above ASCII, below the space, a quote or a backslash.
        const __m128i outside = _mm_or_si128(_mm_subs_epu16(units, lastAscii), _mm_subs_epu16(space, units));
        const __m128i special = _mm_or_si128(
            outside, _mm_or_si128(_mm_cmpeq_epi16(units, quote), _mm_cmpeq_epi16(units, backslash)));
        // Each 16-bit lane sets two mask bits, so 0xFFFF means all eight units are plain ASCII.
        const auto plain = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(special, _mm_setzero_si128())));
        // The eight units, narrowed to bytes, are stored before the check; bytes past the plain
        // run are overwritten by what is written next.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(units, units));
        if (plain == 0xFFFF) {
            p += 8;
            out += 8;
            continue;
        }
        // Trailing ones divided by two count the plain units before the first special one: a mask
        // of 0x003F gives a run of 3, and writeCharacter then writes the fourth unit, taking a
        // surrogate partner with it.
        const int run = std::countr_one(plain) / 2;
        p += run;
        out += run;
        p = writeCharacter(p, end, out);
    }
#endif
    while (p != end)
        p = writeCharacter(p, end, out);
    return out;
}

char* writeEscapedUtf8(char* out, const char* text, qsizetype size) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* const end = p + size;
#if defined(__SSE2__)
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // A byte whose unsigned maximum with 0x1F is still 0x1F is at most 0x1F; bytes from 0x80
        // up are never marked and are copied unchanged.
        const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(bytes, lastControl), lastControl);
        const __m128i special = _mm_or_si128(
            control, _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
        const auto marked = unsigned(_mm_movemask_epi8(special));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
        if (marked == 0) {
            p += 16;
            out += 16;
            continue;
        }
        // Trailing zeros count the plain bytes before the first marked one, which is then escaped
        // through the table.
        const int run = std::countr_zero(marked);
        p += run;
        out = writeAscii(out + run, *p++);
    }
#endif
    for (; p != end; ++p)
        out = *p < 0x80 ? writeAscii(out, *p) : (*out = char(*p), out + 1);
    return out;
}

} // namespace json
