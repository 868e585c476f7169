// What the sim's outputs do to whatever is at their path: a regular file is
// replaced whole, a link is followed, a device, a FIFO or standard output is
// written in place, a folder is refused, and every refusal says why.
//
// Cases that touch the system's own files (/dev/null, /dev/stdout) run as an
// unprivileged user, so a sim that wrongly replaced what is there could not.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "tests/support/run_process.h"

namespace fs = std::filesystem;

namespace {

// Runs the sim, as an unprivileged user when asked and we are root.
ProcessResult runSim(const std::string& script, bool asUser)
{
    // Root passes permission checks, so the "Permission denied" case could not fail as root.
    // setpriv also drops root's extra groups, which might still grant access. Other users run the
    // sim directly, since changing ids needs privilege.
    if (asUser && ::geteuid() == 0)
        return runProcess({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", WOBBLIX_SIM},
                          script);
    return runProcess({WOBBLIX_SIM}, script);
}

// The second of two dumps after three ticks, as `dump -` writes it.
std::string expectedDump()
{
    // A dump lists the sounds and presents since the previous one, so the first dump of a run
    // differs from the second. The cases print one dump before the one under test, and this does
    // the same. Each dump is one line, so the text after the first newline is the second dump with
    // its own newline.
    const ProcessResult r = runProcess({WOBBLIX_SIM}, "tick 3\ndump -\ndump -\n");
    return r.out.substr(r.out.find('\n') + 1);
}

// A set, because directory_iterator gives entries in no fixed order. A leftover temporary file
// shows as one name too many; subfolders are named but not entered.
std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// lstat reports a link itself where stat would report its target, so a link replaced by a file is
// noticed. The 0 for a path that cannot be looked up equals none of the S_IF kinds.
mode_t kindOf(const fs::path& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

struct Target {
    std::string path;   // where the dump goes; empty: this machine cannot make the case
    int keepOpen = -1;  // a descriptor to close after the run
};

// One row of the table: make prepares the path in a fresh folder before the run, and expect
// inspects the result afterwards. The two share nothing but the folder, so any other state has to
// travel through Target or a fixed descriptor.
struct PathKind {
    const char* name;
    bool asUser;
    std::function<Target(const fs::path& dir)> make;
    std::string why;  // the reason a refusal gives; empty when the dump is written
    std::function<void(const fs::path& dir, const ProcessResult& run, const std::string& dump)> expect;
};

// gtest finds this by argument-dependent lookup, so it must stay in PathKind's namespace. Without
// it a failure would print the struct's raw bytes.
void PrintTo(const PathKind& k, std::ostream* os)
{
    *os << k.name;
}

class OutputPaths : public ::testing::TestWithParam<PathKind> {};

TEST_P(OutputPaths, WriteWhatAUserExpects)
{
    const PathKind& k = GetParam();
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);  // the unprivileged user writes here too
    const Target setup = k.make(dir.path());
    // GTEST_SKIP returns from the test, so neither the run nor expect happens for an empty target.
    if (setup.path.empty())
        GTEST_SKIP() << "this machine cannot make the case";
    // The dump under test is the script's third line, which is the number a refusal quotes below.
    const ProcessResult run = runSim("tick 3\ndump -\ndump " + setup.path + "\n", k.asUser);
    // This comes before expect, because a FIFO reports its end only once its last writer is
    // closed.
    if (setup.keepOpen >= 0)
        ::close(setup.keepOpen);
    if (k.why.empty()) {
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "wobblix-sim: line 3: cannot write '" + setup.path + "': " + k.why + "\n");
    }
    // expect runs after a refusal too, so those cases can check that nothing was changed or left
    // behind.
    k.expect(dir.path(), run, expectedDump());
}

Target at(const fs::path& path)
{
    return Target{path.string()};
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OutputPaths,
    ::testing::Values(
        PathKind{"regular_file", false,
                 [](const fs::path& d) {
                     writeFileBytes(d / "f", "old");
                     // Mode 0640 differs from the 0644 a new file gets under the common umask 022,
                     // so a replacement that forgot to copy the mode is noticed there.
                     fs::permissions(d / "f", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                                     fs::perm_options::replace);
                     return at(d / "f");
                 },
                 "",
                 [](const fs::path& d, const ProcessResult&, const std::string& dump) {
                     EXPECT_EQ(readFileBytes(d / "f"), dump);
                     EXPECT_EQ(fs::status(d / "f").permissions() & fs::perms::all,
                               fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
                         << "the file keeps its permissions";
                     EXPECT_EQ(namesIn(d), std::set<std::string>{"f"}) << "no temporary file left";
                 }},
        PathKind{"missing", false, [](const fs::path& d) { return at(d / "new.json"); }, "",
                 [](const fs::path& d, const ProcessResult&, const std::string& dump) {
                     EXPECT_EQ(readFileBytes(d / "new.json"), dump);
                     EXPECT_EQ(namesIn(d), std::set<std::string>{"new.json"});
                 }},
        PathKind{"symlink_to_a_file_elsewhere", false,
                 [](const fs::path& d) {
                     fs::create_directory(d / "sub");
                     writeFileBytes(d / "sub" / "target", "old");
                     // A relative link resolves from the folder that holds it, here to sub/target,
                     // and not from the working directory of the sim.
                     fs::create_symlink("sub/target", d / "link");
                     return at(d / "link");
                 },
                 "",
                 [](const fs::path& d, const ProcessResult&, const std::string& dump) {
                     EXPECT_EQ(kindOf(d / "link"), S_IFLNK) << "the link stays a link";
                     EXPECT_EQ(fs::read_symlink(d / "link"), "sub/target");
                     EXPECT_EQ(readFileBytes(d / "sub" / "target"), dump);
                     // The target's own folder is checked, since a temporary file made beside the
                     // target would be left there and not beside the link.
                     EXPECT_EQ(namesIn(d / "sub"), std::set<std::string>{"target"});
                 }},
        PathKind{"dangling_symlink", false,
                 [](const fs::path& d) {
                     fs::create_symlink("nothere", d / "link");
                     return at(d / "link");
                 },
                 "",
                 [](const fs::path& d, const ProcessResult&, const std::string& dump) {
                     EXPECT_EQ(kindOf(d / "link"), S_IFLNK);
                     EXPECT_EQ(readFileBytes(d / "nothere"), dump) << "the link's target is made";
                 }},
        PathKind{"fifo_with_a_reader", false,
                 [](const fs::path& d) {
                     EXPECT_EQ(::mkfifo((d / "fifo").c_str(), 0666), 0);
                     // Our own reader, and a writer that keeps it from seeing
                     // the end before the sim has written.
                     const int reader = ::open((d / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
                     // The reader has to be open first: a non-blocking open for writing fails with
                     // ENXIO while a FIFO has no reader.
                     const int writer = ::open((d / "fifo").c_str(), O_WRONLY | O_NONBLOCK);
                     ::dup2(reader, 100);
                     ::close(reader);
                     // Descriptor 100 is how expect finds the reader again, as make can hand over
                     // only the writer. The dump waits in the pipe's buffer until expect reads it,
                     // after the sim has exited.
                     return Target{(d / "fifo").string(), writer};
                 },
                 "",
                 [](const fs::path& d, const ProcessResult&, const std::string& dump) {
                     std::string got;
                     char chunk[4096];
                     // read gives 0 at the end of the FIFO and -1 on an error, and either ends the
                     // loop. A dump longer than 4096 bytes takes several rounds.
                     for (ssize_t n; (n = ::read(100, chunk, sizeof chunk)) > 0;)
                         got.append(chunk, static_cast<size_t>(n));
                     ::close(100);
                     EXPECT_EQ(got, dump);
                     EXPECT_EQ(kindOf(d / "fifo"), S_IFIFO) << "the FIFO stays a FIFO";
                 }},
        PathKind{"dev_null", true, [](const fs::path&) { return at("/dev/null"); }, "",
                 [](const fs::path&, const ProcessResult&, const std::string&) {
                     EXPECT_EQ(kindOf("/dev/null"), S_IFCHR);
                 }},
        PathKind{"a_device_of_our_own", false,
                 [](const fs::path& d) {
                     // Major 1, minor 3 is Linux's null device. Making a device node needs
                     // privilege, so an ordinary user gets an empty Target and the case is
                     // skipped.
                     if (::mknod((d / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                         return Target{};
                     return at(d / "null");
                 },
                 "",
                 [](const fs::path& d, const ProcessResult&, const std::string&) {
                     EXPECT_EQ(kindOf(d / "null"), S_IFCHR) << "the device stays a device";
                 }},
        PathKind{"standard_output", true, [](const fs::path&) { return at("/dev/stdout"); }, "",
                 [](const fs::path&, const ProcessResult& run, const std::string& dump) {
                     // run.out holds two lines, the first from `dump -` and the second written
                     // through /dev/stdout.
                     EXPECT_EQ(run.out.substr(run.out.find('\n') + 1), dump) << "after what `dump -` wrote";
                     EXPECT_EQ(kindOf("/dev/stdout"), S_IFLNK);
                 }},
        PathKind{"folder", false,
                 [](const fs::path& d) {
                     fs::create_directory(d / "folder");
                     return at(d / "folder");
                 },
                 "Is a directory",
                 [](const fs::path& d, const ProcessResult&, const std::string&) {
                     EXPECT_TRUE(fs::is_empty(d / "folder"));
                     EXPECT_EQ(namesIn(d), std::set<std::string>{"folder"});
                 }},
        PathKind{"read_only_folder", true,
                 [](const fs::path& d) {
                     fs::create_directory(d / "ro");
                     // Mode 0555 lets everyone list and enter the folder but create nothing in it.
                     // Root would ignore that, hence the unprivileged run.
                     fs::permissions(d / "ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                                   fs::perms::group_exec | fs::perms::others_read |
                                                   fs::perms::others_exec,
                                     fs::perm_options::replace);
                     return at(d / "ro" / "x.json");
                 },
                 "Permission denied",
                 [](const fs::path& d, const ProcessResult&, const std::string&) {
                     EXPECT_TRUE(fs::is_empty(d / "ro"));
                 }},
        PathKind{"inside_a_file", false,
                 [](const fs::path& d) {
                     writeFileBytes(d / "f", "old");
                     // The path goes through a regular file as if it were a folder, which the
                     // system refuses with ENOTDIR.
                     return at(d / "f" / "x.json");
                 },
                 "Not a directory",
                 [](const fs::path& d, const ProcessResult&, const std::string&) {
                     EXPECT_EQ(readFileBytes(d / "f"), "old");
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// Every writer goes through the same rules: through a link, each leaves the
// link in place and writes its target.
TEST(OutputPaths, EveryWriterFollowsALink)
{
    for (const std::string command : {"raw", "shot", "buffer", "gif"}) {
        TempDir dir;
        // The target does not exist yet, so each command also has to create it through the link.
        fs::create_symlink("target", dir / "link");
        const ProcessResult run =
            runProcess({WOBBLIX_SIM}, "tick 3\n" + command + " " + (dir / "link").string() + "\ntick 1\n");
        EXPECT_EQ(run.exitCode, 0) << command << ": " << run.err;
        EXPECT_EQ(kindOf(dir / "link"), S_IFLNK) << command;
        // The formats differ, so only some content is asked for. file_size throws if the target
        // was never made, which fails the test as well.
        EXPECT_GT(fs::file_size(dir / "target"), 0u) << command;
        // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
        // comma inside the braces.
        EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"link", "target"})) << command;
    }
}

}  // namespace
