/*
 * Tests a limit on posts per address over a sliding minute, partly with time points passed in so
 * that no test has to wait. allow() says whether one more post fits, and key() turns an address
 * into the text it is counted under.
 */
#include <gtest/gtest.h>

#include "platform/board/rate_limit.h"

namespace {

using std::chrono::seconds;

TEST(BoardRateLimit, ThirtyAMinuteThenRefusedUntilTheOldestAges)
{
    RateLimit limit(30);
    const auto start = RateLimit::Clock::time_point{} + seconds(1000);
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(limit.allow("192.0.2.1", start + seconds(i))) << i;
    EXPECT_FALSE(limit.allow("192.0.2.1", start + seconds(40)));
    EXPECT_TRUE(limit.allow("192.0.2.2", start + seconds(40))) << "another address has its own count";
    // The refusal at second 40 must not count: with the 29 posts from seconds 1 to 29 it would
    // make 30 again and refuse this one.
    EXPECT_TRUE(limit.allow("192.0.2.1", start + seconds(60))) << "the first post is a minute old";
    EXPECT_FALSE(limit.allow("192.0.2.1", start + seconds(60)));
}

TEST(BoardRateLimit, ZeroTurnsItOff)
{
    RateLimit limit(0);
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(limit.allow("192.0.2.1"));
}

TEST(BoardRateLimit, AddressesAreCountedByWhatAClientHolds)
{
    // IPv6 addresses share a count by their first 64 bits.
    const struct {
        const char* address;
        const char* key;
    } cases[] = {
        {"192.0.2.7", "192.0.2.7"},
        {"::ffff:192.0.2.7", "192.0.2.7"},
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"2001:db8:1:2:ffff::1", "2001:db8:1:2::/64"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RateLimit::key(c.address), c.key) << c.address;
}

TEST(BoardRateLimit, ManyAddressesStayWithinTheTable)
{
    // A full table must drop entries, not refuse newcomers.
    RateLimit limit(1, 100);
    const auto now = RateLimit::Clock::now();
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(limit.allow("10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256), now));
    EXPECT_LE(limit.addresses(), 100u);
}

}  // namespace
