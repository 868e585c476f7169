// Files served as they were when the server started: the game's site from a
// folder, and the board's own style and pictures built into the program.
// Each is read once, hashed for its ETag and gzipped once, so a request only
// picks the bytes to send. A name is found only if it was a regular file
// inside the folder at start: there is nothing to walk out of.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

struct SiteFile {
    std::string type;  // Content-Type
    std::string body;
    std::string gzipped;  // empty when gzip would not save enough to matter
    std::string etag;     // quoted, from the content's hash
    std::string gzipEtag; // the same with "-gz": the gzipped bytes differ
};

struct SiteLimits {
    size_t maxFiles = 4096;
    uint64_t maxFileBytes = 64u << 20;
    uint64_t maxTotalBytes = 256u << 20;
    int maxDepth = 16;
};

// What to send for one request.
struct SiteReply {
    int status;  // 200 or 304
    std::string_view type;
    std::string_view body;  // empty for 304
    std::string_view etag;  // of the representation sent, gzipped or not
    bool gzip;
};

class SiteFiles {
public:
    // Reads every regular file below `dir`, skipping symbolic links and names
    // that start with a dot. False, with the reason, when the folder cannot be
    // read or holds more than the limits allow.
    bool loadFolder(const std::filesystem::path& dir, std::string& error, const SiteLimits& limits = {});
    // Adds one file by its name below the root, "board.css".
    void add(std::string name, std::string body);

    // The file a request path names, relative to where the files are served:
    // "" and names ending in '/' mean their index.html. Null for anything not
    // loaded, and for names with empty, "." or ".." segments or backslashes.
    const SiteFile* find(std::string_view path) const;

    size_t size() const { return files_.size(); }

private:
    std::map<std::string, SiteFile, std::less<>> files_;
    uint64_t totalBytes_ = 0;
};

// The type a file name's extension gives; application/octet-stream else.
std::string_view siteFileType(std::string_view name);

// A file ready to serve: its hash and, for types that shrink, its gzip.
SiteFile makeSiteFile(std::string_view name, std::string body);
SiteFile makeSiteFile(std::string type, std::string body, bool compressible, int level = 9);

// gzip, as a browser reads it with Content-Encoding: gzip; level 1 (fast)
// to 9 (small).
std::string gzipBytes(std::string_view data, int level = 9);
// The quoted ETag of some bytes.
std::string contentEtag(std::string_view data);

// Whether an Accept-Encoding header allows gzip (q=0 refuses, * counts).
bool acceptsGzip(std::string_view acceptEncoding);
// Whether an If-None-Match header names this ETag (weakly; * matches all).
bool etagMatches(std::string_view ifNoneMatch, std::string_view etag);

// 304 when the browser has it, else the gzipped or plain body.
SiteReply siteReply(const SiteFile& file, std::string_view acceptEncoding, std::string_view ifNoneMatch);
