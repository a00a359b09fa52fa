/*
 * Implements a greedy LZ77 plus Huffman deflate encoder. compress hands the input to run, which
 * copies it into a double-size window through fillWindow. run finds earlier copies of each
 * three-byte string through the m_head and m_prev hash chains and longestMatch, records each
 * literal or length-distance pair in the symbol buffers and counts code frequencies as it goes.
 * When the buffer fills or the input ends, flushBlock builds the Huffman trees, picks the cheapest
 * of a stored, fixed-code or dynamic-code block, and packs its bits into m_pending; drain hands
 * those bytes to the sink. Calls after a finishing compress do nothing.
 */
#include "services/exports/fast_deflater.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr unsigned kMinMatch = 3;
constexpr unsigned kMaxMatch = 258;
// 262 bytes: one longest match plus the bytes of the next key. run refills the window whenever it
// holds fewer.
constexpr unsigned kMinLookahead = kMaxMatch + kMinMatch + 1;
constexpr unsigned kWindow = 1u << 15;
// 32768 - 262 = 32506, the farthest back a match may reach.
constexpr unsigned kMaxDist = kWindow - kMinLookahead;
// Keys are 15 bits wide, one per m_head slot.
constexpr unsigned kHashMask = (1u << 15) - 1;
constexpr unsigned kGuard = 16;
constexpr unsigned kBlockSymbols = (1u << 14) - 1; // a block ends when this many symbols are held
constexpr int kLiterals = 256;
constexpr int kEndBlock = 256;
constexpr int kMaxBits = 15;
constexpr int kMaxBlBits = 7;
// Code-length alphabet symbols 16, 17 and 18: repeat the previous length, or repeat zero over two
// ranges of run lengths.
constexpr int kRep3To6 = 16;
constexpr int kRepZero3To10 = 17;
constexpr int kRepZero11To138 = 18;
// Pending output is handed to the sink once it reaches 65536 bytes.
constexpr size_t kDrainBytes = size_t(64) << 10;

// Extra bits after each of the 29 length codes and the 30 distance codes; code 28, for length 258,
// has none.
constexpr int kExtraLengthBits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kExtraDistanceBits[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// Symbols 16, 17 and 18 carry 2, 3 and 7 extra bits, the widths sendTree uses for their repeat
// counts.
constexpr int kExtraBlBits[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
// The order in which code-length code lengths are written in a dynamic block header, so that
// trailing unused ones can be cut off.
constexpr unsigned char kBlOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Per-level search parameters. A match no longer than maxInsert has each of its positions added to
// the hash chains. A match of niceLength ends the chain search. maxChain bounds the number of
// chain links followed.
struct Config {
    unsigned maxInsert, niceLength, maxChain;
};
// Indexed by level; entry 0 is never chosen because the constructor clamps the level to 1..3.
constexpr Config kConfig[4] = {{0, 0, 0}, {4, 8, 4}, {5, 16, 8}, {6, 32, 32}};

// Reverses the low `length` bits, because Huffman codes go out most significant bit first while
// sendBits packs least significant first. Example: reverseBits(0b110, 3) shifts out 0, 1, 1 and
// returns 0b011. length must be at least 1.
unsigned reverseBits(unsigned code, int length) {
    unsigned result = 0;
    do {
        result |= code & 1;
        code >>= 1;
        result <<= 1;
    } while (--length > 0);
    return result >> 1;
}

// The fixed tables of deflate, built as zlib builds them.
struct Tables {
    // The length code for each match length minus 3 (0..255).
    unsigned char lengthCode[256];
    int baseLength[29];
    // The code for distance minus 1. Entries 0..255 are indexed directly; entries 256..511 are
    // indexed by (distance - 1) >> 7.
    unsigned char distCode[512];
    int baseDist[30];
    uint16_t staticLtreeLen[288];
    uint16_t staticLtreeCode[288];
    uint16_t staticDtreeLen[30];
    uint16_t staticDtreeCode[30];

    Tables() {
        int length = 0;
        int code = 0;
        for (code = 0; code < 28; ++code) {
            baseLength[code] = length;
            for (int n = 0; n < (1 << kExtraLengthBits[code]); ++n)
                lengthCode[length++] = static_cast<unsigned char>(code);
        }
        // Length 258 has two codes; the one without extra bits wins.
        lengthCode[length - 1] = static_cast<unsigned char>(code);
        // Code 28 carries no extra bits, so its base is never subtracted.
        baseLength[28] = 0;
        int dist = 0;
        for (code = 0; code < 16; ++code) {
            baseDist[code] = dist;
            for (int n = 0; n < (1 << kExtraDistanceBits[code]); ++n)
                distCode[dist++] = static_cast<unsigned char>(code);
        }
        // From code 16 on, distances are tabulated in steps of 128, and dist (now 256) becomes 2.
        // Code 16 takes slot 258, code 17 slot 259, code 18 slots 260-261, and code 19 slots
        // 262-263 with base 768.
        dist >>= 7;
        for (; code < 30; ++code) {
            baseDist[code] = dist << 7;
            for (int n = 0; n < (1 << (kExtraDistanceBits[code] - 7)); ++n)
                distCode[256 + dist++] = static_cast<unsigned char>(code);
        }
        uint16_t count[kMaxBits + 1] = {};
        int n = 0;
        // Deflate's fixed literal/length code lengths: 8 bits for 0-143, 9 for 144-255, 7 for
        // 256-279 and 8 for 280-287.
        for (; n <= 143; ++n, ++count[8])
            staticLtreeLen[n] = 8;
        for (; n <= 255; ++n, ++count[9])
            staticLtreeLen[n] = 9;
        for (; n <= 279; ++n, ++count[7])
            staticLtreeLen[n] = 7;
        for (; n <= 287; ++n, ++count[8])
            staticLtreeLen[n] = 8;
        uint16_t next[kMaxBits + 1];
        unsigned c = 0;
        // The canonical first code of each length. For the fixed tree, count[7]=24, count[8]=152
        // and count[9]=112, giving next[7]=0, next[8]=(0+24)<<1=48 and next[9]=(48+152)<<1=400.
        for (int bits = 1; bits <= kMaxBits; ++bits) {
            c = (c + count[bits - 1]) << 1;
            next[bits] = static_cast<uint16_t>(c);
        }
        for (n = 0; n < 288; ++n)
            staticLtreeCode[n] =
                static_cast<uint16_t>(reverseBits(next[staticLtreeLen[n]]++, staticLtreeLen[n]));
        // The fixed distance tree gives each of the 30 codes 5 bits, with each code equal to its
        // index.
        for (n = 0; n < 30; ++n) {
            staticDtreeLen[n] = 5;
            staticDtreeCode[n] = static_cast<uint16_t>(reverseBits(unsigned(n), 5));
        }
    }
    // Takes distance minus 1. Example: distance 1000 gives 999, which is at least 256, so the slot
    // is 256 + (999 >> 7) = 263. That is code 19, with base 768 and 231 in its 9 extra bits.
    unsigned dCode(unsigned dist) const { return dist < 256 ? distCode[dist] : distCode[256 + (dist >> 7)]; }
};

// Built on the first call and shared by every deflater.
const Tables& tables() {
    static const Tables instance;
    return instance;
}

inline unsigned hashAt(const unsigned char* p) {
    // Each byte is shifted five bits more than the next, so after masking only the first byte's
    // low five bits remain. p[0..2] must be readable.
    return ((unsigned(p[0]) << 10) ^ (unsigned(p[1]) << 5) ^ p[2]) & kHashMask;
}

// An unaligned 8-byte read through memcpy, in native byte order.
inline uint64_t load64(const unsigned char* p) {
    uint64_t value;
    std::memcpy(&value, p, 8);
    return value;
}

// Index of the first byte in memory where two words loaded from there differ (`diff` = a ^ b, not 0).
inline unsigned firstDifferentByte(uint64_t diff) {
    // Example on a little-endian machine: if bytes 0..2 are equal, the low 24 bits of diff are
    // zero, so the result is 24 >> 3 = 3.
    if constexpr (std::endian::native == std::endian::little)
        return unsigned(std::countr_zero(diff)) >> 3;
    else
        return unsigned(std::countl_zero(diff)) >> 3;
}

} // namespace

// The window holds two windows plus kGuard zero bytes. head and prev start at 0, which stands for
// no earlier position.
FastDeflater::FastDeflater(int level, Sink sink, void* context)
    : m_sink(sink), m_context(context), m_window(2 * kWindow + kGuard, 0), m_head(kHashSize, 0),
      m_prev(kWindowSize, 0), m_symDist(kBlockSymbols), m_symLc(kBlockSymbols) {
    // Levels outside 1..3 are clamped, so level 0 acts as 1 and level 9 as 3.
    const Config& config = kConfig[std::clamp(level, 1, 3)];
    m_maxInsert = config.maxInsert;
    m_niceMatch = config.niceLength;
    m_maxChain = config.maxChain;
    // Reserved at twice the drain threshold, because a flush drains only after pending reaches
    // kDrainBytes.
    m_pending.reserve(kDrainBytes * 2);
    // Builds the shared tables now rather than during the first block.
    tables();
    initBlock();
}

// Clears the frequencies of all three trees and the cost sums for a new block. End-of-block occurs
// exactly once per block, so its count starts at 1.
void FastDeflater::initBlock() {
    std::fill(std::begin(m_ltree.freq), std::begin(m_ltree.freq) + kLiteralCodes, 0);
    std::fill(std::begin(m_dtree.freq), std::begin(m_dtree.freq) + kDistanceCodes, 0);
    std::fill(std::begin(m_bltree.freq), std::begin(m_bltree.freq) + kBitLengthCodes, 0);
    m_ltree.freq[kEndBlock] = 1;
    m_optLen = m_staticLen = 0;
    m_symCount = 0;
}

uint32_t FastDeflater::adler32(uint32_t adler, const unsigned char* data, size_t size) {
    constexpr uint32_t base = 65521;
    // The most bytes before the sums must be reduced to stay within 32 bits.
    constexpr size_t block = 5552;
    // a is 1 plus the byte sum and b is the sum of the successive a values, both mod 65521; a
    // start value of 1 is the checksum of no bytes.
    uint32_t a = adler & 0xFFFF;
    uint32_t b = adler >> 16;
    while (size > 0) {
        size_t n = std::min(size, block);
        size -= n;
        for (; n >= 8; n -= 8, data += 8) {
            uint64_t word;
            std::memcpy(&word, data, 8);
            if (word == 0) { // eight zeros leave `a` as it is and add it eight times to `b`
                b += a * 8;
                continue;
            }
            for (int k = 0; k < 8; ++k) {
                a += data[k];
                b += a;
            }
        }
        for (; n > 0; --n) {
            a += *data++;
            b += a;
        }
        a %= base;
        b %= base;
    }
    return (b << 16) | a;
}

void FastDeflater::slideHash() {
    // Positions move down a window; those that fall off become empty (0).
#if defined(__SSE2__)
    const __m128i shift = _mm_set1_epi16(static_cast<short>(kWindow));
    for (std::vector<uint16_t>* table : {&m_head, &m_prev}) {
        uint16_t* p = table->data();
        const size_t n = table->size();
        // Works in steps of eight entries; both tables hold 32768 entries, a multiple of eight.
        for (size_t i = 0; i < n; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            // A saturating subtract, so entries below 32768 become 0 instead of wrapping around.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_subs_epu16(v, shift));
        }
    }
#else
    for (std::vector<uint16_t>* table : {&m_head, &m_prev})
        for (uint16_t& m : *table)
            m = static_cast<uint16_t>(m >= kWindow ? m - kWindow : 0);
#endif
}

// Copies input into the free space after the lookahead until at least kMinLookahead bytes are held
// or the input runs out, checksumming each piece as it lands.
void FastDeflater::fillWindow() {
    do {
        // The free bytes at the end of the double window.
        unsigned more = 2 * kWindow - m_lookahead - m_strstart;
        // Once strstart reaches 32768 + 32506 = 65274, the upper half moves down by 32768, and
        // every stored position moves with it. m_blockStart may then go negative, meaning the
        // block's first bytes are no longer in the window.
        if (m_strstart >= kWindow + kMaxDist) {
            std::memcpy(m_window.data(), m_window.data() + kWindow, kWindow - more);
            m_matchStart -= kWindow;
            m_strstart -= kWindow;
            m_blockStart -= long(kWindow);
            slideHash();
            more += kWindow;
        }
        // The slide test runs before this check, so a slide happens even on a call that brings no
        // input.
        if (m_inLeft == 0)
            break;
        const size_t n = std::min<size_t>(m_inLeft, more);
        unsigned char* into = m_window.data() + m_strstart + m_lookahead;
        std::memcpy(into, m_in, n);
        m_adler = adler32(m_adler, into, n);
        m_in += n;
        m_inLeft -= n;
        m_lookahead += unsigned(n);
    } while (m_lookahead < kMinLookahead && m_inLeft != 0);
}

// Walks the hash chain from curMatch, following at most m_maxChain links and stopping at positions
// at or below limit; m_matchStart keeps the start of the longest match. The result is at least 2
// (kMinMatch - 1), which run reads as no match, and never more than the lookahead.
unsigned FastDeflater::longestMatch(unsigned curMatch) {
    unsigned chain = m_maxChain;
    const unsigned char* window = m_window.data();
    const unsigned char* scan = window + m_strstart;
    unsigned bestLen = kMinMatch - 1;
    const unsigned nice = std::min(m_niceMatch, m_lookahead);
    const unsigned limit = m_strstart > kMaxDist ? m_strstart - kMaxDist : 0;
    const uint16_t* prev = m_prev.data();
    do {
        const unsigned char* match = window + curMatch;
        // Quick rejects: the bytes at bestLen and bestLen - 1 must agree for this candidate to
        // beat the best so far, and the first two bytes must agree for it to match at all.
        if (match[bestLen] != scan[bestLen] || match[bestLen - 1] != scan[bestLen - 1] ||
            match[0] != scan[0] || match[1] != scan[1])
            continue;
        // The third bytes agree as the hashes do; compare from the fourth, a word at a time.
        unsigned len = 3;
        for (;;) {
            // Reads may run past the lookahead into stale bytes; the result is cut to m_lookahead
            // on return.
            const uint64_t diff = load64(scan + len) ^ load64(match + len);
            if (diff != 0) {
                len += firstDifferentByte(diff);
                break;
            }
            len += 8;
            // Stops once 258 bytes are covered; the last word may overshoot, hence the clamp
            // below.
            if (len >= kMaxMatch)
                break;
        }
        len = std::min(len, kMaxMatch);
        if (len > bestLen) {
            m_matchStart = curMatch;
            bestLen = len;
            // A match of nice length ends the search; nice shrinks to the lookahead near the end
            // of the input.
            if (len >= nice)
                break;
        }
    } while ((curMatch = prev[curMatch & (kWindow - 1)]) > limit && --chain != 0);
    return std::min(bestLen, m_lookahead);
}

// Each call points run at the new input and drops the pointer afterwards, since the bytes have
// been copied into the window. A finishing call pads out the last byte. Every call hands all
// completed bytes to the sink, but up to 31 bits may wait in m_bitBuffer for a later call.
void FastDeflater::compress(const unsigned char* data, size_t size, bool finish) {
    if (m_finished)
        return;
    m_in = data;
    m_inLeft = size;
    run(finish);
    m_in = nullptr;
    if (finish) {
        m_finished = true;
        windup();
    }
    drain(true);
}

void FastDeflater::run(bool finish) {
    const Tables& t = tables();
    unsigned char* window = m_window.data();
    for (;;) {
        if (m_lookahead < kMinLookahead) {
            fillWindow();
            window = m_window.data();
            // Without finish, run stops while fewer than 262 bytes are held, so a match is never
            // cut short by data that has not arrived yet; the rest waits for the next call.
            if (m_lookahead < kMinLookahead && !finish)
                return;
            // When finishing with nothing left, run falls through to the last block, which is
            // written even if it holds no symbols.
            if (m_lookahead == 0)
                break;
        }
        unsigned hashHead = 0;
        // Fewer than three bytes can be neither hashed nor matched.
        if (m_lookahead >= kMinMatch) {
            const unsigned h = hashAt(window + m_strstart);
            hashHead = m_head[h];
            // Links this position to the previous one with the same key, then makes it the chain
            // head.
            m_prev[m_strstart & (kWindow - 1)] = static_cast<uint16_t>(hashHead);
            m_head[h] = static_cast<uint16_t>(m_strstart);
        }
        // With no candidate, m_matchLength keeps its old value: below 3 after a literal and 0
        // after a match, so it reads as no match.
        if (hashHead != 0 && m_strstart - hashHead <= kMaxDist)
            m_matchLength = longestMatch(hashHead);
        bool full;
        if (m_matchLength >= kMinMatch) {
            const unsigned dist = m_strstart - m_matchStart;
            // The length is stored as length minus 3 (0..255) in one byte, and the distance, at
            // most 32506, fits in 16 bits. The length code's frequency slot is lengthCode + 257.
            const unsigned lc = m_matchLength - kMinMatch;
            m_symDist[m_symCount] = static_cast<uint16_t>(dist);
            m_symLc[m_symCount] = static_cast<unsigned char>(lc);
            ++m_symCount;
            ++m_ltree.freq[t.lengthCode[lc] + kLiterals + 1];
            ++m_dtree.freq[t.dCode(dist - 1)];
            full = m_symCount == kBlockSymbols;
            m_lookahead -= m_matchLength;
            // Short matches add each of their remaining positions to the chains, with keys
            // computed directly from the bytes still in the window. Example at level 1 (maxInsert
            // 4): a match of 4 inserts the 3 positions after its start, while a match of 5 inserts
            // none.
            if (m_matchLength <= m_maxInsert && m_lookahead >= kMinMatch) {
                // The match's first position was inserted already, so one fewer remains.
                --m_matchLength;
                do {
                    ++m_strstart;
                    const unsigned h = hashAt(window + m_strstart);
                    m_prev[m_strstart & (kWindow - 1)] = m_head[h];
                    m_head[h] = static_cast<uint16_t>(m_strstart);
                } while (--m_matchLength != 0);
                ++m_strstart;
            } else {
                m_strstart += m_matchLength;
                m_matchLength = 0;
            }
        } else {
            // A literal is recorded with distance 0.
            const unsigned char c = window[m_strstart];
            m_symDist[m_symCount] = 0;
            m_symLc[m_symCount] = c;
            ++m_symCount;
            ++m_ltree.freq[c];
            full = m_symCount == kBlockSymbols;
            --m_lookahead;
            ++m_strstart;
        }
        // The block ends at 16383 symbols, and the symbol just recorded belongs to it.
        if (full)
            flushBlock(false);
    }
    flushBlock(true);
}

// Builds both trees and the code-length tree, which also sums the bit cost of dynamic coding
// (m_optLen) and of fixed coding (m_staticLen), then writes the cheapest block type.
void FastDeflater::flushBlock(bool last) {
    // A negative start means the block's bytes have slid out of the window, so a stored block
    // cannot be written.
    const unsigned char* data = m_blockStart >= 0 ? m_window.data() + m_blockStart : nullptr;
    const uint64_t storedLen = uint64_t(long(m_strstart) - m_blockStart);
    const Tables& t = tables();

    buildTree(m_ltree, {t.staticLtreeLen, kExtraLengthBits, kLiterals + 1, kLiteralCodes, kMaxBits});
    buildTree(m_dtree, {t.staticDtreeLen, kExtraDistanceBits, 0, kDistanceCodes, kMaxBits});
    const int maxBlIndex = buildBlTree();
    // Converts bits to bytes, counting the 3 header bits and rounding up: 1000 bits give (1000 +
    // 10) >> 3 = 126 bytes.
    uint64_t optLenBytes = (m_optLen + 3 + 7) >> 3;
    const uint64_t staticLenBytes = (m_staticLen + 3 + 7) >> 3;
    // Fixed codes win a tie with dynamic ones.
    if (staticLenBytes <= optLenBytes)
        optLenBytes = staticLenBytes;

    // A stored block needs 4 more bytes for its length fields and is chosen only when it is no
    // larger than the coded form.
    if (storedLen + 4 <= optLenBytes && data) {
        storedBlock(data, size_t(storedLen), last);
    } else if (staticLenBytes == optLenBytes) {
        // Three header bits: the final flag, then type 1 for fixed codes (or, below, type 2 for
        // dynamic codes).
        sendBits((1u << 1) + (last ? 1 : 0), 3);
        compressBlock(t.staticLtreeCode, t.staticLtreeLen, t.staticDtreeCode, t.staticDtreeLen);
    } else {
        sendBits((2u << 1) + (last ? 1 : 0), 3);
        sendAllTrees(m_ltree.maxCode + 1, m_dtree.maxCode + 1, maxBlIndex + 1);
        compressBlock(m_ltree.code, m_ltree.len, m_dtree.code, m_dtree.len);
    }
    // The next block begins where this one ended.
    initBlock();
    m_blockStart = long(m_strstart);
    if (m_pending.size() >= kDrainBytes)
        drain(false);
}

// Writes a type 0 header, pads to a byte boundary, then writes the 16-bit length and its
// complement, low byte first, followed by the raw bytes.
void FastDeflater::storedBlock(const unsigned char* data, size_t size, bool last) {
    sendBits(last ? 1 : 0, 3);
    windup();
    putByte(static_cast<unsigned char>(size & 0xFF));
    putByte(static_cast<unsigned char>((size >> 8) & 0xFF));
    putByte(static_cast<unsigned char>(~size & 0xFF));
    putByte(static_cast<unsigned char>((~size >> 8) & 0xFF));
    m_pending.insert(m_pending.end(), data, data + size);
}

// Sifts the node at k down the 1-based min-heap by frequency. Equal frequencies go to the
// shallower subtree, which keeps the tree, and so the code lengths, lower.
void FastDeflater::pqdownheap(const Tree& tree, int k) {
    const auto smaller = [&](int n, int m) {
        return tree.freq[n] < tree.freq[m] || (tree.freq[n] == tree.freq[m] && m_depth[n] <= m_depth[m]);
    };
    const int v = m_heap[k];
    int j = k << 1;
    while (j <= m_heapLen) {
        if (j < m_heapLen && smaller(m_heap[j + 1], m_heap[j]))
            ++j;
        if (smaller(v, m_heap[j]))
            break;
        m_heap[k] = m_heap[j];
        k = j;
        j <<= 1;
    }
    m_heap[k] = v;
}

// Huffman construction: leaves with nonzero frequency enter the heap, and the two rarest nodes are
// merged over and over into new nodes numbered from elems upward. The back of m_heap, filled
// downward from m_heapMax, lists the removed nodes from most to least frequent, root first, which
// is the order genBitlen needs.
void FastDeflater::buildTree(Tree& tree, const StaticDesc& desc) {
    const int elems = desc.elems;
    int maxCode = -1;
    m_heapLen = 0;
    m_heapMax = kHeapSize;
    for (int n = 0; n < elems; ++n) {
        if (tree.freq[n] != 0) {
            m_heap[++m_heapLen] = maxCode = n;
            m_depth[n] = 0;
        } else {
            // Unused symbols get length 0 and no code.
            tree.len[n] = 0;
        }
    }
    // At least two codes, so that every code has at least one bit.
    while (m_heapLen < 2) {
        // Adds dummy leaves with frequency 1, raising maxCode by one while it is below 2 and using
        // code 0 otherwise. A literal tree holding only end-of-block (256) gets code 0 as its
        // second leaf; a distance tree with no distances gets codes 0 and 1. Their cost is
        // subtracted here because genBitlen will add it.
        const int node = m_heap[++m_heapLen] = (maxCode < 2 ? ++maxCode : 0);
        tree.freq[node] = 1;
        m_depth[node] = 0;
        --m_optLen;
        if (desc.staticLen)
            m_staticLen -= desc.staticLen[node];
    }
    tree.maxCode = maxCode;
    // Heapifies from the last parent down to the root.
    for (int n = m_heapLen / 2; n >= 1; --n)
        pqdownheap(tree, n);

    int node = elems;
    do {
        const int n = m_heap[1];
        m_heap[1] = m_heap[m_heapLen--];
        pqdownheap(tree, 1);
        const int m = m_heap[1];
        // Both removed nodes go to the sorted list at the back.
        m_heap[--m_heapMax] = n;
        m_heap[--m_heapMax] = m;
        tree.freq[node] = static_cast<uint16_t>(tree.freq[n] + tree.freq[m]);
        m_depth[node] = static_cast<unsigned char>(std::max(m_depth[n], m_depth[m]) + 1);
        tree.dad[n] = tree.dad[m] = static_cast<uint16_t>(node);
        m_heap[1] = node++;
        pqdownheap(tree, 1);
    } while (m_heapLen >= 2);
    m_heap[--m_heapMax] = m_heap[1];

    genBitlen(tree, desc);
    genCodes(tree, maxCode, m_blCount);
}

void FastDeflater::genBitlen(Tree& tree, const StaticDesc& desc) {
    const int maxCode = tree.maxCode;
    const int maxLength = desc.maxLength;
    int overflow = 0;
    std::fill(std::begin(m_blCount), std::end(m_blCount), 0);
    // In the list from m_heapMax on, parents come before children, so each node's length is its
    // parent's plus one.
    tree.len[m_heap[m_heapMax]] = 0; // the root
    int h;
    for (h = m_heapMax + 1; h < kHeapSize; ++h) {
        const int n = m_heap[h];
        int bits = tree.len[tree.dad[n]] + 1;
        // Leaves deeper than maxLength are cut to it and counted; the length counts no longer form
        // a valid prefix code until they are fixed below.
        if (bits > maxLength) {
            bits = maxLength;
            ++overflow;
        }
        tree.len[n] = static_cast<uint16_t>(bits);
        // Internal nodes need lengths for their children but add no cost.
        if (n > maxCode)
            continue; // not a leaf
        ++m_blCount[bits];
        const int xbits = n >= desc.extraBase ? desc.extraBits[n - desc.extraBase] : 0;
        const uint64_t f = tree.freq[n];
        // The block's cost is frequency times code bits plus extra bits, summed for dynamic
        // lengths and, when a fixed tree exists, for fixed lengths too.
        m_optLen += f * unsigned(bits + xbits);
        if (desc.staticLen)
            m_staticLen += f * unsigned(desc.staticLen[n] + xbits);
    }
    if (overflow == 0)
        return;
    // Each step takes a leaf at the deepest length below maxLength that has any, and makes it the
    // parent of two leaves one level deeper, one of them an overflowed leaf. That is one count
    // fewer at bits, two more at bits+1, one fewer at maxLength, and two overflows fewer.
    do {
        int bits = maxLength - 1;
        while (m_blCount[bits] == 0)
            --bits;
        --m_blCount[bits];
        m_blCount[bits + 1] += 2;
        --m_blCount[maxLength];
        overflow -= 2;
    } while (overflow > 0);
    // Hands the corrected lengths back out, moving from the list's end (the rarest nodes) upward
    // so the longest lengths go to the least frequent leaves; the dynamic cost is adjusted for
    // each leaf whose length changes.
    for (int bits = maxLength; bits != 0; --bits) {
        int n = m_blCount[bits];
        while (n != 0) {
            const int m = m_heap[--h];
            if (m > maxCode)
                continue;
            if (tree.len[m] != unsigned(bits)) {
                m_optLen += (uint64_t(bits) - tree.len[m]) * tree.freq[m];
                tree.len[m] = static_cast<uint16_t>(bits);
            }
            --n;
        }
    }
}

// Builds canonical codes: next[bits] is the first code of each length, codes within a length are
// assigned in symbol order, and each code is reversed for sending, as worked for the fixed tree in
// Tables.
void FastDeflater::genCodes(Tree& tree, int maxCode, const uint16_t* blCount) {
    uint16_t next[kMaxBits + 1];
    unsigned code = 0;
    for (int bits = 1; bits <= kMaxBits; ++bits) {
        code = (code + blCount[bits - 1]) << 1;
        next[bits] = static_cast<uint16_t>(code);
    }
    for (int n = 0; n <= maxCode; ++n) {
        const int len = tree.len[n];
        if (len != 0)
            tree.code[n] = static_cast<uint16_t>(reverseBits(next[len]++, len));
    }
}

namespace {

// The runs of one code length as the code-length alphabet carries them: at most 6 repeats of a
// length after its first copy, 138 of zero. `visit(length, previous length, count, minimum count)`
// for each run; a run shorter than the minimum goes as plain lengths.
template <typename Visit> void forEachLengthRun(const uint16_t* len, int maxCode, Visit&& visit) {
    int prevLen = -1;
    int nextLen = len[0];
    int count = 0;
    // A run of zeros may hold 138 and needs 3. A run of another length may hold 7 and needs 4,
    // because its first copy is sent plainly.
    int maxCount = nextLen == 0 ? 138 : 7;
    int minCount = nextLen == 0 ? 3 : 4;
    for (int n = 0; n <= maxCode; ++n) {
        const int curLen = nextLen;
        // Reads one past maxCode; scanTree places a guard there that equals no length, which ends
        // the last run.
        nextLen = len[n + 1];
        // Example: five 8s after a different length. count reaches 5 at the last 8, and the run is
        // visited with minimum 4.
        if (++count < maxCount && curLen == nextLen)
            continue;
        visit(curLen, prevLen, count, minCount);
        count = 0;
        prevLen = curLen;
        if (nextLen == 0) {
            maxCount = 138, minCount = 3;
        } else if (curLen == nextLen) {
            maxCount = 6, minCount = 3;
        } else {
            maxCount = 7, minCount = 4;
        }
    }
}

} // namespace

// Counts the code-length symbols that sendTree will send for this tree, run by run through the
// same walker, so the code-length tree fits the output exactly.
void FastDeflater::scanTree(Tree& tree, int maxCode) {
    tree.len[maxCode + 1] = 0xFFFF; // guard
    forEachLengthRun(tree.len, maxCode, [this](int curLen, int prevLen, int count, int minCount) {
        if (count < minCount) {
            m_bltree.freq[curLen] = static_cast<uint16_t>(m_bltree.freq[curLen] + count);
        } else if (curLen != 0) {
            if (curLen != prevLen)
                ++m_bltree.freq[curLen];
            ++m_bltree.freq[kRep3To6];
        } else if (count <= 10) {
            ++m_bltree.freq[kRepZero3To10];
        } else {
            ++m_bltree.freq[kRepZero11To138];
        }
    });
}

// Writes the lengths as code-length symbols. Example: five 8s after another length send 8 once,
// then 16 with 4 - 3 = 1 in two bits.
void FastDeflater::sendTree(const Tree& tree, int maxCode) {
    const auto sendCode = [this](int c) { sendBits(m_bltree.code[c], m_bltree.len[c]); };
    forEachLengthRun(tree.len, maxCode, [&](int curLen, int prevLen, int count, int minCount) {
        if (count < minCount) {
            do {
                sendCode(curLen);
            } while (--count != 0);
        } else if (curLen != 0) {
            if (curLen != prevLen) {
                sendCode(curLen);
                --count;
            }
            sendCode(kRep3To6);
            // Two bits carry 3..6 repeats.
            sendBits(unsigned(count - 3), 2);
        } else if (count <= 10) {
            sendCode(kRepZero3To10);
            sendBits(unsigned(count - 3), 3);
        } else {
            sendCode(kRepZero11To138);
            // Seven bits carry 11..138 zeros.
            sendBits(unsigned(count - 11), 7);
        }
    });
}

// Needs the literal and distance trees already built. maxBlIndex drops trailing zero lengths in
// kBlOrder order but stays at least 3, since a header lists at least four. The header cost is 3
// bits per listed length plus 5 + 5 + 4 bits for the three counts.
int FastDeflater::buildBlTree() {
    scanTree(m_ltree, m_ltree.maxCode);
    scanTree(m_dtree, m_dtree.maxCode);
    buildTree(m_bltree, {nullptr, kExtraBlBits, 0, kBitLengthCodes, kMaxBlBits});
    int maxBlIndex;
    for (maxBlIndex = kBitLengthCodes - 1; maxBlIndex >= 3; --maxBlIndex)
        if (m_bltree.len[kBlOrder[maxBlIndex]] != 0)
            break;
    m_optLen += 3 * (uint64_t(maxBlIndex) + 1) + 5 + 5 + 4;
    return maxBlIndex;
}

void FastDeflater::sendAllTrees(int lcodes, int dcodes, int blcodes) {
    // The counts as the header carries them: literal codes minus 257, distance codes minus 1 and
    // code-length codes minus 4.
    sendBits(unsigned(lcodes - 257), 5);
    sendBits(unsigned(dcodes - 1), 5);
    sendBits(unsigned(blcodes - 4), 4);
    for (int rank = 0; rank < blcodes; ++rank)
        sendBits(m_bltree.len[kBlOrder[rank]], 3);
    sendTree(m_ltree, lcodes - 1);
    sendTree(m_dtree, dcodes - 1);
}

// Replays the symbol buffer with the given code and length arrays, fixed or dynamic, and ends with
// end-of-block.
void FastDeflater::compressBlock(const uint16_t* lcode, const uint16_t* llen, const uint16_t* dcode,
                                 const uint16_t* dlen) {
    const Tables& t = tables();
    for (unsigned i = 0; i < m_symCount; ++i) {
        unsigned dist = m_symDist[i];
        unsigned lc = m_symLc[i];
        if (dist == 0) {
            sendBits(lcode[lc], llen[lc]);
            continue;
        }
        unsigned code = t.lengthCode[lc];
        sendBits(lcode[code + kLiterals + 1], llen[code + kLiterals + 1]);
        if (const int extra = kExtraLengthBits[code])
            sendBits(lc - unsigned(t.baseLength[code]), extra);
        // Distance codes are looked up from, and based on, distance minus 1.
        --dist;
        code = t.dCode(dist);
        sendBits(dcode[code], dlen[code]);
        if (const int extra = kExtraDistanceBits[code])
            sendBits(dist - unsigned(t.baseDist[code]), extra);
    }
    sendBits(lcode[kEndBlock], llen[kEndBlock]);
}

// Writes little-endian, matching the least-significant-first packing of sendBits.
void FastDeflater::putWord32(uint32_t word) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
                                    static_cast<unsigned char>(word >> 16),
                                    static_cast<unsigned char>(word >> 24)};
    m_pending.insert(m_pending.end(), bytes, bytes + 4);
}

void FastDeflater::windup() {
    // Emits the remaining bits a byte at a time, the last padded with zeros. bitCount may drop
    // below zero inside the loop, so both fields are reset afterwards.
    while (m_bitCount > 0) {
        putByte(static_cast<unsigned char>(m_bitBuffer));
        m_bitBuffer >>= 8;
        m_bitCount -= 8;
    }
    m_bitBuffer = 0;
    m_bitCount = 0;
}

void FastDeflater::drain(bool force) {
    // Without force, only a batch of at least 64 KiB is passed on; force passes whatever is
    // pending. The buffer is cleared right after the sink returns, so its contents are reused.
    if (m_pending.empty() || (!force && m_pending.size() < kDrainBytes))
        return;
    m_sink(m_context, m_pending.data(), m_pending.size());
    m_pending.clear();
}
