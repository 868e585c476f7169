#include "render/blit_kernels.h"

#include <cstring>

#include "render/assets.h"
#include "render/back_buffer.h"

// Wider loops only where the compiler has vector types and the target has
// vector registers; everywhere else the plain loops are the only ones.
#if !defined(WOBBLIX_PLAIN_BLITS) && (defined(__GNUC__) || defined(__clang__)) && \
    (defined(__SSE2__) || defined(__ARM_NEON) || defined(__wasm_simd128__))
#define WOBBLIX_VECTOR_BLITS 1
#if defined(__x86_64__) || defined(__i386__)
#define WOBBLIX_X86_BLITS 1
#endif
#endif

namespace {

constexpr int kSpriteRow = kSpriteWidth;
constexpr int kRowStep = kBufferWidth;

// [SECTION] Plain: eight bytes at a time in an ordinary register.

constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr uint64_t kHigh = 0x8080808080808080ULL;

uint64_t load8(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store8(uint8_t* p, uint64_t v)
{
    std::memcpy(p, &v, sizeof v);
}

// The eight bytes that end at `lastOfEight`, in reverse order.
uint64_t reverse8(const uint8_t* lastOfEight)
{
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return __builtin_bswap64(load8(lastOfEight - 7));
#else
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = lastOfEight[-i];
    return load8(bytes);
#endif
}

// Eight pixels of `v` over eight of `d`, where a 0 byte of `v` is transparent.
uint64_t merge8(uint64_t v, uint64_t d)
{
    // A byte's high bit is set here exactly when its byte of v is not 0.
    const uint64_t nonZero = (((v & kLow7) + kLow7) | v) & kHigh;
    const uint64_t keep = (nonZero >> 7) * 0xFF;
    return (v & keep) | (d & ~keep);
}

void copyReversedPlain(uint8_t* out, const uint8_t* last, int count)
{
    for (int k = 0; k < count; k += 8)
        store8(out + k, reverse8(last - k));
}

void overlayReversedPlain(uint8_t* out, const uint8_t* last, int count)
{
    for (int k = 0; k < count; k += 8)
        store8(out + k, merge8(reverse8(last - k), load8(out + k)));
}

void mergeRowPlain(uint8_t* row, const uint8_t* from)
{
    for (int w = 0; w < kSpriteRow; w += 8)
        store8(row + w, merge8(load8(from + w), load8(row + w)));
}

void mergeRowsPlain(uint8_t* row, const uint8_t* sprite, int first, int last)
{
    for (int r = first; r <= last; ++r, row -= kRowStep)
        mergeRowPlain(row, sprite + r * kSpriteRow);
}

// The margins either side of the well, from `under`.
[[gnu::always_inline]] inline void copyMargins(uint8_t* row, const uint8_t* under)
{
    __builtin_memcpy(row, under, kWellLeft);
    __builtin_memcpy(row + kWellRight, under + kWellRight, kBufferWidth - kWellRight);
}

// A band row by row, so that the writes go through memory in order.
// `Column::lay<n>` lays one row of a column under n sprites.
template <typename Column>
[[gnu::always_inline]] inline void layWellBandBody(uint8_t* row, const uint8_t* under, const WellBand& band, int rows)
{
    for (int r = 0; r < rows; ++r, row -= kRowStep, under -= kRowStep) {
        for (int c = 0; c < kWellColumns; ++c) {
            const int at = kWellLeft + c * kSpriteRow;
            const uint8_t* low = band.sprites[0][c];
            const uint8_t* high = band.sprites[1][c];
            if (low == band.none && high == band.none)
                Column::template lay<0>(row + at, under + at, low, high);
            else if (high == band.none)
                Column::template lay<1>(row + at, under + at, low + r * kWideRow, high);
            else if (low == band.none)
                Column::template lay<1>(row + at, under + at, high + r * kWideRow, low);
            else
                Column::template lay<2>(row + at, under + at, low + r * kWideRow, high + r * kWideRow);
        }
        copyMargins(row, under);
    }
}

struct PlainColumn {
    template <int Layers>
    [[gnu::always_inline]] static void lay(uint8_t* out, const uint8_t* in, const uint8_t* low, const uint8_t* high)
    {
        for (int w = 0; w < kSpriteRow; w += 8) {
            uint64_t d = load8(in + w);
            if constexpr (Layers >= 1)
                d = (d & ~load8(low + kWideMask + w)) | load8(low + w);
            if constexpr (Layers >= 2)
                d = (d & ~load8(high + kWideMask + w)) | load8(high + w);
            store8(out + w, d);
        }
    }
};

void layWellBandPlain(uint8_t* row, const uint8_t* under, const WellBand& band, int rows)
{
    layWellBandBody<PlainColumn>(row, under, band, rows);
}

// Rows of a length the compiler knows become a few wide moves each; it
// expands them with the widest registers of the set it compiles for.
template <int Columns>
[[gnu::always_inline]] inline void copyRowsOf(uint8_t* out, const uint8_t* in, int rows)
{
    for (int r = 0; r < rows; ++r, out += kRowStep, in -= kRowStep)
        __builtin_memcpy(out, in, Columns);
}

[[gnu::always_inline]] inline void copyRowsFlippedBody(uint8_t* out, const uint8_t* in, int rows, int columns)
{
    // The game's two copies: the whole picture, and the well with its score.
    if (columns == kBufferWidth)
        return copyRowsOf<kBufferWidth>(out, in, rows);
    if (columns == 180)
        return copyRowsOf<180>(out, in, rows);
    for (int r = 0; r < rows; ++r, out += kRowStep, in -= kRowStep) {
        if (columns < 16) {
            __builtin_memcpy(out, in, static_cast<size_t>(columns));
            continue;
        }
        // 16 bytes at a time, the last step overlapping the one before.
        int c = 0;
        for (; c + 16 <= columns; c += 16)
            __builtin_memcpy(out + c, in + c, 16);
        if (c < columns)
            __builtin_memcpy(out + columns - 16, in + columns - 16, 16);
    }
}

void copyRowsFlippedPlain(uint8_t* out, const uint8_t* in, int rows, int columns)
{
    copyRowsFlippedBody(out, in, rows, columns);
}

constexpr BlitKernels kPlain = {
    .name = "plain",
    .rowReach = kSpriteRow,
    .copyReversed = copyReversedPlain,
    .overlayReversed = overlayReversedPlain,
    .mergeRows = mergeRowsPlain,
    .layWellBand = layWellBandPlain,
    .copyRowsFlipped = copyRowsFlippedPlain,
};

#if WOBBLIX_VECTOR_BLITS

// [SECTION] Vector: the compiler's vector types, 16 or 32 bytes a step. The
// bodies are written once and inlined into entry points compiled for each
// instruction set, so each set gets its own shuffles and blends.

typedef uint8_t Bytes16 __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Bytes16 load16(const uint8_t* p)
{
    Bytes16 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

[[gnu::always_inline]] inline void store16(uint8_t* p, Bytes16 v)
{
    __builtin_memcpy(p, &v, sizeof v);
}

// `v` over `d`, where a 0 byte of `v` is transparent.
[[gnu::always_inline]] inline Bytes16 merge16(Bytes16 v, Bytes16 d)
{
    return v == 0 ? d : v;
}

typedef uint16_t Pairs16 __attribute__((vector_size(16)));
typedef uint32_t Quads16 __attribute__((vector_size(16)));

// Sixteen bytes reversed. Without a byte shuffle (x86 before SSSE3) the
// compiler makes a poor job of it, piece by piece; there the bytes of each
// pair and the pairs of each quad are swapped by shifts, and the quads
// reversed by the one shuffle it does well.
template <bool ByteShuffle>
[[gnu::always_inline]] inline Bytes16 loadReversed16(const uint8_t* lastOfSixteen)
{
    const Bytes16 v = load16(lastOfSixteen - 15);
    if constexpr (ByteShuffle) {
        return __builtin_shufflevector(v, v, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    } else {
        Pairs16 p = reinterpret_cast<Pairs16>(v);
        p = static_cast<Pairs16>(p << 8 | p >> 8);
        Quads16 q = reinterpret_cast<Quads16>(p);
        q = q << 16 | q >> 16;
        return reinterpret_cast<Bytes16>(__builtin_shufflevector(q, q, 3, 2, 1, 0));
    }
}

// Whether the baseline of this build has a byte shuffle.
#if defined(__SSE2__) && !defined(__SSSE3__)
constexpr bool kBaselineByteShuffle = false;
#else
constexpr bool kBaselineByteShuffle = true;
#endif

// A picture row step of 32 bytes where the target has 32-byte registers;
// whatever is left over goes 16 bytes at a time.
template <int Width, bool Overlay, bool ByteShuffle = true>
[[gnu::always_inline]] inline void reversedBody(uint8_t* out, const uint8_t* last, int count)
{
    int k = 0;
    if constexpr (Width == 32) {
        typedef uint8_t Bytes32 __attribute__((vector_size(32)));
        for (; k + 32 <= count; k += 32) {
            Bytes32 v;
            __builtin_memcpy(&v, last - k - 31, sizeof v);
            v = __builtin_shufflevector(v, v, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14,
                                        13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
            if constexpr (Overlay) {
                Bytes32 d;
                __builtin_memcpy(&d, out + k, sizeof d);
                v = v == 0 ? d : v;
            }
            __builtin_memcpy(out + k, &v, sizeof v);
        }
    }
    for (; k < count; k += 16) {
        Bytes16 v = loadReversed16<ByteShuffle>(last - k);
        if constexpr (Overlay)
            v = merge16(v, load16(out + k));
        store16(out + k, v);
    }
}

// A 24-byte row as two 16-byte halves that share their middle eight bytes:
// both read before either is written, so the shared bytes come out the same.
[[gnu::always_inline]] inline void mergeRow16(uint8_t* row, const uint8_t* under, Bytes16 s0, Bytes16 s1)
{
    const Bytes16 d0 = merge16(s0, load16(under));
    const Bytes16 d1 = merge16(s1, load16(under + 8));
    store16(row, d0);
    store16(row + 8, d1);
}

[[gnu::always_inline]] inline void mergeRows16(uint8_t* row, const uint8_t* under, const uint8_t* sprite, int first,
                                               int last)
{
    for (int r = first; r <= last; ++r, row -= kRowStep, under -= kRowStep) {
        const uint8_t* s = sprite + r * kSpriteRow;
        mergeRow16(row, under, load16(s), load16(s + 8));
    }
}

// Each 24-byte row as two 16-byte halves that share their middle 8 bytes.
struct Column16 {
    template <int Layers>
    [[gnu::always_inline]] static void lay(uint8_t* out, const uint8_t* in, const uint8_t* low, const uint8_t* high)
    {
        Bytes16 d0 = load16(in), d1 = load16(in + 8);
        if constexpr (Layers >= 1) {
            d0 = merge16(load16(low), d0);
            d1 = merge16(load16(low + 8), d1);
        }
        if constexpr (Layers >= 2) {
            d0 = merge16(load16(high), d0);
            d1 = merge16(load16(high + 8), d1);
        }
        store16(out, d0);
        store16(out + 8, d1);
    }
};

// The entry points of each instruction set. The bodies above are inlined into
// them, so each is compiled with its own set's shuffles and blends.

void copyReversedVector(uint8_t* out, const uint8_t* last, int count)
{
    reversedBody<16, false, kBaselineByteShuffle>(out, last, count);
}

void overlayReversedVector(uint8_t* out, const uint8_t* last, int count)
{
    reversedBody<16, true, kBaselineByteShuffle>(out, last, count);
}

void mergeRowsVector(uint8_t* row, const uint8_t* sprite, int first, int last)
{
    mergeRows16(row, row, sprite, first, last);
}

void layWellBandVector(uint8_t* row, const uint8_t* under, const WellBand& band, int rows)
{
    layWellBandBody<Column16>(row, under, band, rows);
}

constexpr BlitKernels kVector = {
    .name = "vector",
    .rowReach = kSpriteRow,
    .copyReversed = copyReversedVector,
    .overlayReversed = overlayReversedVector,
    .mergeRows = mergeRowsVector,
    .layWellBand = layWellBandVector,
    .copyRowsFlipped = copyRowsFlippedPlain,
};

#if WOBBLIX_X86_BLITS

#define WOBBLIX_SSSE3 __attribute__((target("ssse3")))
#define WOBBLIX_AVX2 __attribute__((target("avx2")))

WOBBLIX_SSSE3 void copyReversedSsse3(uint8_t* out, const uint8_t* last, int count)
{
    reversedBody<16, false>(out, last, count);
}

WOBBLIX_SSSE3 void overlayReversedSsse3(uint8_t* out, const uint8_t* last, int count)
{
    reversedBody<16, true>(out, last, count);
}

WOBBLIX_SSSE3 void mergeRowsSsse3(uint8_t* row, const uint8_t* sprite, int first, int last)
{
    mergeRows16(row, row, sprite, first, last);
}

WOBBLIX_SSSE3 void layWellBandSsse3(uint8_t* row, const uint8_t* under, const WellBand& band, int rows)
{
    layWellBandBody<Column16>(row, under, band, rows);
}

constexpr BlitKernels kSsse3 = {
    .name = "ssse3",
    .rowReach = kSpriteRow,
    .copyReversed = copyReversedSsse3,
    .overlayReversed = overlayReversedSsse3,
    .mergeRows = mergeRowsSsse3,
    .layWellBand = layWellBandSsse3,
    .copyRowsFlipped = copyRowsFlippedPlain,
};

// With 32-byte registers a sprite row is one step: its 24 bytes and the 8
// after them, which are masked off, so the 8 buffer bytes after the row are
// read and written back as they were. The last sprite row has nothing after
// it and goes in two halves.
typedef uint8_t Bytes32 __attribute__((vector_size(32)));
constexpr int kLastWideRow = kSpriteHeight - 2;

[[gnu::always_inline]] inline WOBBLIX_AVX2 Bytes32 load32(const uint8_t* p)
{
    Bytes32 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

[[gnu::always_inline]] inline WOBBLIX_AVX2 void store32(uint8_t* p, Bytes32 v)
{
    __builtin_memcpy(p, &v, sizeof v);
}

[[gnu::always_inline]] inline WOBBLIX_AVX2 Bytes32 merge32(Bytes32 v, Bytes32 d)
{
    return v == 0 ? d : v;
}

[[gnu::always_inline]] inline WOBBLIX_AVX2 void mergeRow32(uint8_t* row, const uint8_t* under, Bytes32 v)
{
    const Bytes32 first24 = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                             255, 255, 255, 255, 255, 255, 255, 255, 0,   0,   0,   0,   0,   0,   0,   0};
    const Bytes32 out = merge32(v & first24, load32(under));
    __builtin_memcpy(row, &out, sizeof out);
}

// Rows first .. last of one sprite.
[[gnu::always_inline]] inline WOBBLIX_AVX2 void mergeRows32(uint8_t* row, const uint8_t* under, const uint8_t* sprite,
                                                            int first, int last)
{
    int r = first;
    for (; r <= last && r <= kLastWideRow; ++r, row -= kRowStep, under -= kRowStep)
        mergeRow32(row, under, load32(sprite + r * kSpriteRow));
    mergeRows16(row, under, sprite, r, last);
}

WOBBLIX_AVX2 void copyReversedAvx2(uint8_t* out, const uint8_t* last, int count)
{
    reversedBody<32, false>(out, last, count);
}

WOBBLIX_AVX2 void overlayReversedAvx2(uint8_t* out, const uint8_t* last, int count)
{
    reversedBody<32, true>(out, last, count);
}

WOBBLIX_AVX2 void mergeRowsAvx2(uint8_t* row, const uint8_t* sprite, int first, int last)
{
    mergeRows32(row, row, sprite, first, last);
}

// A wide row ends in zeros, so the 8 bytes a column writes past its end are
// those of `under`, and the next column or the margin writes them again.
template <int Layers>
[[gnu::always_inline]] inline WOBBLIX_AVX2 void layWellRowsAvx2(uint8_t* row, const uint8_t* under,
                                                                const WellBand& band, int rows)
{
    for (int r = 0; r < rows; ++r, row -= kRowStep, under -= kRowStep) {
        __builtin_memcpy(row, under, kWellLeft);
        for (int c = 0; c < kWellColumns; ++c) {
            const int at = kWellLeft + c * kSpriteRow;
            Bytes32 d = merge32(load32(band.sprites[0][c] + r * kWideRow), load32(under + at));
            if constexpr (Layers == 2)
                d = merge32(load32(band.sprites[1][c] + r * kWideRow), d);
            store32(row + at, d);
        }
        store32(row + kWellRight, load32(under + kWellRight));
        store32(row + kWellRight + 32, load32(under + kWellRight + 32));
    }
}

// Row by row, so that the writes go through memory in order; a band where
// no column has two sprites reads no second one.
WOBBLIX_AVX2 void layWellBandAvx2(uint8_t* row, const uint8_t* under, const WellBand& band, int rows)
{
    bool two = false;
    for (int c = 0; c < kWellColumns; ++c)
        two = two || band.sprites[1][c] != band.none;
    if (two)
        layWellRowsAvx2<2>(row, under, band, rows);
    else
        layWellRowsAvx2<1>(row, under, band, rows);
}

// The compiler's own expansion of a fixed-size copy stays at 16 bytes a move
// even where 32 are there; these rows are copied 32 bytes at a time, the last
// move overlapping the one before.
template <int Columns>
[[gnu::always_inline]] inline WOBBLIX_AVX2 void copyRowsOf32(uint8_t* out, const uint8_t* in, int rows)
{
    static_assert(Columns >= 32, "at least one whole step a row");
    for (int r = 0; r < rows; ++r, out += kRowStep, in -= kRowStep) {
        for (int c = 0; c + 32 <= Columns; c += 32)
            store32(out + c, load32(in + c));
        if (Columns % 32 != 0)
            store32(out + Columns - 32, load32(in + Columns - 32));
    }
}

WOBBLIX_AVX2 void copyRowsFlippedAvx2(uint8_t* out, const uint8_t* in, int rows, int columns)
{
    if (columns == kBufferWidth)
        return copyRowsOf32<kBufferWidth>(out, in, rows);
    if (columns == 180)
        return copyRowsOf32<180>(out, in, rows);
    copyRowsFlippedBody(out, in, rows, columns);
}

constexpr BlitKernels kAvx2 = {
    .name = "avx2",
    .rowReach = 32,
    .copyReversed = copyReversedAvx2,
    .overlayReversed = overlayReversedAvx2,
    .mergeRows = mergeRowsAvx2,
    .layWellBand = layWellBandAvx2,
    .copyRowsFlipped = copyRowsFlippedAvx2,
};

#undef WOBBLIX_SSSE3
#undef WOBBLIX_AVX2

#endif  // WOBBLIX_X86_BLITS

#endif  // WOBBLIX_VECTOR_BLITS

struct KernelList {
    const BlitKernels* sets[4];
    int count;
};

KernelList findKernels()
{
    KernelList list{{&kPlain}, 1};
#if WOBBLIX_VECTOR_BLITS
    list.sets[list.count++] = &kVector;
#if WOBBLIX_X86_BLITS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("ssse3"))
        list.sets[list.count++] = &kSsse3;
    if (__builtin_cpu_supports("avx2"))
        list.sets[list.count++] = &kAvx2;
#endif
#endif
    return list;
}

}  // namespace

const BlitKernels& plainKernels()
{
    return kPlain;
}

const BlitKernels* const* availableKernels(int& count)
{
    static const KernelList list = findKernels();
    count = list.count;
    return list.sets;
}
