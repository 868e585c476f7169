// The single-instance socket, with real sockets in a private folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sdl/single_instance.h"

namespace fs = std::filesystem;

namespace {

// The path into a socket address, refused (never cut) when it does not fit.
void setSocketPath(sockaddr_un& address, const std::string& path)
{
    ASSERT_LT(path.size(), sizeof address.sun_path) << path;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
}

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
        setSocketPath(address, socketPath().c_str());
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        ::shutdown(fd, SHUT_WR);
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
            setSocketPath(address, socketPath().c_str());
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

// --- Clients that would hold up the game ----------------------------------------

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A connection that does not wait: -1 while the backlog is full.
int connectNow(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    setSocketPath(address, path.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the other side has closed the connection, waiting at most `waitMs`.
bool closedByPeer(int fd, int waitMs)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0)
        return false;
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 0 || (p.revents & (POLLHUP | POLLERR));
}

enum class Attack { Idle, Slow, Flood, Garbage };

// One attacker: keeps doing its one thing to the socket until told to stop
// (or, should the game hang, for three seconds at most), connecting again
// whenever the game closes on it.
void attack(Attack kind, const std::string& path, const std::atomic<bool>& stop)
{
    const auto giveUp = Clock::now() + std::chrono::seconds(3);
    std::vector<int> open;
    size_t sent = 0;
    while (!stop && Clock::now() < giveUp) {
        if (kind == Attack::Flood) {
            // As many connections as the game will take, as fast as it can.
            if (const int fd = connectNow(path); fd >= 0)
                open.push_back(fd);
            else
                std::this_thread::yield();
            if (open.size() > 64) {
                ::close(open.front());
                open.erase(open.begin());
            }
            continue;
        }
        if (open.empty()) {
            if (const int fd = connectNow(path); fd >= 0)
                open.push_back(fd);
            else
                std::this_thread::sleep_for(milliseconds(1));
            sent = 0;
            continue;
        }
        const int fd = open.front();
        if (kind == Attack::Idle) {
            if (!closedByPeer(fd, 5))
                continue;
        } else if (kind == Attack::Slow) {
            // The right request, one byte every 15 ms.
            const char byte = SingleInstance::kRequest[sent++ % (sizeof SingleInstance::kRequest - 1)];
            if (::send(fd, &byte, 1, MSG_NOSIGNAL) == 1 && !closedByPeer(fd, 15))
                continue;
        } else {
            const char junk[] = "wobblix raise 1\nwobblix rai\0\xff";
            if (::send(fd, junk, sizeof junk, MSG_NOSIGNAL) > 0 && !closedByPeer(fd, 1))
                continue;
        }
        ::close(fd);
        open.clear();
    }
    for (int fd : open)
        ::close(fd);
}

TEST_F(SingleInstanceTest, NoClientHoldsUpTheGamesTicks)
{
    // The game looks at its socket between ticks; whatever clients of the
    // same user do to it, a tick must never wait long for it. The bound is
    // far above the few hundred microseconds a look takes, so that a loaded
    // machine never trips it; a hang overshoots it by seconds.
    const struct {
        const char* name;
        Attack kind;
        int attackers;
    } cases[] = {
        {"eight idle clients", Attack::Idle, 8},
        {"four slow clients", Attack::Slow, 4},
        {"a flood of connections", Attack::Flood, 2},
        {"clients sending garbage", Attack::Garbage, 4},
    };
    constexpr auto kTick = milliseconds(10);
    constexpr auto kLongestGap = milliseconds(200);
    SingleInstance game;
    ASSERT_EQ(game.start(folder()), Outcome::Claimed);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> stop{false};
        std::vector<std::thread> attackers;
        for (int i = 0; i < c.attackers; ++i)
            attackers.emplace_back(attack, c.kind, socketPath(), std::cref(stop));

        Clock::duration longestGap{};
        std::vector<Clock::duration> looks;
        const auto end = Clock::now() + milliseconds(1500);
        auto lastTick = Clock::now();
        while (Clock::now() < end) {
            const auto before = Clock::now();
            game.takeRaiseRequest();
            looks.push_back(Clock::now() - before);
            std::this_thread::sleep_until(lastTick + kTick);
            const auto tick = Clock::now();
            longestGap = std::max(longestGap, tick - lastTick);
            lastTick = tick;
        }
        stop = true;
        for (std::thread& t : attackers)
            t.join();
        const auto us = [](Clock::duration d) {
            return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
        };
        std::sort(looks.begin(), looks.end());
        std::printf("%s: a look at the socket takes %lld us (median), %lld us (99%%), %lld us at most; "
                    "longest gap between ticks %lld us (%lld us due)\n",
                    c.name, static_cast<long long>(us(looks[looks.size() / 2])),
                    static_cast<long long>(us(looks[looks.size() * 99 / 100])),
                    static_cast<long long>(us(looks.back())), static_cast<long long>(us(longestGap)),
                    static_cast<long long>(us(kTick)));
        EXPECT_LT(longestGap, kLongestGap);

        // Once they are gone, a second start is answered as ever.
        Serving running(game);
        SingleInstance second;
        EXPECT_EQ(second.start(folder()), Outcome::Signalled);
    }
}

// Runs one start in a child process, which an alarm ends should the start
// hang; answers its outcome (-1 for a hang) and how long it took.
std::pair<int, milliseconds> startInChild(const std::string& folder)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {-2, {}};
    const auto began = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(10);
        SingleInstance second;
        const char outcome = static_cast<char>(second.start(folder));
        ::_exit(::write(fds[1], &outcome, 1) == 1 ? 0 : 1);
    }
    ::close(fds[1]);
    char outcome = -1;
    const bool answered = ::read(fds[0], &outcome, 1) == 1;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return {answered ? outcome : -1, std::chrono::duration_cast<milliseconds>(Clock::now() - began)};
}

TEST_F(SingleInstanceTest, ASecondStartGivesUpOnAGameThatDoesNotAnswer)
{
    // A stopped game (SIGSTOP, a debugger) takes connections into its
    // backlog until it is full, and answers none; a start that hangs holds
    // the lock. A second start waits about two seconds in all, then says the
    // game does not answer, and no second game runs.
    enum class Stuck { BacklogFull, NeverAnswers, LockHeld };
    const struct {
        const char* name;
        Stuck stuck;
    } cases[] = {
        {"a full backlog", Stuck::BacklogFull},
        {"a connection never answered", Stuck::NeverAnswers},
        {"the lock held by a start that hangs", Stuck::LockHeld},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> held;
        if (c.stuck == Stuck::LockHeld) {
            const int lock = ::open((folder_ / "wobblix.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_EQ(::flock(lock, LOCK_EX), 0);
            held.push_back(lock);
        } else {
            // A listening socket nobody serves: the stopped game.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            setSocketPath(address, socketPath().c_str());
            ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ASSERT_EQ(::listen(fd, 4), 0);
            held.push_back(fd);
            for (int client; c.stuck == Stuck::BacklogFull && (client = connectNow(socketPath())) >= 0;)
                held.push_back(client);
        }
        const auto [outcome, took] = startInChild(folder());
        EXPECT_EQ(outcome, static_cast<int>(Outcome::NotAnswering));
        EXPECT_GE(took, milliseconds(1500));
        EXPECT_LT(took, milliseconds(4000));
        for (int fd : held)
            ::close(fd);
        fs::remove(socketPath());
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
