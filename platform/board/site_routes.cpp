#include "platform/board/site_routes.h"

#include <httplib.h>

#include <memory>

#include "platform/board/pages.h"

namespace {

// Kept by the browser but asked about each time: an unchanged file costs a
// 304 and no body, and a new build is seen at once.
constexpr const char* kCacheControl = "no-cache";

// The body goes out through a provider of known length: the library then
// sends it as it is, never compressing it a second time.
void sendReply(httplib::Response& res, const SiteReply& reply, std::shared_ptr<const void> keep)
{
    res.status = reply.status;
    res.set_header("ETag", std::string(reply.etag));
    res.set_header("Cache-Control", kCacheControl);
    res.set_header("Vary", "Accept-Encoding");
    res.set_header("X-Content-Type-Options", "nosniff");
    if (reply.status == 304 || reply.body.empty())
        return;
    if (reply.gzip)
        res.set_header("Content-Encoding", "gzip");
    const std::string_view body = reply.body;
    res.set_content_provider(body.size(), std::string(reply.type),
                             [body, keep](size_t offset, size_t length, httplib::DataSink& sink) {
                                 sink.write(body.data() + offset, length);
                                 return true;
                             });
}

void sendMissing(const httplib::Request& req, httplib::Response& res, const char* what)
{
    sendPage(req, res, 404, errorPage("Not found", what));
}

}  // namespace

void sendSiteFile(const httplib::Request& req, httplib::Response& res, const SiteFile& file)
{
    sendReply(res, siteReply(file, req.get_header_value("Accept-Encoding"), req.get_header_value("If-None-Match")),
              nullptr);
}

void sendAnswer(const httplib::Request& req, httplib::Response& res, int status, std::string type, std::string body)
{
    // Level 6: the answer is made anew for each request, and the last few
    // per cent are not worth the time.
    auto file = std::make_shared<const SiteFile>(makeSiteFile(std::move(type), std::move(body), true, 6));
    // Only what is there can be "not modified".
    const std::string ifNoneMatch = status == 200 ? req.get_header_value("If-None-Match") : "";
    SiteReply reply = siteReply(*file, req.get_header_value("Accept-Encoding"), ifNoneMatch);
    if (reply.status == 200)
        reply.status = status;
    sendReply(res, reply, file);
}

void sendPage(const httplib::Request& req, httplib::Response& res, int status, std::string html)
{
    sendAnswer(req, res, status, "text/html; charset=utf-8", std::move(html));
}

void addSiteRoutes(httplib::Server& server, const Site& site)
{
    server.Get("/api/info", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-cache");
        res.set_content("{\"board\": \"wobblix-board\"}", "application/json");
    });
    // The game's own page finds its files beside it only below /play/.
    server.Get("/play", [](const httplib::Request& req, httplib::Response& res) {
        const size_t query = req.target.find('?');
        res.set_redirect(query == std::string::npos ? "/play/" : "/play/" + req.target.substr(query), 301);
    });
    server.Get(R"(/play/(.*))", [&site](const httplib::Request& req, httplib::Response& res) {
        if (site.play.size() == 0)
            return sendMissing(req, res, "This board serves the boards alone; the game is not installed here.");
        const SiteFile* file = site.play.find(req.matches[1].str());
        if (!file)
            return sendMissing(req, res, "There is no such file in the game.");
        sendSiteFile(req, res, *file);
    });
    server.Get(R"(/static/(.*))", [&site](const httplib::Request& req, httplib::Response& res) {
        const SiteFile* file = req.matches[1].length() ? site.statics.find(req.matches[1].str()) : nullptr;
        if (!file)
            return sendMissing(req, res, "There is no such file.");
        sendSiteFile(req, res, *file);
    });
}
