#include "models/json_number.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace json_number {

namespace {

char* writeExponent(int k, char* out) {
    if (k < 0) {
        *out++ = '-';
        k = -k;
    }
    if (k >= 100) {
        *out++ = char('0' + k / 100);
        k %= 100;
        *out++ = char('0' + k / 10);
        *out++ = char('0' + k % 10);
    } else if (k >= 10) {
        *out++ = char('0' + k / 10);
        *out++ = char('0' + k % 10);
    } else {
        *out++ = char('0' + k);
    }
    return out;
}

// `digits` (no sign, no point) times 10^k, laid out like the files written before.
char* layOut(char* buffer, int length, int k) {
    const int kk = length + k; // 10^(kk-1) <= value < 10^kk
    if (0 <= k && kk <= 21) {
        for (int i = length; i < kk; ++i)
            buffer[i] = '0';
        buffer[kk] = '.';
        buffer[kk + 1] = '0';
        return &buffer[kk + 2];
    }
    if (0 < kk && kk <= 21) {
        std::memmove(&buffer[kk + 1], &buffer[kk], size_t(length - kk));
        buffer[kk] = '.';
        return &buffer[length + 1];
    }
    if (-6 < kk && kk <= 0) {
        const int offset = 2 - kk;
        std::memmove(&buffer[offset], &buffer[0], size_t(length));
        buffer[0] = '0';
        buffer[1] = '.';
        for (int i = 2; i < offset; ++i)
            buffer[i] = '0';
        return &buffer[length + offset];
    }
    if (length == 1) {
        buffer[1] = 'e';
        return writeExponent(kk - 1, &buffer[2]);
    }
    std::memmove(&buffer[2], &buffer[1], size_t(length - 1));
    buffer[1] = '.';
    buffer[length + 1] = 'e';
    return writeExponent(kk - 1, &buffer[length + 2]);
}

} // namespace

int formatReal(double value, char* out) {
    char* start = out;
    if (std::signbit(value)) {
        *out++ = '-';
        value = -value;
    }
    if (value == 0) {
        std::memcpy(out, "0.0", 3);
        return int(out + 3 - start);
    }
    // Whole numbers, most positions and sizes: their digits are exact below 2^53 and the shortest
    // form, so the general path is not needed.
    if (value < 1e15 && value == std::trunc(value)) {
        out = std::to_chars(out, out + 16, static_cast<long long>(value)).ptr;
        std::memcpy(out, ".0", 2);
        return int(out + 2 - start);
    }
    // Shortest scientific form: "d.ddde+XX".
    char scientific[32];
    const std::to_chars_result r =
        std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific);
    const char* e = static_cast<const char*>(std::memchr(scientific, 'e', size_t(r.ptr - scientific)));
    int length = 0;
    for (const char* p = scientific; p < e; ++p) {
        if (*p != '.')
            out[length++] = *p;
    }
    int exponent = 0;
    const char* p = e + 1;
    const bool negativeExponent = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    std::from_chars(p, r.ptr, exponent);
    if (negativeExponent)
        exponent = -exponent;
    return int(layOut(out, length, exponent - (length - 1)) - start);
}

bool parse(const char* text, std::size_t length, Number& number) {
    const char* end = text + length;
    number = Number();
    number.isNegative = length > 0 && text[0] == '-';
    bool integral = true;
    for (const char* p = text; p < end; ++p) {
        if (*p == '.' || *p == 'e' || *p == 'E') {
            integral = false;
            break;
        }
    }
    if (integral) {
        const char* digits = text + (number.isNegative ? 1 : 0);
        const std::from_chars_result r = std::from_chars(digits, end, number.magnitude);
        if (r.ec == std::errc() && r.ptr == end) {
            // The most negative 64-bit integer is the largest magnitude an integer may have.
            constexpr unsigned long long kMinInt64Magnitude = 1ULL << 63;
            if (!number.isNegative || number.magnitude <= kMinInt64Magnitude) {
                number.isInteger = true;
                return true;
            }
        }
        number.magnitude = 0; // too large for 64 bits: a double, as any other real
    }
    const std::from_chars_result r = std::from_chars(text, end, number.real);
    if (r.ptr != end && r.ec == std::errc())
        return false;
    if (r.ec == std::errc())
        return true;
    if (r.ec != std::errc::result_out_of_range)
        return false;
    // Out of range: below the smallest subnormal reads as zero, above the largest double fails.
    // `magnitude`: the power of ten of the first significant digit, before the exponent.
    const char* p = text + (number.isNegative ? 1 : 0);
    while (p < end && *p == '0')
        ++p;
    long long magnitude = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        ++magnitude;
    if (magnitude == 0 && p < end && *p == '.') {
        for (++p; p < end && *p == '0'; ++p)
            --magnitude;
    }
    while (p < end && *p != 'e' && *p != 'E')
        ++p;
    long long exponent = 0;
    if (p < end) {
        ++p;
        const bool negativeExponent = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+'))
            ++p;
        for (; p < end && exponent < 100000; ++p)
            exponent = exponent * 10 + (*p - '0');
        if (negativeExponent)
            exponent = -exponent;
    }
    if (magnitude + exponent < 0) {
        number.real = number.isNegative ? -0.0 : 0.0;
        return true;
    }
    return false;
}

} // namespace json_number
