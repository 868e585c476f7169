/*
 * Checks a board's address, posts a replay to it over HTTP and turns whatever comes back into a
 * `PostAnswer` with words for the player. `parseBoardAddress` comes first and yields the parts
 * `postReplay` builds its request from. During the exchange, callbacks limit the answer's size
 * while a watchdog thread limits total time and bytes received; the outcome is judged only after
 * that thread is joined. Text from the board that is shown goes through `printableLine` or a
 * narrow character check.
 */
#include "platform/desktop/board_client.h"

#include <httplib.h>

#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/desktop/tcp_received.h"

namespace {

// Only `text` is lowered, so `start` must be given in lower case. The cast matters because
// `tolower` is undefined for negative values other than EOF.
bool startsWithNoCase(std::string_view text, std::string_view start)
{
    if (text.size() < start.size())
        return false;
    for (size_t i = 0; i < start.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != start[i])
            return false;
    return true;
}

// ASCII only and the same in every locale, unlike `std::isalnum`.
bool isAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// True for empty text; callers that need at least one character test for that themselves.
bool allOf(std::string_view text, bool (*good)(char))
{
    for (char c : text)
        if (!good(c))
            return false;
    return true;
}

// A path's characters that need no escaping in a request line.
bool pathChar(char c)
{
    // '%' is let through, so escapes already present in the path stay as they are.
    return isAlnum(c) || std::string_view("-._~!$&'()*+,;=:@/%").find(c) != std::string_view::npos;
}

// Ids and tokens go into links and into a command line the player may paste
// into a shell, so only characters that mean nothing there are taken.
bool tokenChar(char c)
{
    return isAlnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '+' || c == '/' || c == '=';
}

bool idChar(char c)
{
    return isAlnum(c) || c == '-' || c == '_';
}

// Works byte by byte: a space becomes %20, and a two-byte UTF-8 letter such as C3 A9 becomes
// %C3%A9.
std::string percentEncoded(std::string_view text)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        if (isAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            // Where `char` is signed, a byte from 0x80 up would be negative and index before the
            // digits.
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += kDigits[byte >> 4];
            out += kDigits[byte & 15];
        }
    }
    return out;
}

// 20000 gives "20 s", while 1500 gives "1500 ms" rather than a rounded figure.
std::string seconds(int ms)
{
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// The reason a refusal's JSON gives, when it gives one.
std::string boardReason(const std::string& body)
{
    // With exceptions off, a body that is not JSON yields a discarded value, which is no object,
    // so such a body simply gives no reason.
    const nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
    if (answer.is_object() && answer.contains("error") && answer["error"].is_string()) {
        std::string reason = printableLine(answer["error"].get<std::string>());
        if (!reason.empty())
            return reason;
    }
    return {};
}

// Takes whole numbers only: 3.0 is refused. `high` must not be negative, as it is compared as
// unsigned, and `out` may have been overwritten even when the answer is false.
bool readInteger(const nlohmann::json& object, const char* key, int64_t low, int64_t high, int64_t& out)
{
    if (!object.contains(key) || !object[key].is_number_integer())
        return false;
    const nlohmann::json& value = object[key];
    // An unsigned beyond int64_t would wrap if read as signed.
    if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(high))
        return false;
    out = value.get<int64_t>();
    return out >= low && out <= high;
}

bool readWord(const nlohmann::json& object, const char* key, size_t longest, bool (*good)(char), std::string& out)
{
    if (!object.contains(key) || !object[key].is_string())
        return false;
    out = object[key].get<std::string>();
    return !out.empty() && out.size() <= longest && allOf(out, good);
}

// The answer to a post that was taken: what the player is told rests on it,
// so anything out of its shape makes the whole answer unreadable.
bool readTaken(const std::string& body, bool withToken, PostAnswer& answer, std::string& why)
{
    // Each failure sets `why` and yields false through the comma operator. `answer` is filled
    // along the way, so after a failure it may hold some of the fields and must be thrown away.
    constexpr int64_t kLargest = int64_t{1} << 53;  // beyond it JSON numbers lose digits
    constexpr size_t kMostGames = 16;
    const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return why = "it is no JSON object", false;
    if (!readWord(json, "id", 128, idChar, answer.run))
        return why = "it has no readable run id", false;
    // A delete token is demanded only for a newly stored run; for one already posted its absence
    // is no error.
    if (withToken && !readWord(json, "deleteToken", 256, tokenChar, answer.deleteToken))
        return why = "it has no readable delete token", false;
    if (!json.contains("games") || !json["games"].is_array() || json["games"].empty() ||
        json["games"].size() > kMostGames)
        return why = "it lists no games", false;
    for (const nlohmann::json& entry : json["games"]) {
        PostedGame game;
        int64_t type = 0;
        // `of` has to be read before `rank`, because it is the upper bound for it: rank 5 of 4
        // makes the answer unreadable. The short-circuit keeps that order and stops at the first
        // bad field.
        if (!entry.is_object() || !readInteger(entry, "type", 1, 2, type) ||
            !readWord(entry, "well", 16, isAlnum, game.well) || (game.well != "classic" && game.well != "christmas") ||
            !readInteger(entry, "score", 0, kLargest, game.score) ||
            !readInteger(entry, "level", 0, kLargest, game.level) ||
            !readInteger(entry, "endTick", 0, kLargest, game.endTick) ||
            !readInteger(entry, "of", 1, kLargest, game.of) || !readInteger(entry, "rank", 1, game.of, game.rank))
            return why = "a game in it is not one the game could have played", false;
        game.type = static_cast<int>(type);
        answer.games.push_back(std::move(game));
    }
    return true;
}

// Headers past this are no board's: its answers carry a handful.
constexpr uint64_t kHeaderBytes = 64 * 1024;
// At loopback speed a flood brings a few megabytes in this time.
constexpr std::chrono::milliseconds kWatchInterval{10};

std::string transportReason(httplib::Error error, const BoardLimits& limits)
{
    switch (error) {
    case httplib::Error::Connection:
        return "no connection could be made";
    case httplib::Error::ConnectionTimeout:
        return "no connection within " + seconds(limits.connectMs);
    case httplib::Error::Read:
        return "the connection broke, or the board said nothing for " + seconds(limits.readMs);
    case httplib::Error::Write:
        return "the replay could not be sent whole: the connection broke";
    case httplib::Error::SSLConnection:
        return "no secure connection could be made";
    case httplib::Error::SSLLoadingCerts:
        return "this computer's trusted certificates could not be loaded";
    case httplib::Error::SSLServerVerification:
        return "its certificate cannot be trusted (no known authority vouches for it under this name)";
    default:
        return "the exchange failed (" + httplib::to_string(error) + ")";
    }
}

}  // namespace

// Port 0 means the scheme's own port and is left out of the text.
std::string BoardAddress::base() const
{
    std::string text = https ? "https://" : "http://";
    text += host;
    if (port)
        text += ":" + std::to_string(port);
    return text + prefix;
}

// `out` is assigned only at the very end, so a refused address leaves the caller's value as it
// was; `error` then says why.
bool parseBoardAddress(std::string_view text, BoardAddress& out, std::string& error)
{
    BoardAddress address;
    std::string_view rest;
    if (startsWithNoCase(text, "https://")) {
        rest = text.substr(8);
    } else if (startsWithNoCase(text, "http://")) {
        address.https = false;
        rest = text.substr(7);
    } else {
        error = "a board's address starts with https:// or http://";
        return false;
    }
    // Without a slash `find` answers npos; bringing that down to the size gives an empty path
    // instead of making `substr` throw. A '?' straight after the host stays in this part and fails
    // the host or port check.
    const size_t pathAt = std::min(rest.find('/'), rest.size());
    std::string_view authority = rest.substr(0, pathAt);
    std::string_view path = rest.substr(pathAt);
    if (authority.find('@') != std::string_view::npos) {
        error = "a board's address holds no user name or password";
        return false;
    }
    std::string_view host, port;
    // An IPv6 address has colons of its own, so a port is looked for only after the bracket. The
    // host keeps its brackets, which lets a port be appended to it later without ambiguity.
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        host = authority.substr(0, close == std::string_view::npos ? authority.size() : close + 1);
        const std::string_view inside = host.size() >= 2 ? host.substr(1, host.size() - 2) : std::string_view();
        if (close == std::string_view::npos || inside.empty() ||
            !allOf(inside, [](char c) { return isHex(c) || c == ':' || c == '.'; })) {
            error = "'" + std::string(host) + "' is no IPv6 address";
            return false;
        }
        authority.remove_prefix(host.size());
        if (!authority.empty() && authority[0] != ':') {
            error = "the address has something after its host that is no port";
            return false;
        }
        port = authority.empty() ? authority : authority.substr(1);
    } else {
        const size_t colon = std::min(authority.find(':'), authority.size());
        host = authority.substr(0, colon);
        // With no colon, `colon` is already the size, and the clipping keeps `substr` within range
        // and the port empty. Only the first colon splits, so "host:1:2" leaves "1:2", which is no
        // number.
        port = authority.substr(std::min(colon + 1, authority.size()));
        if (host.empty() || !allOf(host, [](char c) { return isAlnum(c) || c == '-' || c == '.'; })) {
            error = host.empty() ? "the address names no host" : "'" + std::string(host) + "' is no host name";
            return false;
        }
        if (colon < authority.size() && port.empty()) {
            error = "the address has a ':' but no port";
            return false;
        }
    }
    if (!port.empty()) {
        int number = 0;
        // 65536 marks a bad port and sticks: once the number is past 65535, later digits no longer
        // multiply it, so a long string cannot overflow. "8x80" goes 8, 65536, 65536, 65536.
        for (const char c : port)
            number = c >= '0' && c <= '9' && number <= 65535 ? number * 10 + (c - '0') : 65536;
        // Refusing a written 0 keeps that value free to mean that no port was given.
        if (number < 1 || number > 65535) {
            error = "the port is a whole number from 1 to 65535, not '" + printableLine(port, 20) + "'";
            return false;
        }
        address.port = number;
    }
    // The character check below would refuse these two as well; testing them first gives the
    // player a clearer reason.
    if (path.find_first_of("?#") != std::string_view::npos) {
        error = "a board's address has no '?' or '#' part";
        return false;
    }
    if (!allOf(path, pathChar)) {
        error = "the address's path has characters a link cannot carry";
        return false;
    }
    // `postReplay` appends a path that starts with a slash, so one kept here would be doubled. A
    // lone "/" ends up as an empty prefix.
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    address.host = host;
    address.prefix = path;
    out = std::move(address);
    return true;
}

// Sets the outcome only for 200, 201 and the 4xx statuses. Every other ending returns with the
// outcome `PostAnswer` starts with and a reason in words.
PostAnswer postReplay(const BoardAddress& board, const std::string& name, const std::string& replay,
                      const BoardLimits& limits)
{
    PostAnswer answer;
    const int port = board.port ? board.port : board.https ? 443 : 80;
    httplib::Client client((board.https ? "https://" : "http://") + board.host + ":" + std::to_string(port));
    if (!client.is_valid()) {
        answer.reason = "no connection could be set up";
        return answer;
    }
    client.set_connection_timeout(std::chrono::milliseconds(limits.connectMs));
    client.set_read_timeout(std::chrono::milliseconds(limits.readMs));
    client.set_write_timeout(std::chrono::milliseconds(limits.readMs));
    client.set_keep_alive(false);
    // A board that moved says so in words: the replay goes nowhere the player did not name.
    client.set_follow_location(false);
    // The path is already encoded: a second pass would turn the %20 of a name into %2520.
    client.set_url_encode(false);
    client.enable_server_certificate_verification(true);

    std::string body;
    bool tooLarge = false;
    httplib::Request request;
    request.method = "POST";
    request.path = board.prefix + "/api/runs?name=" + percentEncoded(name);
    request.headers = {{"Accept", "application/json"}, {"User-Agent", "wobblix/" WOBBLIX_VERSION}};
    request.body = replay;
    request.set_header("Content-Type", "text/plain");
    // Runs once the headers are in, before the body, and ends the exchange by answering false. A
    // length that is no number, or too big for 64 bits, counts as too large; a missing one is left
    // for the receiver to judge.
    request.response_handler = [&](const httplib::Response& response) {
        const std::string length = response.get_header_value("Content-Length");
        uint64_t bytes = 0;
        const auto [end, failed] = std::from_chars(length.data(), length.data() + length.size(), bytes);
        tooLarge = !length.empty() && (failed != std::errc() || bytes > limits.answerBytes);
        return !tooLarge;
    };
    // Counts what really arrives, so it also covers answers without a declared length. The test
    // comes before the append, which keeps `body` from growing past `answerBytes`.
    request.content_receiver = [&](const char* data, size_t size, uint64_t, uint64_t) {
        tooLarge = body.size() + size > limits.answerBytes;
        if (!tooLarge)
            body.append(data, size);
        return !tooLarge;
    };

    // The timeouts bound each read, and the receiver the body; the watchdog
    // bounds the rest. A board that sends a byte now and then would keep the
    // player waiting, and one that sends header lines without end would fill
    // the memory, since the library keeps every header it is sent.
    std::atomic<int> socket{-1};
    // The descriptor is stored here by the sending side and read by the watchdog, hence the
    // atomic.
    client.set_socket_options([&](int fd) { socket = fd; });
    // This bounds everything received on the socket, headers and transfer framing included, so it
    // lies above the body's own limit. With `answerBytes` at 65536 it comes to 131072 + 65536 =
    // 196608.
    const uint64_t mostReceived = 2 * limits.answerBytes + kHeaderBytes;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool late = false;
    bool flooded = false;
    std::thread watchdog([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.totalMs);
        std::unique_lock lock(mutex);
        // A wait that times out answers false and leads into the checks, about every 10 ms; once
        // `done` is set it answers true and the thread ends.
        while (!finished.wait_for(lock, kWatchInterval, [&] { return done; })) {
            late = std::chrono::steady_clock::now() >= deadline;
            flooded = tcpBytesReceived(socket) > mostReceived;
            if (late || flooded) {
                // Stopping the client from here makes the blocked `send` in the other thread
                // return with a failure.
                client.stop();
                return;
            }
        }
    });
    httplib::Response response;
    httplib::Error error = httplib::Error::Success;
    const bool sent = client.send(request, response, error);
    {
        // Setting `done` under the mutex closes the gap between the watchdog's test of it and its
        // going to sleep, in which the notification would be lost.
        const std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_one();
    // After the join `late` and `flooded` can be read without the lock. A thread still joinable
    // when destroyed would end the program.
    watchdog.join();

    // The order matters: an exchange cut off here or by the callbacks also makes `send` fail, and
    // checking `sent` first would report a broken connection instead of the real cause.
    if (late) {
        answer.reason = "the board took longer than " + seconds(limits.totalMs) + " to answer";
        return answer;
    }
    if (tooLarge || flooded) {
        answer.status = response.status;
        answer.reason = "its answer is larger than the " + std::to_string(limits.answerBytes / 1024) +
                        " KiB an answer to a post can be";
        return answer;
    }
    if (!sent) {
        answer.reason = transportReason(error, limits);
        return answer;
    }
    answer.status = response.status;
    const int status = response.status;
    if (status == 201 || status == 200) {
        std::string why;
        // Read into a separate answer, so that a half-read one does not leave a run id or games
        // beside the failure reason.
        PostAnswer taken;
        if (!readTaken(body, status == 201, taken, why)) {
            answer.reason = "the board's answer (HTTP " + std::to_string(status) + ") cannot be read: " + why;
            return answer;
        }
        // Moved field by field because `answer` already holds the status, which `taken` lacks.
        answer.run = std::move(taken.run);
        answer.games = std::move(taken.games);
        answer.deleteToken = std::move(taken.deleteToken);
        answer.outcome = status == 201 ? PostAnswer::Outcome::Posted : PostAnswer::Outcome::AlreadyPosted;
        return answer;
    }
    const std::string reason = boardReason(body);
    // The board's own words come first; the fixed ones stand in only when its body gave none. For
    // 429 the waiting time is added in either case.
    if (status >= 400 && status < 500) {
        answer.outcome = PostAnswer::Outcome::Refused;
        if (!reason.empty()) {
            answer.reason = reason;
        } else if (status == 413) {
            answer.reason = "the replay is larger than the board takes";
        } else if (status == 429) {
            answer.reason = "it takes no more posts from this address for now";
        } else {
            answer.reason = "HTTP " + std::to_string(status);
        }
        if (status == 429) {
            // The header may also hold a date, which fails the digit check and gives the general
            // advice. "120" becomes "; try again in 120 s".
            const std::string wait = response.get_header_value("Retry-After");
            answer.reason += !wait.empty() && wait.size() <= 6 && allOf(wait, [](char c) { return c >= '0' && c <= '9'; })
                                 ? "; try again in " + wait + " s"
                                 : "; try again in a minute";
        }
        return answer;
    }
    // Redirects are not followed, so the new place is only reported, after cleaning, for the
    // player to decide on.
    if (status >= 300 && status < 400) {
        const std::string to = printableLine(response.get_header_value("Location"), 200);
        answer.reason = "the board answered HTTP " + std::to_string(status) +
                        (to.empty() ? std::string(" and says it moved") : ": it moved to " + to);
        return answer;
    }
    answer.reason = "the board answered HTTP " + std::to_string(status) + (reason.empty() ? "" : ": " + reason);
    return answer;
}

// Makes one displayable line of text that need not be valid UTF-8. Each control character, layout
// character or malformed byte becomes one U+FFFD, so the reader sees that something stood there.
std::string printableLine(std::string_view text, size_t maxCodePoints)
{
    static const char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    size_t count = 0;
    size_t at = 0;
    while (at < text.size()) {
        // Tested only while text remains, so a text of exactly the limit gets no ellipsis: with 3,
        // "abc" stays whole and "abcd" becomes "abc…". The result can thus be one code point
        // longer than the limit.
        if (count == maxCodePoints) {
            out += "\xE2\x80\xA6";  // …
            break;
        }
        const auto lead = static_cast<unsigned char>(text[at]);
        // The lead byte's top bits give the length: 110 for two bytes, 1110 for three, 11110 for
        // four. A continuation byte in this place matches none and gets 0, meaning malformed.
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        uint32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // The bound on `at + length` keeps the loop below from reading past the end when the text
        // stops mid-character.
        bool good = length > 0 && at + length <= text.size();
        for (size_t i = 1; good && i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            good = (next & 0xC0) == 0x80;
            // Each continuation byte adds six bits: C3 A9 starts as 3, then 3 * 64 + 41 = 233,
            // which is U+00E9.
            code = code << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points past Unicode are no UTF-8.
        static const uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        // `kLeast` is indexed by length: C0 AF decodes to 0x2F, below the 0x80 that two bytes must
        // reach, and is refused.
        good = good && code >= kLeast[length] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
        // What turns the text around or breaks the line hides what follows.
        const bool layout = code == 0x061C || code == 0x200E || code == 0x200F || code == 0x2028 || code == 0x2029 ||
                            (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
        if (good && !control && !layout)
            out.append(text.substr(at, length));
        else
            out += kReplacement;
        // A well-formed character is skipped whole even when it was replaced. A malformed one
        // moves on by a single byte, so in C3 41 the 'A' after the broken lead is kept.
        at += good ? length : 1;
        ++count;
    }
    return out;
}
