#include "render/blit_kernels.h"

#include <cstring>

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

constexpr int kSpriteRow = 24;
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
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = lastOfEight[-i];
    return load8(bytes);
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

void mergeRowPairsPlain(uint8_t* row, const uint8_t* body, const uint8_t* top, int first, int last, int topFirst,
                        int topLast)
{
    for (int r = first; r <= last; ++r, row -= kRowStep) {
        if (r < topFirst || r > topLast) {
            mergeRowPlain(row, body + r * kSpriteRow);
            continue;
        }
        for (int w = 0; w < kSpriteRow; w += 8) {
            const uint64_t v = merge8(load8(top + r * kSpriteRow + w), load8(body + r * kSpriteRow + w));
            store8(row + w, merge8(v, load8(row + w)));
        }
    }
}

constexpr BlitKernels kPlain = {"plain", copyReversedPlain, overlayReversedPlain, mergeRowsPlain, mergeRowPairsPlain};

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
    const Bytes16 opaque = reinterpret_cast<Bytes16>(v != 0);
    return (v & opaque) | (d & ~opaque);
}

[[gnu::always_inline]] inline Bytes16 loadReversed16(const uint8_t* lastOfSixteen)
{
    const Bytes16 v = load16(lastOfSixteen - 15);
    return __builtin_shufflevector(v, v, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
}

// A picture row step of 32 bytes where the target has 32-byte registers;
// whatever is left over goes 16 bytes at a time.
template <int Width, bool Overlay>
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
                const Bytes32 opaque = reinterpret_cast<Bytes32>(v != 0);
                v = (v & opaque) | (d & ~opaque);
            }
            __builtin_memcpy(out + k, &v, sizeof v);
        }
    }
    for (; k < count; k += 16) {
        Bytes16 v = loadReversed16(last - k);
        if constexpr (Overlay)
            v = merge16(v, load16(out + k));
        store16(out + k, v);
    }
}

// A 24-byte row as two 16-byte halves that share their middle eight bytes:
// both read before either is written, so the shared bytes come out the same.
[[gnu::always_inline]] inline void mergeRow16(uint8_t* row, Bytes16 s0, Bytes16 s1)
{
    const Bytes16 d0 = merge16(s0, load16(row));
    const Bytes16 d1 = merge16(s1, load16(row + 8));
    store16(row, d0);
    store16(row + 8, d1);
}

[[gnu::always_inline]] inline void mergeRowsBody(uint8_t* row, const uint8_t* sprite, int first, int last)
{
    for (int r = first; r <= last; ++r, row -= kRowStep) {
        const uint8_t* s = sprite + r * kSpriteRow;
        mergeRow16(row, load16(s), load16(s + 8));
    }
}

[[gnu::always_inline]] inline void mergeRowPairsBody(uint8_t* row, const uint8_t* body, const uint8_t* top,
                                                     int first, int last, int topFirst, int topLast)
{
    mergeRowsBody(row, body, first, topFirst - 1);
    row -= (topFirst - first) * kRowStep;
    for (int r = topFirst; r <= topLast; ++r, row -= kRowStep) {
        const uint8_t* b = body + r * kSpriteRow;
        const uint8_t* t = top + r * kSpriteRow;
        mergeRow16(row, merge16(load16(t), load16(b)), merge16(load16(t + 8), load16(b + 8)));
    }
    mergeRowsBody(row, body, topLast + 1, last);
}

// The entry points of one instruction set: WIDTH is the picture copies' step.
#define WOBBLIX_BLIT_ENTRY_POINTS(SET, WIDTH, TARGET)                                                             \
    TARGET void copyReversed_##SET(uint8_t* out, const uint8_t* last, int count)                                 \
    {                                                                                                             \
        reversedBody<WIDTH, false>(out, last, count);                                                             \
    }                                                                                                             \
    TARGET void overlayReversed_##SET(uint8_t* out, const uint8_t* last, int count)                              \
    {                                                                                                             \
        reversedBody<WIDTH, true>(out, last, count);                                                              \
    }                                                                                                             \
    TARGET void mergeRows_##SET(uint8_t* row, const uint8_t* sprite, int first, int last)                        \
    {                                                                                                             \
        mergeRowsBody(row, sprite, first, last);                                                                  \
    }                                                                                                             \
    TARGET void mergeRowPairs_##SET(uint8_t* row, const uint8_t* body, const uint8_t* top, int first, int last,  \
                                    int topFirst, int topLast)                                                    \
    {                                                                                                             \
        mergeRowPairsBody(row, body, top, first, last, topFirst, topLast);                                        \
    }                                                                                                             \
    constexpr BlitKernels k_##SET = {#SET, copyReversed_##SET, overlayReversed_##SET, mergeRows_##SET,            \
                                     mergeRowPairs_##SET};

WOBBLIX_BLIT_ENTRY_POINTS(vector, 16, )
#if WOBBLIX_X86_BLITS
WOBBLIX_BLIT_ENTRY_POINTS(ssse3, 16, __attribute__((target("ssse3"))))
WOBBLIX_BLIT_ENTRY_POINTS(avx2, 32, __attribute__((target("avx2"))))
#endif
#undef WOBBLIX_BLIT_ENTRY_POINTS

#endif  // WOBBLIX_VECTOR_BLITS

struct KernelList {
    const BlitKernels* sets[4];
    int count;
};

KernelList findKernels()
{
    KernelList list{{&kPlain}, 1};
#if WOBBLIX_VECTOR_BLITS
    list.sets[list.count++] = &k_vector;
#if WOBBLIX_X86_BLITS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("ssse3"))
        list.sets[list.count++] = &k_ssse3;
    if (__builtin_cpu_supports("avx2"))
        list.sets[list.count++] = &k_avx2;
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
