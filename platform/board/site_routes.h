// The site as HTTP answers: the game at /play/ (the folder given with
// --site), the board's own style and pictures at /static/, and the pages,
// each with its ETag, gzipped when the browser takes it.
#pragma once

#include <string>

#include "platform/board/site_files.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

// Loaded once at start and kept for the server's life.
struct Site {
    SiteFiles play;  // empty when the board serves no game
    SiteFiles statics;
};

// A file as it was loaded: 304 when the browser has it.
void sendSiteFile(const httplib::Request& req, httplib::Response& res, const SiteFile& file);
// A body made for this request, hashed and gzipped now: a page, a replay.
void sendAnswer(const httplib::Request& req, httplib::Response& res, int status, std::string type, std::string body);
void sendPage(const httplib::Request& req, httplib::Response& res, int status, std::string html);

// /play/..., /static/... and /api/info; called once, before the server listens.
void addSiteRoutes(httplib::Server& server, const Site& site);
