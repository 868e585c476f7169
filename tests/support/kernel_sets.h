// Runs a test on every set of blit loops in turn: the plain one every build
// has and the vector ones, so that a fault in any of them fails a test. A set
// this build or this CPU lacks is skipped, and says so.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "render/back_buffer.h"

class EachKernelSet : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        previous_ = blitKernelsName();
        if (!useBlitKernels(GetParam()))
            GTEST_SKIP() << "no " << GetParam() << " loops in this build or on this CPU";
    }
    void TearDown() override { useBlitKernels(previous_.c_str()); }

private:
    std::string previous_;
};

inline auto everyKernelSet()
{
    return ::testing::Values("plain", "vector", "ssse3", "avx2");
}

inline std::string kernelSetName(const ::testing::TestParamInfo<const char*>& info)
{
    return info.param;
}
