// A real wobblix-board server for a test: started on a free port, stopped
// with SIGTERM (or killed) when the test is done with it.
#pragma once

#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_process.h"

extern char** environ;

// Owns one child process. A positive pid_ means a child that has not been waited for yet, and
// stop() is the one place that waits for it.
class BoardServer {
public:
    // A failed start does not throw, so callers test up() first. Passing `extra` replaces the
    // default options instead of adding to them.
    BoardServer(const std::string& db, std::vector<std::string> extra = {"--posts-per-minute", "0"})
    {
        log_ = (logDir_.path() / "server.log").string();
        std::vector<std::string> args = {WOBBLIX_BOARD, "serve", "--listen", "127.0.0.1:0", "--db", db};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        // argv points into the strings of `args`, so `args` must be complete by now and outlive
        // the spawn.
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard error becomes the log, which is where the constructor looks for the port.
        posix_spawn_file_actions_addopen(&actions, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        const std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+)");
        // Port 0 lets the system choose, so the real number is known only from the log. 200 looks
        // 25 ms apart give the server about five seconds; after that port_ stays 0 and up() is
        // false.
        for (int i = 0; i < 200 && pid_ > 0 && port_ == 0; ++i) {
            std::smatch match;
            const std::string text = log();
            if (std::regex_search(text, match, listening))
                port_ = std::stoi(match[1]);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    BoardServer(const BoardServer&) = delete;
    BoardServer& operator=(const BoardServer&) = delete;
    // SIGKILL cannot be ignored, so the wait inside stop() does not hang on a stuck server. After
    // an earlier stop() this does nothing.
    ~BoardServer() { stop(SIGKILL); }

    bool up() const { return port_ > 0; }
    int port() const { return port_; }
    std::string log() const { return readFileBytes(log_); }

    // Each call makes a separate client, so threads need not share one.
    std::unique_ptr<httplib::Client> client() const
    {
        auto client = std::make_unique<httplib::Client>("127.0.0.1", port_);
        client->set_read_timeout(60, 0);
        return client;
    }

    // The server's exit status, or -1 when it did not exit by itself.
    int stop(int signal = SIGTERM)
    {
        if (pid_ <= 0)
            return status_;
        kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        // Once waited for, the process number may be reused, so it is forgotten before a later
        // stop() could signal it.
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }

private:
    TempDir logDir_;
    std::string log_;
    pid_t pid_ = -1;
    int port_ = 0;
    int status_ = -1;
};
