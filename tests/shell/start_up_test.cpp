/*
 * Runs appMain against a fake host and checks its zero result, the order of the recorded host
 * calls and the single timer period of 40.
 */
#include <gtest/gtest.h>

#include "game/game_state.h"
#include "shell/app.h"
#include "tests/support/fake_host.h"

TEST(StartUp, RunsInOrderAndEndsWithTheQuitCode)
{
    FakeHost& fake = installFakeHost();
    fake.queue.push_back(Message{MsgStylusDown, 0, 0});
    EXPECT_EQ(appMain(), 0);
    const std::vector<std::string> expected = {"findRunningInstance", "registerWindowClass", "createWindow",
                                               "checkWindow",         "showWindow",          "updateWindow"};
    // Comparing whole vectors also catches an extra or repeated call.
    EXPECT_EQ(fake.calls, expected);
    EXPECT_EQ(fake.timerPeriods, std::vector<uint32_t>{40});
}
