// Every route of the board, in one place.
//
// [SECTION] Answers
// [SECTION] Reading the boards and the runs
// [SECTION] Posting and removing runs
// [SECTION] The routes
#include <httplib.h>

#include <charconv>
#include <nlohmann/json.hpp>

#include "platform/board/names.h"
#include "platform/board/pages.h"
#include "platform/board/secrets.h"
#include "platform/board/server.h"
#include "platform/board/site_routes.h"

using nlohmann::json;

namespace {

// --- [SECTION] Answers -------------------------------------------------------

// ASCII only, and no <, > or & even inside strings, so no byte of a name
// can be taken for markup or a direction mark by whatever shows it raw.
std::string jsonText(const json& body)
{
    const std::string text = body.dump(-1, ' ', true);
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '<': out += "\\u003c"; break;
        case '>': out += "\\u003e"; break;
        case '&': out += "\\u0026"; break;
        default: out += c;
        }
    }
    return out;
}

void sendJson(httplib::Response& res, int status, const json& body)
{
    res.status = status;
    res.set_content(jsonText(body), "application/json");
}

void sendError(httplib::Response& res, int status, const std::string& what)
{
    sendJson(res, status, json{{"error", what}});
}

json gameJson(const RunGame& game)
{
    return json{{"type", game.type},   {"well", game.well},   {"score", game.score}, {"level", game.level},
                {"endTick", game.endTick}, {"rank", game.rank}, {"of", game.of}};
}

json gamesJson(const std::vector<RunGame>& games)
{
    json list = json::array();
    for (const RunGame& game : games)
        list.push_back(gameJson(game));
    return list;
}

// A whole decimal number from lo to hi, or `fallback` when the parameter is
// absent; false for anything else.
bool queryNumber(const httplib::Request& req, const char* key, int64_t lo, int64_t hi, int64_t fallback,
                 int64_t& out)
{
    if (!req.has_param(key)) {
        out = fallback;
        return true;
    }
    const std::string text = req.get_param_value(key);
    // from_chars takes a minus sign but no plus sign or leading space, and reports overflow as an
    // error. It stops at the first character that doesn't fit, so "20x" parses as 20 and is
    // refused by the check on `end`. `out` may already hold a number when the range check fails,
    // so callers must not use it after false.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() && out >= lo && out <= hi;
}

// The address a post is counted against: the peer, or behind a trusted
// proxy the address that proxy appended last, which the client cannot forge.
std::string clientAddress(const Board& board, const httplib::Request& req)
{
    if (board.trustProxy && req.has_header("X-Forwarded-For")) {
        std::string chain = req.get_header_value("X-Forwarded-For");
        const size_t comma = chain.rfind(',');
        std::string last = comma == std::string::npos ? chain : chain.substr(comma + 1);
        const size_t first = last.find_first_not_of(" \t");
        const size_t end = last.find_last_not_of(" \t");
        if (first != std::string::npos)
            return last.substr(first, end - first + 1);
    }
    return req.remote_addr;
}

// --- [SECTION] Reading the boards and the runs --------------------------------

std::string boardBody(Board& board, const std::string& mode, int64_t limit, int64_t offset)
{
    // The mode has been checked by getBoard, so a key looks like "MODE?20&0"; page keys in the
    // same cache begin with "page:" and stay apart.
    const std::string key = mode + "?" + std::to_string(limit) + "&" + std::to_string(offset);
    // The number is asked for on each request, even when the body is cached, since another server
    // on the same database may have changed the boards. Requests arriving together share one such
    // read.
    const int64_t generation = board.cache.generation([&board] { return board.db.acquire()->generation(); });
    std::string body;
    if (board.cache.find(key, generation, body))
        return body;
    // Read after the generation, so the rows are at least that new.
    const BoardRows page = board.db.acquire()->board(mode, limit, offset);
    json entries = json::array();
    for (const BoardEntry& entry : page.entries)
        entries.push_back(json{{"rank", entry.rank},
                               {"name", entry.name},
                               {"score", entry.score},
                               {"level", entry.level},
                               {"endTick", entry.endTick},
                               {"run", entry.run},
                               {"postedAt", entry.postedAt}});
    body = jsonText(json{{"mode", page.mode}, {"total", page.total}, {"entries", entries}});
    // Filed under the number read before the rows. If a post lands in between, the body is newer
    // than its number, which does no harm: the next request sees a higher number and builds it
    // again. Reading the number last could keep old rows under a new one.
    board.cache.store(key, generation, body);
    return body;
}

void getBoard(Board& board, const httplib::Request& req, httplib::Response& res)
{
    const std::string mode = req.matches[1];
    // Checked before the cache and the database are touched, so unknown names cost no query and
    // take no cache slot.
    if (!isBoardMode(mode))
        return sendError(res, 404, "there is no board '" + mode + "'");
    int64_t limit = 0;
    int64_t offset = 0;
    if (!queryNumber(req, "limit", 1, 100, 20, limit))
        return sendError(res, 400, "limit is a whole number from 1 to 100");
    if (!queryNumber(req, "offset", 0, 1000000000, 0, offset))
        return sendError(res, 400, "offset is a whole number from 0");
    res.set_content(boardBody(board, mode, limit, offset), "application/json");
}

void getRun(Board& board, const httplib::Request& req, httplib::Response& res)
{
    const std::string id = req.matches[1];
    auto db = board.db.acquire();
    const std::optional<RunInfo> run = plausibleRunId(id) ? db->run(id) : std::nullopt;
    if (!run)
        return sendError(res, 404, "there is no such run");
    sendJson(res, 200,
             json{{"id", run->id},
                  {"name", run->name},
                  {"postedAt", run->postedAt},
                  {"ticks", run->ticks},
                  {"games", gamesJson(run->games)}});
}

void getReplay(Board& board, const httplib::Request& req, httplib::Response& res)
{
    const std::string id = req.matches[1];
    auto db = board.db.acquire();
    const std::optional<std::string> replay = plausibleRunId(id) ? db->replay(id) : std::nullopt;
    if (!replay)
        return sendError(res, 404, "there is no such run");
    // The id has passed plausibleRunId, so it holds only letters, digits, '-' and '_' and cannot
    // break out of the quoted file name.
    res.set_header("Content-Disposition", "attachment; filename=\"" + id + ".wob\"");
    // A run's bytes never change: the player's second visit costs a 304.
    sendAnswer(req, res, 200, "text/plain; charset=utf-8", std::move(*replay));
}

// --- [SECTION] The pages ----------------------------------------------------------

// A page's HTML, made once per change to the boards; "" (not kept) for a
// page that is not there.
template <class Make>
std::string cachedPage(Board& board, const std::string& key, Make make)
{
    // One lease serves both the generation and `make`, which gets it as an argument. `make` must
    // not acquire another: with every connection leased to requests doing the same, they would
    // wait for each other forever. The generation is read first for the same reason as in
    // boardBody.
    auto db = board.db.acquire();
    const int64_t generation = db->generation();
    std::string html;
    if (board.cache.find(key, generation, html))
        return html;
    html = make(db);
    // Missing pages are left out so that requests for made-up ids or far pages cannot use up the
    // cache's limited slots.
    if (!html.empty())
        board.cache.store(key, generation, html);
    return html;
}

void sendMissingPage(const httplib::Request& req, httplib::Response& res, const std::string& what)
{
    sendPage(req, res, 404, errorPage("Not found", what));
}

void getFrontPage(Board& board, const httplib::Request& req, httplib::Response& res)
{
    // Each board is read in its own transaction, so a post between two reads may show in one and
    // not the other; the generation it bumps then replaces the page.
    sendPage(req, res, 200, cachedPage(board, "page:/", [](DatabasePool::Lease& db) {
                 std::vector<BoardRows> boards;
                 for (std::string_view mode : kBoardModes)
                     boards.push_back(db->board(std::string(mode), kFrontPageRows, 0));
                 return frontPage(boards);
             }));
}

void getBoardPage(Board& board, const httplib::Request& req, httplib::Response& res)
{
    const std::string mode = req.matches[1];
    if (!isBoardMode(mode))
        return sendMissingPage(req, res, "There is no such board.");
    int64_t page = 0;
    if (!queryNumber(req, "page", 1, 100000000, 1, page))
        return sendPage(req, res, 400, errorPage("No such page", "A page of a board is a whole number from 1."));
    const std::string html =
        cachedPage(board, "page:/boards/" + mode + "?" + std::to_string(page), [&](DatabasePool::Lease& db) {
            // Page 1 starts at offset 0, page 2 at kBoardPageRows. The rows are read even for a
            // page past the end, because their total is what tells whether the page exists.
            const BoardRows rows = db->board(mode, kBoardPageRows, (page - 1) * kBoardPageRows);
            return page > boardPageCount(rows.total) ? std::string() : boardPage(rows, page);
        });
    if (html.empty())
        return sendMissingPage(req, res, "This board has fewer pages than that.");
    sendPage(req, res, 200, html);
}

void getRunPage(Board& board, const httplib::Request& req, httplib::Response& res)
{
    const std::string id = req.matches[1];
    if (!plausibleRunId(id))
        return sendMissingPage(req, res, "There is no such run on this board.");
    const std::string html = cachedPage(board, "page:/runs/" + id, [&](DatabasePool::Lease& db) {
        const std::optional<RunInfo> run = db->run(id);
        return run ? runPage(*run) : std::string();
    });
    if (html.empty())
        return sendMissingPage(req, res, "There is no such run on this board; it may have been taken off.");
    sendPage(req, res, 200, html);
}

// --- [SECTION] Posting and removing runs --------------------------------------

json postAnswer(const RunInfo& run)
{
    return json{{"id", run.id}, {"games", gamesJson(run.games)}};
}

void postRun(Board& board, const httplib::Request& req, httplib::Response& res)
{
    // Counted before anything else is looked at, so a refused name or replay uses up the allowance
    // just as a stored run does.
    if (!board.rateLimit.allow(clientAddress(board, req))) {
        res.set_header("Retry-After", "60");
        return sendError(res, 429, "too many posts from this address: try again in a minute");
    }
    std::string why;
    if (!req.has_param("name"))
        return sendError(res, 400, "the post needs ?name=NAME");
    const std::string name = req.get_param_value("name");
    if (!validName(name, why))
        return sendError(res, 400, why);
    if (req.body.size() > kMaxReplayBytes)
        return sendError(res, 413, "a replay is at most 1 MiB");

    const std::string digest = sha256Hex(req.body);
    {
        // A replay already stored is answered without the cost of verifying it again, and without
        // a delete token. The block ends the lease, so no connection is held while the verifier
        // works.
        auto db = board.db.acquire();
        if (const std::optional<RunInfo> known = db->findByDigest(digest))
            return sendJson(res, 200, postAnswer(*known));
    }

    CheckedReplay verdict;
    bool busy = false;
    // A false return has two meanings: `busy` says the check never ran and the same post may
    // succeed later, otherwise `why` tells what failed. A replay that was checked and turned down
    // returns true with `accepted` false, so both tests are needed.
    if (!board.verifier.verify(req.body, verdict, why, busy)) {
        if (busy) {
            res.set_header("Retry-After", "5");
            return sendError(res, 503, "the board is busy checking other runs: try again shortly");
        }
        return sendError(res, 422, why);
    }
    if (!verdict.accepted)
        return sendError(res, 422, verdict.refusal);
    if (verdict.games.empty())
        return sendError(res, 422, "the replay holds no game that scored");

    // Only the token's digest goes into the run. The token itself leaves in this answer and cannot
    // be recovered afterwards.
    const std::string token = newDeleteToken();
    const NewRun run{.id = newRunId(),
                     .digest = digest,
                     .name = name,
                     .tokenDigest = sha256Hex(token),
                     .ticks = verdict.ticks,
                     .replay = req.body,
                     .games = verdict.games};
    bool created = false;
    auto db = board.db.acquire();
    // Two posts of the same bytes can both miss the lookup above and both be verified. The unique
    // digest lets one in; the other gets the stored run with `created` false, and so 200 and no
    // token, since the token it made belongs to no run.
    const RunInfo stored = db->addRun(run, created);
    json answer = postAnswer(stored);
    if (created)
        answer["deleteToken"] = token;
    sendJson(res, created ? 201 : 200, answer);
}

void deleteRun(Board& board, const httplib::Request& req, httplib::Response& res)
{
    const std::string id = req.matches[1];
    auto db = board.db.acquire();
    const std::optional<std::string> stored = plausibleRunId(id) ? db->tokenDigest(id) : std::nullopt;
    if (!stored)
        return sendError(res, 404, "there is no such run");
    // Both sides are SHA-256 digests in hex, so the lengths match whatever the client sent and the
    // comparison says nothing about the token's length.
    if (!sameSecret(sha256Hex(req.get_header_value("Wobblix-Delete-Token")), *stored))
        return sendError(res, 403, "that is not this run's delete token");
    // The result is not needed: if another request removed the run since the lookup, it is gone
    // all the same and 204 still holds.
    db->remove(id);
    res.status = 204;
}

}  // namespace

// --- [SECTION] The routes ------------------------------------------------------

int64_t BoardCache::generation(const std::function<int64_t()>& read)
{
    // Callers share reads, but each needs one that started after it arrived, or it could miss a
    // change made just before. Say read 5 is running: a caller arriving now needs 6, so the end of
    // 5 does not satisfy it. One of the waiters then starts read 6 and the rest take its result.
    // However many requests come at once, one read runs at a time.
    std::unique_lock<std::mutex> lock(readMutex_);
    const uint64_t needed = readsStarted_ + 1;
    while (readsDone_ < needed) {
        if (reading_) {
            readDone_.wait(lock);
            continue;
        }
        reading_ = true;
        const uint64_t mine = ++readsStarted_;
        // Unlocked during the query so that others can arrive and queue; `reading_` keeps them
        // from starting a second read.
        lock.unlock();
        int64_t value = 0;
        try {
            value = read();
        } catch (...) {
            // The error goes to the caller that ran the read. readsDone_ stays put, so a woken
            // waiter starts a new read with a higher number instead of taking a value that never
            // came. Without the reset and the wake-up they would wait forever.
            lock.lock();
            reading_ = false;
            readDone_.notify_all();
            throw;
        }
        lock.lock();
        reading_ = false;
        readsDone_ = mine;
        lastRead_ = value;
        readDone_.notify_all();
    }
    return lastRead_;
}

bool BoardCache::find(const std::string& key, int64_t generation, std::string& out)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // All bodies held belong to one generation, so a single comparison rules out the whole cache.
    // An older number misses as well as a newer one.
    if (generation != generation_)
        return false;
    const auto found = bodies_.find(key);
    if (found == bodies_.end())
        return false;
    out = found->second;
    return true;
}

void BoardCache::store(const std::string& key, int64_t generation, std::string body)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A slow request may arrive with a number already overtaken; its body is dropped rather than
    // wiping out newer ones. A higher number empties the cache, which is also what frees slots
    // once it is full.
    if (generation != generation_) {
        if (generation < generation_)
            return;
        bodies_.clear();
        generation_ = generation;
    }
    // Bounded by the keys a client can ask for: 4 modes x 100 limits x any
    // offset, so offsets beyond what is held are not kept.
    if (bodies_.size() < 4096)
        bodies_[key] = std::move(body);
}

void addRoutes(httplib::Server& server, Board& board)
{
    // The handlers keep a reference to `board`, so it must outlive the server.
    const auto route = [&board](void (*handler)(Board&, const httplib::Request&, httplib::Response&)) {
        return [&board, handler](const httplib::Request& req, httplib::Response& res) { handler(board, req, res); };
    };
    server.Get("/healthz", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok\n", "text/plain"); });
    server.Get("/", route(getFrontPage));
    server.Get(R"(/boards/([^/]+))", route(getBoardPage));
    // The dot is left out of the id so that "/runs/ID.wob" does not match here; cpp-httplib takes
    // the first pattern that fits, and this one stands before the replay's.
    server.Get(R"(/runs/([^/.]+))", route(getRunPage));
    server.Get(R"(/api/boards/([^/]+))", route(getBoard));
    server.Get(R"(/api/runs/([^/]+))", route(getRun));
    server.Get(R"(/runs/([^/]+)\.wob)", route(getReplay));
    server.Post("/api/runs", route(postRun));
    server.Delete(R"(/api/runs/([^/]+))", route(deleteRun));
}
