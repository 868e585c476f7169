/*
 * Opens a database by its URL and lends connections out through a pool. `open_` counts idle and
 * lent connections together; `acquire` takes an idle one or raises the count and opens another,
 * and the lease's destructor gives the connection or its place back. The mutex guards `idle_` and
 * `open_`.
 */
#include "platform/board/storage.h"

#include <ctime>
#include <stdexcept>

std::unique_ptr<Database> openDatabase(const std::string& url)
{
    constexpr std::string_view kSqlite = "sqlite:";
    if (url.compare(0, kSqlite.size(), kSqlite) == 0 && url.size() > kSqlite.size())
        return openSqlite(url.substr(kSqlite.size()));
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
        return openPostgres(url);
    throw std::runtime_error("'" + url + "' is neither sqlite:PATH nor postgresql://...");
}

DatabasePool::DatabasePool(std::string url, size_t size) : url_(std::move(url)), size_(size ? size : 1)
{
    // The first connection creates or upgrades the schema, and shows at once
    // whether the database can be reached at all.
    idle_.push_back(openDatabase(url_));
    open_ = 1;
}

DatabasePool::Lease DatabasePool::acquire()
{
    std::unique_lock<std::mutex> lock(mutex_);
    freed_.wait(lock, [this] { return !idle_.empty() || open_ < size_; });
    if (!idle_.empty()) {
        std::unique_ptr<Database> db = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(db));
    }
    // The place is claimed before unlocking, so the slow opening holds nobody up and cannot take
    // the pool past `size_`.
    ++open_;
    lock.unlock();
    try {
        return Lease(*this, openDatabase(url_));
    } catch (...) {
        lock.lock();
        // Without giving the place back, each failed opening would shrink the pool for good.
        --open_;
        freed_.notify_one();
        throw;
    }
}

DatabasePool::Lease::~Lease()
{
    std::lock_guard<std::mutex> lock(pool_.mutex_);
    if (broken_ || !db_)
        --pool_.open_;
    else
        pool_.idle_.push_back(std::move(db_));
    pool_.freed_.notify_one();
}

std::string utcNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}
