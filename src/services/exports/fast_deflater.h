#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Raw deflate at zlib's fast levels (1 to 3) with a 32 KB window and 8 as memory level, writing the
// very bytes zlib writes for the same input given in the same pieces: the same greedy matcher, hash
// chains, window slides, block cuts and Huffman trees. Only the work is done faster (matches compared
// a word at a time, the hash tables slid with vector instructions), which matters on huge, mostly
// blank PNG sheets where zlib spends most of its time sliding its tables.
class FastDeflater {
public:
    // Receives the compressed bytes as they are produced, in order.
    using Sink = void (*)(void* context, const unsigned char* data, size_t size);

    FastDeflater(int level, Sink sink, void* context);
    FastDeflater(const FastDeflater&) = delete;
    FastDeflater& operator=(const FastDeflater&) = delete;

    // The zlib release whose bytes this deflater writes; with another release the stream is still
    // valid deflate, but may differ from that zlib's own in places.
    static constexpr const char* followedZlibVersion = "1.2.13";

    // True for the levels this deflater reproduces.
    static bool handles(int level) { return level >= 1 && level <= 3; }

    // Compresses `size` bytes; with `finish` also the rest held back and the final block. Nothing may
    // follow a finishing call.
    void compress(const unsigned char* data, size_t size, bool finish);

    // zlib's checksum of the input taken so far, computed as it is copied into the window, while it is
    // in the cache: what a zlib stream ends with.
    uint32_t adler() const { return m_adler; }
    // zlib's checksum, with a shortcut for runs of zero bytes (blank rows filter to zeros).
    static uint32_t adler32(uint32_t adler, const unsigned char* data, size_t size);

private:
    static constexpr unsigned kWindowSize = 1u << 15;
    static constexpr unsigned kHashSize = 1u << 15;
    static constexpr int kLiteralCodes = 286;
    static constexpr int kDistanceCodes = 30;
    static constexpr int kBitLengthCodes = 19;
    static constexpr int kHeapSize = 2 * kLiteralCodes + 1;

    // One Huffman tree under construction: frequencies, then lengths and codes.
    struct Tree {
        uint16_t freq[kHeapSize];
        uint16_t len[kHeapSize + 1];
        uint16_t code[kHeapSize];
        uint16_t dad[kHeapSize];
        int maxCode = 0;
    };
    struct StaticDesc {
        const uint16_t* staticLen; // null for the code-length tree
        const int* extraBits;
        int extraBase;
        int elems;
        int maxLength;
    };

    void fillWindow();
    void slideHash();
    unsigned longestMatch(unsigned curMatch);
    void run(bool finish);
    void flushBlock(bool last);

    void buildTree(Tree& tree, const StaticDesc& desc);
    void genBitlen(Tree& tree, const StaticDesc& desc);
    static void genCodes(Tree& tree, int maxCode, const uint16_t* blCount);
    void pqdownheap(const Tree& tree, int k);
    void scanTree(Tree& tree, int maxCode);
    void sendTree(const Tree& tree, int maxCode);
    int buildBlTree();
    void sendAllTrees(int lcodes, int dcodes, int blcodes);
    void compressBlock(const uint16_t* lcode, const uint16_t* llen, const uint16_t* dcode,
                       const uint16_t* dlen);
    void storedBlock(const unsigned char* data, size_t size, bool last);
    void initBlock();

    void sendBits(unsigned value, int length) {
        m_bitBuffer |= uint64_t(value) << m_bitCount;
        m_bitCount += length;
        if (m_bitCount >= 32) {
            putWord32(uint32_t(m_bitBuffer));
            m_bitBuffer >>= 32;
            m_bitCount -= 32;
        }
    }
    void putWord32(uint32_t word);
    void putByte(unsigned char byte) { m_pending.push_back(byte); }
    void windup(); // pads the bits to a byte boundary
    void drain(bool force);

    Sink m_sink;
    void* m_context;
    unsigned m_maxChain;
    unsigned m_niceMatch;
    unsigned m_maxInsert;

    std::vector<unsigned char> m_window; // two windows and a guard for word reads
    std::vector<uint16_t> m_head;
    std::vector<uint16_t> m_prev;
    unsigned m_strstart = 0;
    unsigned m_lookahead = 0;
    unsigned m_matchStart = 0;
    unsigned m_matchLength = 2;
    long m_blockStart = 0;
    uint32_t m_adler = 1;
    const unsigned char* m_in = nullptr;
    size_t m_inLeft = 0;

    // Symbols of the current block: distance 0 for a literal.
    std::vector<uint16_t> m_symDist;
    std::vector<unsigned char> m_symLc;
    unsigned m_symCount = 0;

    Tree m_ltree{};
    Tree m_dtree{};
    Tree m_bltree{};
    int m_heap[kHeapSize];
    int m_heapLen = 0;
    int m_heapMax = 0;
    unsigned char m_depth[kHeapSize];
    uint16_t m_blCount[16];
    uint64_t m_optLen = 0;
    uint64_t m_staticLen = 0;

    uint64_t m_bitBuffer = 0;
    int m_bitCount = 0;
    std::vector<unsigned char> m_pending;
    bool m_finished = false;
};
