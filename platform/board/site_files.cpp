/*
 * Prepares files once as HTTP bodies and picks between the prepared forms for each request.
 * loadFolder() walks a folder and passes each accepted file to add(), which has makeSiteFile()
 * settle its type, ETag and gzipped copy before filing it under its relative name. A request then
 * goes through find() to a SiteFile, and siteReply() weighs the two request headers against it.
 * The reply holds views into that SiteFile, so the file must outlive the reply. add() changes the
 * map without a lock, so loading has to end before other threads call find().
 */
#include "platform/board/site_files.h"

#include <zlib.h>

#include <array>
#include <fstream>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

struct TypeOf {
    std::string_view extension;
    std::string_view type;
    bool compressible;
};

// Extensions here must be lower case and keep their dot, because typeOf() lowers only the name it
// is given. The last column is false for formats that are already compressed, where a gzip pass
// would cost time and save next to nothing.
constexpr std::array<TypeOf, 15> kTypes = {{
    {".html", "text/html; charset=utf-8", true},
    {".css", "text/css; charset=utf-8", true},
    {".js", "text/javascript; charset=utf-8", true},
    {".mjs", "text/javascript; charset=utf-8", true},
    {".json", "application/json", true},
    {".webmanifest", "application/manifest+json", true},
    {".wasm", "application/wasm", true},
    {".svg", "image/svg+xml", true},
    {".txt", "text/plain; charset=utf-8", true},
    {".wob", "text/plain; charset=utf-8", true},
    {".map", "application/json", true},
    {".png", "image/png", false},
    {".ico", "image/x-icon", true},
    {".woff2", "font/woff2", false},
    {".gif", "image/gif", false},
}};

const TypeOf* typeOf(std::string_view name)
{
    const size_t dot = name.rfind('.');
    const size_t slash = name.rfind('/');
    // A dot counts only in the last path segment: "v1.2/readme" has its last dot at 2 and its
    // slash at 4, so it has no extension. "app.min.JS" is looked up as ".js".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return nullptr;
    const std::string_view extension = name.substr(dot);
    for (const TypeOf& t : kTypes) {
        if (extension.size() != t.extension.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < extension.size() && same; ++i) {
            char c = extension[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            same = c == t.extension[i];
        }
        if (same)
            return &t;
    }
    return nullptr;
}

// A gzip worth sending saves at least a tenth.
bool worthIt(size_t plain, size_t packed)
{
    // Whole-number division: 1000 plain bytes need a gzip of 900 or less, since 900 + 100 <= 1000
    // but 901 + 100 is not. Below 10 bytes the tenth rounds to 0, and the gzip header and trailer
    // alone make the packed form longer.
    return packed + plain / 10 <= plain;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool sameWordIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Calls `each` with every comma-separated item, trimmed, empty ones left out.
template <class Each>
void forEachItem(std::string_view list, Each each)
{
    // " gzip, ,br" yields "gzip" and then "br". With no comma left, substr(0, npos) takes the
    // whole rest and the loop ends after it.
    while (!list.empty()) {
        const size_t comma = list.find(',');
        const std::string_view item = trimmed(list.substr(0, comma));
        if (!item.empty())
            each(item);
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
}

// q=0, q=0.0, q=0.000: refused. Anything else, or no q at all: accepted.
bool refusedByQuality(std::string_view parameters)
{
    while (!parameters.empty()) {
        const size_t semicolon = parameters.find(';');
        std::string_view p = trimmed(parameters.substr(0, semicolon));
        // The first q parameter decides. "q=0.5" loses its "0" and "." and stops at the 5, so it
        // is accepted; "q=0." has nothing left to object to, so it is refused. "q=" with no value
        // counts as accepted.
        if (p.size() >= 2 && (p[0] == 'q' || p[0] == 'Q') && p[1] == '=') {
            p.remove_prefix(2);
            if (p.empty() || p[0] != '0')
                return false;
            p.remove_prefix(1);
            if (!p.empty() && p[0] == '.')
                p.remove_prefix(1);
            for (char c : p)
                if (c != '0')
                    return false;
            return true;
        }
        if (semicolon == std::string_view::npos)
            break;
        parameters.remove_prefix(semicolon + 1);
    }
    return false;
}

}  // namespace

std::string_view siteFileType(std::string_view name)
{
    const TypeOf* t = typeOf(name);
    return t ? t->type : "application/octet-stream";
}

std::string gzipBytes(std::string_view data, int level)
{
    z_stream z{};
    // 15 window bits plus 16: a gzip header and trailer rather than zlib's.
    if (deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // The bound is asked for after deflateInit2 because it depends on the settings chosen there,
    // gzip wrapper included. With that much room a single Z_FINISH call can complete the stream,
    // so no loop is needed.
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    // Even empty input makes a non-empty gzip stream, so an empty string can stand for failure.
    // makeSiteFile() then serves the plain bytes alone.
    return status == Z_STREAM_END ? out : std::string();
}

std::string contentEtag(std::string_view data)
{
    // FNV-1a over the bytes, and the length: these tags only tell our own
    // builds apart, nobody chooses the files to collide.
    uint64_t hash = 14695981039346656037ull;
    for (char c : data) {
        // Without the cast, a platform with signed char would extend the sign of bytes from 0x80
        // up and give the same file another tag.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (int shift = 60; shift >= 0; shift -= 4)
        out += kHex[(hash >> shift) & 15];
    out += '-';
    out += std::to_string(data.size());
    out += '"';
    return out;
}

SiteFile makeSiteFile(std::string type, std::string body, bool compressible, int level)
{
    SiteFile file{.type = std::move(type), .body = std::move(body), .gzipped = {}, .etag = {}, .gzipEtag = {}};
    file.etag = contentEtag(file.body);
    if (compressible && !file.body.empty()) {
        std::string packed = gzipBytes(file.body, level);
        if (!packed.empty() && worthIt(file.body.size(), packed.size())) {
            file.gzipped = std::move(packed);
            // The closing quote is cut off and put back after the suffix: "ab-5" in quotes becomes
            // "ab-5-gz" in quotes. gzipped and gzipEtag are set together or both stay empty, which
            // siteReply() relies on.
            file.gzipEtag = file.etag.substr(0, file.etag.size() - 1) + "-gz\"";
        }
    }
    return file;
}

SiteFile makeSiteFile(std::string_view name, std::string body)
{
    const TypeOf* t = typeOf(name);
    return makeSiteFile(std::string(t ? t->type : "application/octet-stream"), std::move(body), t && t->compressible);
}

void SiteFiles::add(std::string name, std::string body)
{
    // The type is taken from the name here, before the name is moved into the map. A second file
    // of the same name replaces the first.
    SiteFile file = makeSiteFile(name, std::move(body));
    totalBytes_ += file.body.size();
    files_.insert_or_assign(std::move(name), std::move(file));
}

// Files added before a failure stay in the object, and files from earlier calls count towards the
// limits.
bool SiteFiles::loadFolder(const fs::path& dir, std::string& error, const SiteLimits& limits)
{
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        error = dir.string() + ": not a folder";
        return false;
    }
    fs::recursive_directory_iterator it(dir, fs::directory_options::none, ec);
    const fs::recursive_directory_iterator end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        const std::string leaf = entry.path().filename().string();
        const bool hidden = !leaf.empty() && leaf[0] == '.';
        if (entry.is_symlink(ec) || hidden) {
            // is_directory() follows links, so this covers a linked folder as well as a hidden
            // one; everything below a hidden folder is skipped with it.
            if (entry.is_directory(ec))
                it.disable_recursion_pending();
            continue;
        }
        if (entry.is_directory(ec)) {
            // Entries directly in the folder have depth 0. With maxDepth 1 no subfolder is
            // entered; with 16, a folder at depth 15 is not. Files further down are left out
            // without an error.
            if (it.depth() + 1 >= limits.maxDepth)
                it.disable_recursion_pending();
            continue;
        }
        if (!entry.is_regular_file(ec))
            continue;
        // generic_string() joins with '/' on every platform, so the key has the form of the
        // request path that find() looks up.
        const std::string name = entry.path().lexically_relative(dir).generic_string();
        const uint64_t bytes = entry.file_size(ec);
        if (ec)
            break;
        if (files_.size() >= limits.maxFiles) {
            error = dir.string() + ": more than " + std::to_string(limits.maxFiles) + " files";
            return false;
        }
        // Checked before the body is allocated, so an oversized file costs no memory.
        if (bytes > limits.maxFileBytes || totalBytes_ + bytes > limits.maxTotalBytes) {
            error = entry.path().string() + ": too large to serve (" + std::to_string(bytes) + " bytes)";
            return false;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::string body(bytes, '\0');
        // One byte more than the size said, to notice a file still growing.
        in.read(body.data(), static_cast<std::streamsize>(bytes));
        if (static_cast<uint64_t>(in.gcount()) != bytes || in.get() != std::ifstream::traits_type::eof()) {
            error = entry.path().string() + ": could not be read whole";
            return false;
        }
        add(name, std::move(body));
    }
    if (ec) {
        error = dir.string() + ": " + ec.message();
        return false;
    }
    return true;
}

const SiteFile* SiteFiles::find(std::string_view path) const
{
    std::string name(path);
    if (name.empty() || name.back() == '/')
        name += "index.html";
    if (name.front() == '/' || name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
        return nullptr;
    // The bound is <= so that an empty segment at the very end would still be checked. In "a//b"
    // the second round starts at 2 and finds a slash there: an empty segment, so null.
    for (size_t start = 0; start <= name.size();) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        const std::string_view segment = std::string_view(name).substr(start, slash - start);
        if (segment.empty() || segment == "." || segment == "..")
            return nullptr;
        start = slash + 1;
    }
    const auto found = files_.find(name);
    return found == files_.end() ? nullptr : &found->second;
}

bool acceptsGzip(std::string_view acceptEncoding)
{
    bool named = false, gzip = false, anyOther = false;
    forEachItem(acceptEncoding, [&](std::string_view item) {
        const size_t semicolon = item.find(';');
        const std::string_view coding = trimmed(item.substr(0, semicolon));
        const bool refused = semicolon != std::string_view::npos && refusedByQuality(item.substr(semicolon + 1));
        if (sameWordIgnoringCase(coding, "gzip") || sameWordIgnoringCase(coding, "x-gzip")) {
            named = true;
            gzip = !refused;
        } else if (coding == "*") {
            anyOther = !refused;
        }
    });
    // An explicit gzip entry outranks "*" in whatever order they come: "gzip;q=0, *" is false,
    // "br, *" is true. A missing or empty header gives false.
    return named ? gzip : anyOther;
}

bool etagMatches(std::string_view ifNoneMatch, std::string_view etag)
{
    bool match = false;
    const std::string_view mine = etag.substr(0, 2) == "W/" ? etag.substr(2) : etag;
    forEachItem(ifNoneMatch, [&](std::string_view item) {
        if (item == "*")
            match = true;
        if (item.substr(0, 2) == "W/")
            item.remove_prefix(2);
        // The quotes are part of the comparison. Splitting the header at commas suits tags from
        // contentEtag(), which hold just hex digits, a dash, a length and perhaps "-gz".
        if (item == mine)
            match = true;
    });
    return match;
}

SiteReply siteReply(const SiteFile& file, std::string_view acceptEncoding, std::string_view ifNoneMatch)
{
    const bool gzip = !file.gzipped.empty() && acceptsGzip(acceptEncoding);
    const std::string_view etag = gzip ? file.gzipEtag : file.etag;
    // Either tag names the same content: a browser that kept the plain bytes
    // needs nothing new because it now also takes gzip.
    if (!ifNoneMatch.empty() &&
        (etagMatches(ifNoneMatch, file.etag) || (!file.gzipEtag.empty() && etagMatches(ifNoneMatch, file.gzipEtag))))
        return {.status = 304, .type = file.type, .body = {}, .etag = etag, .gzip = gzip};
    // Both arms are strings inside the file, so the view points at stored bytes. An arm that built
    // a temporary string would leave the view dangling.
    return {.status = 200, .type = file.type, .body = gzip ? file.gzipped : file.body, .etag = etag, .gzip = gzip};
}
