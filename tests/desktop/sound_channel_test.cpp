// One sound at a time, as the handheld plays them.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/sound_channel.h"

namespace {

const uint8_t kLong[] = {'a', 'a', 'a', 'a', 'a', 'a'};
const uint8_t kShort[] = {'b', 'b'};
const Clip kA{kLong, sizeof kLong};
const Clip kB{kShort, sizeof kShort};

// The buffer starts as '?', so a byte that mix leaves unwritten fails the comparison, and '.'
// marks the silence it fills in.
std::string mixed(SoundChannel& channel, size_t size)
{
    std::string out(size, '?');
    channel.mix(reinterpret_cast<uint8_t*>(out.data()), size, '.');
    return out;
}

TEST(SoundChannel, PlaysOnceThenSilence)
{
    SoundChannel channel;
    EXPECT_EQ(mixed(channel, 3), "...");
    channel.start(kA, false);
    EXPECT_EQ(mixed(channel, 4), "aaaa");
    EXPECT_TRUE(channel.playing());
    // Two of the six bytes are left, so one call has to cover both the clip's end and the silence
    // after it.
    EXPECT_EQ(mixed(channel, 4), "aa..");
    EXPECT_FALSE(channel.playing());
}

TEST(SoundChannel, RequestsWhileASoundPlays)
{
    // dropIfBusy gives the new sound up; without it the new one replaces the old.
    const struct {
        bool dropIfBusy;
        bool started;
        const char* heard;
    } cases[] = {
        {true, false, "aaaaaa.."},
        {false, true, "aabb...."},
    };
    for (const auto& c : cases) {
        SoundChannel channel;
        channel.start(kA, false);
        // Two bytes go out first so that the request comes mid-clip: a drop leaves four more 'a',
        // a replacement gives "bb" at once.
        std::string heard = mixed(channel, 2);
        EXPECT_EQ(channel.start(kB, c.dropIfBusy), c.started);
        heard += mixed(channel, 6);
        EXPECT_EQ(heard, c.heard) << "dropIfBusy " << c.dropIfBusy;
    }
}

TEST(SoundChannel, DropIfBusyStartsWhenNothingPlays)
{
    SoundChannel channel;
    channel.start(kB, false);
    mixed(channel, 2);  // ran out exactly
    // The channel must count as free although no mix has come up short yet.
    EXPECT_TRUE(channel.start(kA, true));
    EXPECT_EQ(mixed(channel, 1), "a");
}

}  // namespace
