// The files the board serves: a request that walks out of the site's folder,
// a returning browser that downloads everything again, or a gzip a browser
// cannot read are the faults that matter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/board/board_static.h"
#include "platform/board/site_files.h"
#include "tests/support/gunzip.h"

namespace fs = std::filesystem;

namespace {

// A folder under /tmp with a name of its own, deleted with everything in it when the object goes,
// so tests do not see each other's files.
class ScratchFolder {
public:
    ScratchFolder()
    {
        // An array and not a pointer to a literal: mkdtemp writes the chosen name over the six
        // X's.
        char name[] = "/tmp/site-files-XXXXXX";
        root_ = mkdtemp(name);
    }
    ~ScratchFolder() { fs::remove_all(root_); }
    const fs::path& root() const { return root_; }
    void write(const std::string& name, const std::string& body) const
    {
        fs::create_directories((root_ / name).parent_path());
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete when write() returns. Binary mode keeps the bytes as given.
        std::ofstream(root_ / name, std::ios::binary) << body;
    }

private:
    fs::path root_;
};

// Repeats one line so that gzip has much to gain. Another n gives other bytes, and so another tag.
std::string page(int n)
{
    std::string body = "<!doctype html><title>page</title>";
    for (int i = 0; i < n; ++i)
        body += "<p>the same words again and again</p>\n";
    return body;
}

TEST(SiteFiles, OnlyFilesInsideTheFolderAreFound)
{
    ScratchFolder site;
    ScratchFolder outside;
    site.write("index.html", page(3));
    site.write("sub/index.html", page(4));
    site.write("wobblix.js", "let x = 1;");
    site.write(".hidden", "secret");
    site.write(".git/config", "secret");
    outside.write("secret.txt", "secret");
    // Both links lead to a file that exists and can be read, so finding nothing under them shows
    // that links are passed over, not that they are broken.
    fs::create_symlink(outside.root() / "secret.txt", site.root() / "link.txt");
    fs::create_directory_symlink(outside.root(), site.root() / "linked");

    SiteFiles files;
    std::string error;
    ASSERT_TRUE(files.loadFolder(site.root(), error)) << error;

    // An empty path and one ending in a slash stand for the index.html in that place. Other paths
    // must match a loaded name exactly: "sub/../index.html" would end up inside the folder, yet it
    // is refused because nothing is resolved, and "%2e%2e" is not decoded.
    const struct {
        const char* path;
        const char* found;  // the body's start, or null for nothing
    } cases[] = {
        {"", "<!doctype"},
        {"index.html", "<!doctype"},
        {"sub/", "<!doctype"},
        {"sub/index.html", "<!doctype"},
        {"wobblix.js", "let x"},
        {"sub", nullptr},  // a folder, not a file
        {"../index.html", nullptr},
        {"sub/../index.html", nullptr},
        {"./index.html", nullptr},
        {"sub//index.html", nullptr},
        {"/index.html", nullptr},
        {"sub\\index.html", nullptr},
        {"link.txt", nullptr},
        {"linked/secret.txt", nullptr},
        {".hidden", nullptr},
        {".git/config", nullptr},
        {"%2e%2e/index.html", nullptr},
    };
    for (const auto& c : cases) {
        const SiteFile* file = files.find(c.path);
        if (c.found) {
            ASSERT_NE(file, nullptr) << c.path;
            EXPECT_EQ(file->body.rfind(c.found, 0), 0u) << c.path;
        } else {
            EXPECT_EQ(file, nullptr) << c.path;
        }
    }
    // The length is given by hand to keep the NUL inside the view. A lookup that stopped at it
    // would see "index.html" and find the file.
    EXPECT_EQ(files.find(std::string_view("index.html\0x", 12)), nullptr);
    // The two index pages and the script. The dot files and what lies behind the links were never
    // loaded, so they take no place in memory either.
    EXPECT_EQ(files.size(), 3u);
}

TEST(SiteFiles, FoldersBeyondTheLimitsAreRefusedByName)
{
    ScratchFolder site;
    site.write("a.txt", "a");
    site.write("b.txt", "b");
    site.write("big.wasm", std::string(2000, 'x'));
    std::string error;

    // Each limit gets a SiteFiles of its own, so nothing taken in by an earlier attempt is
    // counted.
    SiteFiles few;
    EXPECT_FALSE(few.loadFolder(site.root(), error, {.maxFiles = 2}));
    EXPECT_NE(error.find("more than 2 files"), std::string::npos) << error;

    SiteFiles small;
    EXPECT_FALSE(small.loadFolder(site.root(), error, {.maxFileBytes = 1000}));
    EXPECT_NE(error.find("big.wasm: too large"), std::string::npos) << error;

    SiteFiles total;
    // 1 + 1 + 2000 bytes make 2002, one more than allowed, while no single file is large.
    EXPECT_FALSE(total.loadFolder(site.root(), error, {.maxTotalBytes = 2001}));

    SiteFiles none;
    EXPECT_FALSE(none.loadFolder(site.root() / "missing", error));
    EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
}

TEST(SiteFiles, TypesAndWhatIsGzipped)
{
    // The ending decides, whatever its case, as "board.CSS" shows. In "dir.d/notes" the dot
    // belongs to the folder, so the file has no ending and gets the general type.
    const struct {
        const char* name;
        const char* type;
        bool gzipped;
    } cases[] = {
        {"index.html", "text/html; charset=utf-8", true},
        {"wobblix.js", "text/javascript; charset=utf-8", true},
        {"wobblix.wasm", "application/wasm", true},
        {"board.CSS", "text/css; charset=utf-8", true},
        {"icon.png", "image/png", false},
        {"notes", "application/octet-stream", false},
        {"dir.d/notes", "application/octet-stream", false},
    };
    for (const auto& c : cases) {
        // Every name gets the same repetitive body, so whether it is gzipped depends on the type
        // alone and not on what would be gained.
        const SiteFile file = makeSiteFile(std::string_view(c.name), page(40));
        EXPECT_EQ(file.type, c.type) << c.name;
        EXPECT_EQ(!file.gzipped.empty(), c.gzipped) << c.name;
        if (c.gzipped) {
            EXPECT_EQ(gunzip(file.gzipped), file.body) << c.name;
            EXPECT_LT(file.gzipped.size(), file.body.size() / 5) << c.name;
            // The two forms differ in their bytes, so they need different tags, or a cache could
            // take one for the other.
            EXPECT_NE(file.gzipEtag, file.etag);
        }
    }
    // Too little to gain: sent as it is.
    EXPECT_TRUE(makeSiteFile(std::string_view("tiny.js"), "x").gzipped.empty());
}

TEST(SiteFiles, EncodingFollowsAcceptEncoding)
{
    // A quality of zero refuses, however many decimals it has, while 0.001 still accepts. What is
    // said of gzip by name outweighs the star, in whichever order they come. "gzipped" is another
    // word, so finding "gzip" somewhere in the header is not enough.
    const struct {
        const char* header;
        bool gzip;
    } cases[] = {
        {"gzip", true},
        {"gzip, deflate, br", true},
        {"br;q=1.0, gzip;q=0.8", true},
        {"GZIP", true},
        {"x-gzip", true},
        {"gzip; q=0.001", true},
        {"*", true},
        {"", false},
        {"identity", false},
        {"br", false},
        {"gzip;q=0", false},
        {"gzip;q=0.000", false},
        {"*;q=0", false},
        {"gzip;q=0, *", false},
        {"*, gzip;q=0", false},
        {"gzipped", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(acceptsGzip(c.header), c.gzip) << '"' << c.header << '"';
}

TEST(SiteFiles, AReturningBrowserGetsNotModified)
{
    const SiteFile file = makeSiteFile(std::string_view("wobblix.wasm"), page(100));
    const SiteFile changed = makeSiteFile(std::string_view("wobblix.wasm"), page(101));
    ASSERT_NE(file.etag, changed.etag);
    EXPECT_EQ(file.etag, makeSiteFile(std::string_view("other.wasm"), page(100)).etag) << "the content's, not the name's";

    const SiteReply first = siteReply(file, "gzip", "");
    EXPECT_EQ(first.status, 200);
    EXPECT_TRUE(first.gzip);
    EXPECT_EQ(first.body, file.gzipped);
    EXPECT_EQ(first.etag, file.gzipEtag);

    const std::string gz = file.gzipEtag;
    // Either tag of the current content is enough for a 304, even the plain one when the answer
    // would be gzip. The weak form with W/ and a place further down a list count as well; the tags
    // of changed content do not.
    const struct {
        std::string ifNoneMatch;
        int status;
    } cases[] = {
        {gz, 304},
        {file.etag, 304},
        {"W/" + gz, 304},
        {"\"other\", " + gz, 304},
        {"*", 304},
        {changed.etag, 200},
        {changed.gzipEtag, 200},
        {gz.substr(1, gz.size() - 2), 200},  // unquoted is another tag
    };
    for (const auto& c : cases) {
        const SiteReply reply = siteReply(file, "gzip, br", c.ifNoneMatch);
        EXPECT_EQ(reply.status, c.status) << c.ifNoneMatch;
        // A 304 has no body but still names the current tag, as the next line checks.
        EXPECT_EQ(reply.body.empty(), c.status == 304) << c.ifNoneMatch;
        EXPECT_EQ(reply.etag, gz);
    }

    // The same file without gzip: the body, the flag and the tag must change together.
    const SiteReply plain = siteReply(file, "identity", "");
    EXPECT_FALSE(plain.gzip);
    EXPECT_EQ(plain.body, file.body);
    EXPECT_EQ(plain.etag, file.etag);
}

TEST(SiteFiles, TheBoardsOwnFilesAreBuiltIn)
{
    SiteFiles files;
    addBoardStaticFiles(files);
    for (const char* name : {"board.css", "icon-32.png", "icon-64.png"})
        ASSERT_NE(files.find(name), nullptr) << name;
    EXPECT_EQ(files.find("board.css")->type, "text/css; charset=utf-8");
    // A PNG file begins with one byte that is not text, followed by these three letters, so this
    // shows that the image arrived as binary data.
    EXPECT_EQ(files.find("icon-32.png")->body.substr(1, 3), "PNG");
}

}  // namespace
