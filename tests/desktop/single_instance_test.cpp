// The single-instance socket, with real sockets in a private folder.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/single_instance.h"

namespace fs = std::filesystem;

namespace {

using Outcome = SingleInstance::Outcome;

// Serves a running game's socket on a thread of its own while it lives, the
// way the game's loop does; counts the raise requests it took.
class Serving {
public:
    explicit Serving(SingleInstance& game)
        : thread_([this, &game] {
              while (!done_)
                  if (game.takeRaiseRequest())
                      ++raised_;
          })
    {
    }
    ~Serving() { stop(); }
    int stop()
    {
        done_ = true;
        if (thread_.joinable())
            thread_.join();
        return raised_;
    }

private:
    std::atomic<bool> done_{false};
    std::atomic<int> raised_{0};
    std::thread thread_;
};

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept short: a socket path has room for about a hundred bytes.
        folder_ = fs::temp_directory_path() / ("wbx-" + std::to_string(::getpid()) + "-" +
                                               std::to_string(std::random_device{}() % 100000));
        fs::create_directories(folder_);
        fs::permissions(folder_, fs::perms::owner_all);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    std::string folder() const { return folder_.string(); }
    std::string socketPath() const { return (folder_ / "wobblix.socket").string(); }

    // Connects by hand and sends `bytes`; answers what came back before the
    // other side closed.
    std::string sendRaw(const std::string& bytes, SingleInstance& server)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socketPath().c_str());
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        lastRaise_ = server.takeRaiseRequest();
        std::string answer;
        char chunk[64];
        ssize_t n;
        while ((n = ::recv(fd, chunk, sizeof chunk, 0)) > 0)
            answer.append(chunk, static_cast<size_t>(n));
        ::close(fd);
        return answer;
    }

    fs::path folder_;
    bool lastRaise_ = false;
};

TEST_F(SingleInstanceTest, FirstStartClaimsAnOwnerOnlySocket)
{
    SingleInstance first;
    ASSERT_EQ(first.start(folder()), Outcome::Claimed);
    struct stat info{};
    ASSERT_EQ(::lstat(socketPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(first.takeRaiseRequest());
}

TEST_F(SingleInstanceTest, SecondStartAsksTheRunningOneToRaiseItsWindow)
{
    SingleInstance first;
    ASSERT_EQ(first.start(folder()), Outcome::Claimed);
    Serving running(first);
    SingleInstance second;
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(second.start(folder()), Outcome::Signalled);
    // It had its answer, so it did not sit out the wait for one.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(1500));
    EXPECT_EQ(running.stop(), 1);
    // The running one keeps its socket.
    EXPECT_TRUE(fs::exists(socketPath()));
}

TEST_F(SingleInstanceTest, LeavesTheSocketWhenItEnds)
{
    {
        SingleInstance first;
        ASSERT_EQ(first.start(folder()), Outcome::Claimed);
    }
    EXPECT_FALSE(fs::exists(socketPath()));
    SingleInstance next;
    EXPECT_EQ(next.start(folder()), Outcome::Claimed);
}

TEST_F(SingleInstanceTest, TakesOverWhatACrashedRunLeftBehind)
{
    // A bound socket nobody listens on, as a killed game leaves it; and a
    // plain file where the socket should be.
    for (const bool plainFile : {false, true}) {
        if (plainFile) {
            std::FILE* f = std::fopen(socketPath().c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fclose(f);
        } else {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strcpy(address.sun_path, socketPath().c_str());
            ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ::close(fd);
        }
        SingleInstance game;
        ASSERT_EQ(game.start(folder()), Outcome::Claimed) << (plainFile ? "plain file" : "dead socket");
        Serving running(game);
        SingleInstance second;
        EXPECT_EQ(second.start(folder()), Outcome::Signalled);
    }
}

TEST_F(SingleInstanceTest, AcceptsNothingButTheOneRequest)
{
    SingleInstance first;
    ASSERT_EQ(first.start(folder()), Outcome::Claimed);
    const std::string request = SingleInstance::kRequest;
    const struct {
        std::string bytes;
        bool raises;
    } cases[] = {
        {request, true},
        {"hello\n", false},
        {request.substr(0, request.size() - 1), false},  // cut short
        {request + "more", false},
        {request + request, false},
        {std::string("wobblix raise 2\n"), false},
    };
    for (const auto& c : cases) {
        const std::string answer = sendRaw(c.bytes, first);
        EXPECT_EQ(lastRaise_, c.raises) << c.bytes;
        EXPECT_EQ(answer, c.raises ? SingleInstance::kAnswer : "") << c.bytes;
    }
}

TEST_F(SingleInstanceTest, StartsAtTheSameMomentNeverBothWin)
{
    for (int round = 0; round < 5; ++round) {
        constexpr int kStarts = 6;
        std::vector<std::unique_ptr<SingleInstance>> games;
        for (int i = 0; i < kStarts; ++i)
            games.push_back(std::make_unique<SingleInstance>());
        std::vector<Outcome> outcomes(kStarts, Outcome::Unavailable);
        std::unique_ptr<std::atomic<bool>[]> ready(new std::atomic<bool>[kStarts]);
        for (int i = 0; i < kStarts; ++i)
            ready[i] = false;
        std::atomic<int> finished{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> starts;
        for (int i = 0; i < kStarts; ++i)
            starts.emplace_back([&, i] {
                while (!go) {
                }
                outcomes[i] = games[i]->start(folder());
                ready[i] = true;
                ++finished;
            });
        go = true;
        // Whoever won serves the others while they wait for an answer.
        while (finished < kStarts)
            for (int i = 0; i < kStarts; ++i)
                if (ready[i])
                    games[i]->takeRaiseRequest();
        for (std::thread& t : starts)
            t.join();
        int claimed = 0;
        for (Outcome o : outcomes) {
            EXPECT_NE(o, Outcome::Unavailable);
            claimed += o == Outcome::Claimed;
        }
        EXPECT_EQ(claimed, 1) << "round " << round;
    }
}

TEST_F(SingleInstanceTest, NoFolderMeansNoGuard)
{
    SingleInstance game;
    EXPECT_EQ(game.start(""), Outcome::Unavailable);
    EXPECT_EQ(game.start((folder_ / "missing").string()), Outcome::Unavailable);
    EXPECT_EQ(game.start("/" + std::string(200, 'x')), Outcome::Unavailable);
}

}  // namespace
