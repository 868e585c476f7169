// The site over real HTTP, through the same library the board serves with:
// a body gzipped twice or not at all, a lost ETag, a way out of the game's
// folder or a redirect that drops the replay are what a browser would meet.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/board/board_static.h"
#include "platform/board/site_routes.h"
#include "tests/support/gunzip.h"

namespace {

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

void waitUntilRunning(httplib::Server& server)
{
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class SiteServer : public testing::Test {
protected:
    void SetUp() override
    {
        site_.play.add("index.html", repeated("<p>the game's page</p>\n", 50));
        site_.play.add("wobblix.js", repeated("console.log('the glue');\n", 50));
        site_.play.add("wobblix.wasm", repeated(std::string("\0asm\1\0\0\0", 8), 500));
        addBoardStaticFiles(site_.statics);
        addSiteRoutes(server_, site_);
        server_.Get("/gone", [](const httplib::Request& req, httplib::Response& res) {
            sendPage(req, res, 404, "<p>gone</p>");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        waitUntilRunning(server_);
    }
    void TearDown() override
    {
        server_.stop();
        thread_.join();
    }

    httplib::Result get(const std::string& path, const httplib::Headers& headers = {})
    {
        httplib::Client client("127.0.0.1", port_);
        client.set_decompress(false);
        return client.Get(path, headers);
    }

    Site site_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

TEST_F(SiteServer, FilesGoOutGzippedOnceWithTheirTags)
{
    const struct {
        const char* path;
        const char* type;
        const char* name;
    } files[] = {
        {"/play/", "text/html; charset=utf-8", "index.html"},
        {"/play/wobblix.js", "text/javascript; charset=utf-8", "wobblix.js"},
        {"/play/wobblix.wasm", "application/wasm", "wobblix.wasm"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.path);
        const SiteFile& file = *site_.play.find(f.name);
        auto res = get(f.path, {{"Accept-Encoding", "gzip, deflate, br"}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), f.type);
        EXPECT_EQ(res->get_header_value_count("Content-Encoding"), 1u);
        EXPECT_EQ(res->get_header_value("Content-Encoding"), "gzip");
        EXPECT_EQ(gunzip(res->body), file.body);
        EXPECT_EQ(res->get_header_value("ETag"), file.gzipEtag);
        EXPECT_EQ(res->get_header_value("Cache-Control"), "no-cache");
        EXPECT_EQ(res->get_header_value("Vary"), "Accept-Encoding");

        // Coming back: nothing to download.
        auto again = get(f.path, {{"Accept-Encoding", "gzip, deflate, br"}, {"If-None-Match", file.gzipEtag}});
        ASSERT_TRUE(again);
        EXPECT_EQ(again->status, 304);
        EXPECT_TRUE(again->body.empty());

        // A browser that takes brotli alone gets the plain bytes, not the
        // library's own compression of them.
        auto plain = get(f.path, {{"Accept-Encoding", "br"}});
        ASSERT_TRUE(plain);
        EXPECT_FALSE(plain->has_header("Content-Encoding"));
        EXPECT_EQ(plain->body, file.body);
        EXPECT_EQ(plain->get_header_value("ETag"), file.etag);
    }
}

TEST_F(SiteServer, NothingOutsideTheFilesIsReached)
{
    const struct {
        const char* path;
        int status;
    } cases[] = {
        {"/play/index.html", 200},
        {"/play/missing.js", 404},
        {"/play/../index.html", 404},
        {"/play/%2e%2e/%2e%2e/etc/passwd", 404},
        {"/play//etc/passwd", 404},
        {"/play/..%2findex.html", 404},
        {"/static/board.css", 200},
        {"/static/", 404},
        {"/static/../play/index.html", 404},
    };
    for (const auto& c : cases) {
        auto res = get(c.path);
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, c.status) << c.path;
        if (c.status == 404) {
            EXPECT_NE(res->body.find("<h1>Not found</h1>"), std::string::npos) << c.path;
        }
    }
}

TEST_F(SiteServer, TheGameKeepsItsQueryThroughTheRedirect)
{
    auto res = get("/play?replay=/runs/Ab3.wob");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 301);
    EXPECT_EQ(res->get_header_value("Location"), "/play/?replay=/runs/Ab3.wob");

    auto info = get("/api/info");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->body, "{\"board\": \"wobblix-board\"}");
    EXPECT_EQ(info->get_header_value("Content-Type"), "application/json");
}

TEST_F(SiteServer, AMissingPageIsNeverNotModified)
{
    auto first = get("/gone");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 404);
    auto again = get("/gone", {{"If-None-Match", first->get_header_value("ETag")}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 404);
    EXPECT_EQ(again->body, "<p>gone</p>");
}

TEST(SiteWithoutGame, PlaySaysTheGameIsNotHere)
{
    Site site;
    httplib::Server server;
    addSiteRoutes(server, site);
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    waitUntilRunning(server);
    httplib::Client client("127.0.0.1", port);
    auto res = client.Get("/play/");
    server.stop();
    thread.join();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    EXPECT_NE(res->body.find("the game is not installed here"), std::string::npos);
}

}  // namespace
