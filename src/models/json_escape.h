#pragma once

#include <QStringView>
#include <algorithm>

// Text straight into a JSON string's bytes: UTF-8 with '"', '\\' and control characters escaped as
// RapidJSON writes them ("\n", "\u001F"). Each text is encoded on its own: a lone surrogate becomes
// U+FFFD and is never paired with a unit of another text.
namespace json {

// Room a text may need once escaped, per UTF-16 unit or UTF-8 byte ("\u001F").
constexpr qsizetype kMaxEscapedBytesPerUnit = 6;

// Writes `text` escaped at `out`, which has room for text.size() * kMaxEscapedBytesPerUnit bytes;
// returns the end. Runs of plain ASCII are narrowed several units at a time.
char* writeEscaped(char* out, QStringView text);
// The same one character at a time: the fallback without vector instructions.
char* writeEscapedPortable(char* out, QStringView text);

// The same for text already in UTF-8 (bytes from 0x80 up are copied as they are).
char* writeEscapedUtf8(char* out, const char* text, qsizetype size);

} // namespace json

namespace json {

// Units escaped per claim on a stream: bounds the room asked for very long texts.
constexpr qsizetype kEscapedPart = 16 * 1024;

// Escapes `text` into a stream with `claim` / `commit`, part by part; a surrogate pair is never split.
template <class Stream> void writeEscapedInParts(Stream& out, QStringView text) {
    while (!text.isEmpty()) {
        qsizetype part = std::min(kEscapedPart, text.size());
        if (part < text.size() && text[part - 1].isHighSurrogate())
            --part;
        out.commit(writeEscaped(out.claim(part * kMaxEscapedBytesPerUnit), text.first(part)));
        text = text.sliced(part);
    }
}

template <class Stream> void writeEscapedInParts(Stream& out, const char* text, qsizetype size) {
    for (qsizetype done = 0; done < size; done += kEscapedPart) {
        const qsizetype part = std::min(kEscapedPart, size - done);
        out.commit(writeEscapedUtf8(out.claim(part * kMaxEscapedBytesPerUnit), text + done, part));
    }
}

} // namespace json
