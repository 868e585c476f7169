// The yardstick the frame and the sim are measured against: one copy of the
// 80,640-byte buffer.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "render/back_buffer.h"

// One copy of the buffer that the compiler may not drop or fold.
inline void copyBuffer(std::vector<uint8_t>& to, const std::vector<uint8_t>& from)
{
    uint8_t* out = to.data();
    const uint8_t* in = from.data();
    benchmark::DoNotOptimize(out);
    benchmark::DoNotOptimize(in);
    std::memcpy(out, in, kBufferBytes);
    benchmark::ClobberMemory();
}

// One copy's time, from the quickest of `blocks` runs of 256 copies: the
// copy as the machine does it when nothing else gets in the way.
inline double quickestBufferCopyNs(int blocks)
{
    constexpr int kCopiesABlock = 256;
    static std::vector<uint8_t> from(kBufferBytes, 7);
    static std::vector<uint8_t> to(kBufferBytes);
    double quickest = 0;
    for (int b = 0; b < blocks; ++b) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCopiesABlock; ++i)
            copyBuffer(to, from);
        const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        const double each = took.count() / kCopiesABlock;
        quickest = b == 0 || each < quickest ? each : quickest;
    }
    return quickest;
}
