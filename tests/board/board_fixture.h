// A fresh, empty board database of either backend for a test. PostgreSQL
// cases run when WOBBLIX_TEST_POSTGRES names a server (the ctest entry
// starts a throwaway one), and are skipped otherwise.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <pqxx/pqxx>
#include <string>

#include "platform/board/storage.h"
#include "tests/support/run_process.h"

enum class Backend { Sqlite, Postgres };

inline std::string backendName(const testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

class FreshDatabase {
public:
    // Skips the test (by the caller's GTEST_SKIP) when `url()` is empty.
    explicit FreshDatabase(Backend backend)
    {
        if (backend == Backend::Sqlite) {
            url_ = "sqlite:" + (dir_.path() / "board.sqlite").string();
            return;
        }
        const char* server = std::getenv("WOBBLIX_TEST_POSTGRES");
        if (!server || !*server)
            return;
        url_ = server;
        pqxx::connection conn(url_);
        pqxx::work work(conn);
        work.exec("DROP TABLE IF EXISTS entries, runs, board_schema, board_generation CASCADE");
        work.commit();
    }
    const std::string& url() const { return url_; }
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    std::string url_;
};
