#include "platform/board/server.h"

#include "platform/board/board_static.h"
#include "platform/board/pages.h"
#include "platform/board/site_routes.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "platform/board/connection_gate.h"

namespace {

// When the request being handled on this thread began, for its log line.
thread_local std::chrono::steady_clock::time_point requestStart;

void logRequest(const httplib::Request& req, const httplib::Response& res)
{
    const auto now = std::chrono::steady_clock::now();
    const double ms = requestStart.time_since_epoch().count() == 0
                          ? 0.0
                          : std::chrono::duration<double, std::milli>(now - requestStart).count();
    requestStart = {};
    gateRequestFinished(req.remote_addr, req.remote_port);
    // One write a line, so the lines of several threads never interleave;
    // the path as received, without its query, cut short and without
    // control bytes, so a visitor cannot forge log lines.
    std::string path = req.path.substr(0, 200);
    for (char& c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    char line[320];
    std::snprintf(line, sizeof line, "%s %s %d %.1f ms\n", req.method.substr(0, 10).c_str(), path.c_str(),
                  res.status, ms);
    std::fputs(line, stderr);
}

bool tooLarge(const httplib::Request& req)
{
    if (!req.has_header("Content-Length"))
        return false;
    const std::string length = req.get_header_value("Content-Length");
    return length.size() > 9 || std::strtoull(length.c_str(), nullptr, 10) > kMaxReplayBytes;
}

// Idle keep-alive connections hold a worker thread, so they are let go soon;
// a client that sends nothing at all waits in the kernel, then in the gate,
// never in a worker.
void configure(httplib::Server& server, const ServeOptions& options)
{
    const size_t workers = static_cast<size_t>(options.workers);
    server.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(10000);
    server.set_keep_alive_timeout(5);
    server.set_read_timeout(5, 0);
    server.set_write_timeout(5, 0);
    server.set_payload_max_length(kMaxReplayBytes);
    server.set_socket_options([](int sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        const int seconds = 5;
        setsockopt(sock, IPPROTO_TCP, TCP_DEFER_ACCEPT, &seconds, sizeof seconds);
    });
    // A client that asks before sending a huge body is told no at once.
    server.set_expect_100_continue_handler([](const httplib::Request& req, httplib::Response& res) {
        const int status = req.has_header("Transfer-Encoding") ? 411 : tooLarge(req) ? 413 : 100;
        // Kept for the log line, which the library writes with this answer.
        if (status != 100)
            res.status = status;
        return status;
    });
    server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        requestStart = std::chrono::steady_clock::now();
        gateRequestStarted(req.remote_addr, req.remote_port);
        res.set_header("X-Content-Type-Options", "nosniff");
        // Before the body is read: a huge one is turned away, not drained.
        // cpp-httplib reads a chunked body whole before it weighs it, so
        // a body must say its length.
        if (req.has_header("Transfer-Encoding")) {
            res.status = 411;
            res.set_header("Connection", "close");
            res.set_content(R"({"error":"send the replay with a Content-Length"})", "application/json");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (tooLarge(req)) {
            res.status = 413;
            res.set_header("Connection", "close");
            res.set_content(R"({"error":"a replay is at most 1 MiB"})", "application/json");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        // What a route answered stands, a page sent through a provider too.
        if (!res.body.empty() || res.content_length_ > 0)
            return;
        // A person who follows a stale link gets a page; a program, JSON.
        if (res.status == 404 && req.path.rfind("/api/", 0) != 0) {
            sendPage(req, res, 404, errorPage("Not found", "There is nothing at this address."));
            return;
        }
        const std::string what = res.status == 404   ? "no such page"
                                 : res.status == 413 ? "a replay is at most 1 MiB"
                                                     : "the request was not understood";
        res.set_content("{\"error\":\"" + what + "\"}", "application/json");
    });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "wobblix-board: %s\n", e.what());
        } catch (...) {
        }
        res.status = 500;
        res.set_content(R"({"error":"the board could not answer: try again later"})", "application/json");
    });
    server.set_logger(logRequest);
}

}  // namespace

int serveBoard(const ServeOptions& options)
{
    // Signals come to one thread, which stops the server; the others,
    // started after this, inherit the mask.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGTERM);
    sigaddset(&stopping, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
    signal(SIGPIPE, SIG_IGN);

    // Requests queue for a connection rather than each holding one: a
    // PostgreSQL server takes 100 by default, shared by every board on it.
    DatabasePool db(options.db, static_cast<size_t>(std::min(options.workers, 32)));
    Verifier verifier(selfProgram(), options.verifier);
    RateLimit rateLimit(options.postsPerMinute);
    Board board{.db = db, .verifier = verifier, .rateLimit = rateLimit, .trustProxy = options.trustProxy, .cache = {}};

    // Every connection is a descriptor: as many as the system lets us.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    openConnectionGate(GateLimits{});

    // The files are read before the first request, once.
    Site site;
    addBoardStaticFiles(site.statics);
    if (!options.site.empty()) {
        std::string error;
        if (!site.play.loadFolder(options.site, error)) {
            std::fprintf(stderr, "wobblix-board: the game's site: %s\n", error.c_str());
            return 1;
        }
    }

    httplib::Server server;
    configure(server, options);
    addRoutes(server, board);
    addSiteRoutes(server, site);
    // Port 0 takes any free port; the line below says which.
    const int port = options.port == 0 ? server.bind_to_any_port(options.host)
                                       : (server.bind_to_port(options.host.c_str(), options.port) ? options.port : -1);
    if (port <= 0) {
        std::fprintf(stderr, "wobblix-board: cannot listen on %s:%d\n", options.host.c_str(), options.port);
        return 1;
    }
    std::thread watcher([&server, &stopping] {
        int signal = 0;
        sigwait(&stopping, &signal);
        server.stop();
    });
    std::fprintf(stderr, "wobblix-board: listening on %s:%d\n", options.host.c_str(), port);
    const bool listened = server.listen_after_bind();
    // Stopped by a signal, or the listening failed: either way the watcher
    // must be let go.
    if (watcher.joinable()) {
        pthread_kill(watcher.native_handle(), SIGTERM);
        watcher.join();
    }
    closeConnectionGate();
    return listened ? 0 : 1;
}
