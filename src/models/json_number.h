#pragma once

#include <cstddef>

// Numbers in the files read back bit for bit: written as the shortest text that converts back to
// the same double, read with an exact conversion.
namespace json_number {

// Room for any real: 17 digits, sign, point, exponent and padding zeros.
constexpr int kMaxRealLength = 40;

// The shortest round-trip text of a finite `value`, laid out as the files always had it: integral
// values keep a fraction part ("5.0", "-0.0"), plain decimals up to 21 digits ("0.000125",
// "12340000000.0"), an exponent beyond ("1e30", "1.5e-7"). Returns the length written to `out`.
int formatReal(double value, char* out);

// Reads JSON number text exactly. Integers that fit 64 bits are given as integers (`isInteger`),
// anything else as the nearest double; values too small for a double read as zero. False for text
// that is no number or too large for a double.
struct Number {
    bool isInteger = false;
    bool isNegative = false;
    unsigned long long magnitude = 0; // the integer's absolute value
    double real = 0;
};
bool parse(const char* text, std::size_t length, Number& number);

} // namespace json_number
