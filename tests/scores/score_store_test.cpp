// The best-scores file on disk: where it lives, what a load takes from it,
// and that no failed, killed or cut-off save ever loses the old file.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <string>

#include "game/game_state.h"
#include "platform/desktop/score_store.h"
#include "seam/host.h"
#include "shell/score_file.h"
#include "tests/support/fake_host.h"
#include "tests/support/run_process.h"

namespace fs = std::filesystem;

namespace {

using Step = ScoreStore::Step;

// Makes bytes that show cuts and shifts: each seventh one holds its own index, so index 7 holds 7
// and index 133 holds 0x85. Index 0 becomes a NUL, which would end a C string early. A byte
// depends on its index and fill alone, so the first 199 bytes of a 300-byte block equal a 199-byte
// block with the same fill.
std::string block(char fill, size_t size = kScoreBlockBytes)
{
    std::string bytes(size, fill);
    for (size_t i = 0; i < size; i += 7)
        bytes[i] = static_cast<char>(i);
    return bytes;
}

// Runs one whole save and gives its outcome. The writeByte calls return nothing that is checked
// here, so a write that fails part-way has to show in the result of close(). When openWrite()
// refuses, nothing is written and close() is not called.
bool save(ScoreStore& store, const std::string& bytes)
{
    if (!store.openWrite())
        return false;
    for (char c : bytes)
        store.writeByte(static_cast<uint8_t>(c));
    return store.close();
}

// Reads through a store of its own, so the state of a store under test is not touched. An empty
// optional means the open was refused; an empty string means the file opened but held no bytes.
std::optional<std::string> load(const std::string& path)
{
    ScoreStore store(path);
    if (!store.openRead())
        return std::nullopt;
    std::string bytes;
    // The int keeps a byte such as 0x85 (133) apart from the negative value that ends the loop. In
    // a signed char it would look like the end.
    for (int b; (b = store.readByte()) >= 0;)
        bytes += static_cast<char>(b);
    store.close();
    return bytes;
}

// Files in the folder other than the ones named.
int strayFiles(const fs::path& folder, const std::string& keep = "Wobblix.dat")
{
    // Counts by name alone. A result of 0 does not show that the kept file exists, so the tests
    // check its contents separately.
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        count += entry.path().filename() != keep;
    return count;
}

// What lies at a path, without following a link: its type, its mode, and
// what it holds or points to.
std::string describe(const fs::path& path)
{
    // The text serves for comparing before and after. Pipes, sockets and devices add only their
    // mode, which includes the type bits, so replacing one with a regular file changes the text.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return "nothing";
    std::string text = std::to_string(st.st_mode) + " ";
    if (S_ISLNK(st.st_mode)) {
        const fs::path target = fs::read_symlink(path);
        // Describing the target too catches a save that wrote through the link. For a dangling
        // link this part reads "nothing", and it would change if a save created the target.
        text += "-> " + target.string() + " " + describe(target);
    } else if (S_ISREG(st.st_mode)) {
        ::chmod(path.c_str(), st.st_mode | S_IRUSR);
        // A file of mode 0 needs the owner's read bit for this moment. The text took its mode from
        // the earlier lstat, so the borrowed bit does not show in it, and the mode is put back
        // afterwards.
        text += readFileBytes(path);
        ::chmod(path.c_str(), st.st_mode);
    } else if (S_ISDIR(st.st_mode)) {
        for (const auto& entry : fs::directory_iterator(path))
            text += entry.path().filename().string() + " ";
    }
    return text;
}

// Gives each test a folder holding one good old file. Things that must lie outside the folder go
// into dir, beside it, where strayFiles(folder) does not count them.
class ScoreFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = dir / "wobblix";
        fs::create_directory(folder);
        file = (folder / "Wobblix.dat").string();
        writeFileBytes(file, old);
    }
    // Compares the raw bytes and then loads them through a new store, so a file that is intact but
    // no longer loadable fails as well.
    void expectOldFileWhole()
    {
        EXPECT_EQ(readFileBytes(file), old);
        EXPECT_EQ(load(file), old);
    }

    TempDir dir;
    fs::path folder;
    std::string file;
    // The two blocks differ at the indexes that are not multiples of 7, so a file mixed from both,
    // or cut short, equals neither.
    const std::string old = block('o');
    const std::string fresh = block('n');
};

// --- Where it lives and what a load takes -----------------------------------

TEST(ScorePath, FollowsTheXdgDataHomeRules)
{
    const char* savedData = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    // The values are copied because setenv and unsetenv may invalidate what getenv returned. After
    // the loop the old pointers are only tested for null, to tell a variable that was unset from
    // one that was empty.
    const std::string keepData = savedData ? savedData : "", keepHome = savedHome ? savedHome : "";
    // Only an absolute XDG_DATA_HOME counts, with or without a final slash. Unset, empty and
    // relative values fall back to .local/share under HOME; a relative one would otherwise make
    // the place depend on the working directory.
    const struct {
        const char* dataHome;  // nullptr: unset
        const char* home;
        const char* expected;
    } cases[] = {
        {"/data", "/home/ann", "/data/wobblix/Wobblix.dat"},
        {"/data/", "/home/ann", "/data/wobblix/Wobblix.dat"},
        {nullptr, "/home/ann", "/home/ann/.local/share/wobblix/Wobblix.dat"},
        {"", "/home/ann", "/home/ann/.local/share/wobblix/Wobblix.dat"},
        {"relative/data", "/home/ann", "/home/ann/.local/share/wobblix/Wobblix.dat"},
    };
    for (const auto& c : cases) {
        if (c.dataHome)
            ::setenv("XDG_DATA_HOME", c.dataHome, 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        ::setenv("HOME", c.home, 1);
        EXPECT_EQ(ScoreStore::defaultPath(), c.expected) << (c.dataHome ? c.dataHome : "(unset)");
    }
    savedData ? ::setenv("XDG_DATA_HOME", keepData.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    savedHome ? ::setenv("HOME", keepHome.c_str(), 1) : ::unsetenv("HOME");
}

TEST_F(ScoreFolder, ALoadTakesAtMost199BytesOfARegularFile)
{
    // An empty file still opens and gives zero bytes, unlike a missing one. At 300 bytes the load
    // stops after 199 and ignores the last 101.
    const struct {
        size_t size;
        size_t taken;
    } cases[] = {{0, 0}, {100, 100}, {199, 199}, {300, 199}};
    for (const auto& c : cases) {
        writeFileBytes(file, block('x', c.size));
        EXPECT_EQ(load(file), block('x', c.size).substr(0, c.taken)) << c.size;
    }
    EXPECT_EQ(load((folder / "missing").string()), std::nullopt);
    EXPECT_EQ(load(""), std::nullopt);
}

TEST_F(ScoreFolder, NothingButARegularFileLoads)
{
    // A link (even to a good file), a folder and a pipe all keep the defaults;
    // the pipe must not stall start-up waiting for a writer.
    const fs::path good = dir / "elsewhere.dat";
    // The target holds a valid block, so a refusal can only come from the link itself and not from
    // what it leads to.
    writeFileBytes(good, old);
    fs::remove(file);
    fs::create_symlink(good, file);
    EXPECT_EQ(load(file), std::nullopt);

    fs::remove(file);
    fs::create_directory(file);
    EXPECT_EQ(load(file), std::nullopt);

    fs::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_EQ(load(file), std::nullopt);
}

// --- What a save makes ---------------------------------------------------------

TEST(ScoreSave, MakesItsFoldersPrivatelyOnTheFirstSave)
{
    TempDir dir;
    const fs::path path = dir / "data" / "wobblix" / "Wobblix.dat";
    ScoreStore store(path.string());
    ASSERT_TRUE(save(store, block('n'))) << store.lastError();
    EXPECT_EQ(readFileBytes(path), block('n'));
    // Both missing levels must come out as 0700. Checking just the inner one would miss a parent
    // left open to others.
    for (const fs::path& made : {dir / "data", dir / "data" / "wobblix"})
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(strayFiles(path.parent_path()), 0);
}

TEST_F(ScoreFolder, TheTemporaryFileIsNewPrivateAndBesideTheOldOne)
{
    // A private file's scores never pass through a file others may read.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    ScoreStore store(file);
    int seen = 0;
    // The hook runs before the step it is given: 0 lets the step go ahead, an errno value makes it
    // fail. At Rename the new file is complete but has not yet taken the old one's place, so both
    // can be examined.
    store.setFaultHook([&](Step step) {
        if (step != Step::Rename)
            return 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename() == "Wobblix.dat")
                continue;
            // Without this count the test would pass if the loop met no temporary file at all.
            // Exactly one is expected after the save.
            ++seen;
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(entry.path())));
            EXPECT_EQ(fs::status(entry.path()).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_EQ(readFileBytes(entry.path()), fresh);
        }
        EXPECT_EQ(readFileBytes(file), old);  // untouched until the rename
        return 0;
    });
    ASSERT_TRUE(save(store, fresh)) << store.lastError();
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(readFileBytes(file), fresh);
    EXPECT_EQ(strayFiles(folder), 0);
}

TEST_F(ScoreFolder, ASaveKeepsTheModeThePlayerGaveTheFile)
{
    // As root, the folder and file are handed to id 65534, so a process under that id may create
    // and rename in the folder and owns the file whose mode is to be kept.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    }
    // Mode 0400 belongs here because replacing a file by rename needs write permission on the
    // folder, not on the file. A save that opened the old file for writing would fail on it.
    for (const mode_t mode : {0644, 0640, 0604, 0600, 0400}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        // The body reports through its return code and the string, which the test then checks.
        // With umask 077 a file created as 0644 would end up 0600, so the save has to set the mode
        // explicitly to pass.
        const auto [status, said] = asUser([&](std::string& out) {
            ::umask(077);  // the mode is the file's, not the umask's
            ScoreStore store(file);
            if (save(store, fresh))
                return 0;
            out = store.lastError();
            return 1;
        });
        ASSERT_EQ(status, 0) << said;
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        // The mask 07777 also covers the set-id and sticky bits, so a save that added one would be
        // noticed.
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(readFileBytes(file), fresh);
    }
}

TEST_F(ScoreFolder, ALinkedFolderIsTheUsersOwnAndBothFilesStayInIt)
{
    // The data folder may be a link the user made (to a synced folder, say):
    // the file lands there, and so does the temporary one, never beside it.
    const fs::path real = dir / "synced";
    fs::create_directory(real);
    const fs::path linked = dir / "linked";
    fs::create_directory_symlink(real, linked);
    // Only the last part of the path must not be a link. One earlier in the path is followed, so
    // the store works inside the real folder.
    ScoreStore store((linked / "Wobblix.dat").string());
    ASSERT_TRUE(save(store, fresh)) << store.lastError();
    EXPECT_EQ(readFileBytes(real / "Wobblix.dat"), fresh);
    EXPECT_EQ(strayFiles(real), 0);
}

TEST_F(ScoreFolder, ASaveRemovesOurOwnTemporaryFilesLeftByKilledSaves)
{
    // A kill between the temporary file and the rename leaves the file
    // behind; the next save clears such files once they are a minute old,
    // and nothing else: a save of another game at that moment is not
    // disturbed, and no file of another name or another user is touched.
    const int status = inChild([&] {
        // The child kills itself just before the rename, when its temporary file is complete.
        // Returning 0 would mean that the hook never reached that step, and the status check below
        // would fail.
        ScoreStore store(file);
        store.setFaultHook([](Step step) {
            if (step == Step::Rename)
                ::kill(::getpid(), SIGKILL);
            return 0;
        });
        save(store, fresh);
        return 0;
    });
    ASSERT_EQ(status, 128 + SIGKILL);
    ASSERT_EQ(strayFiles(folder), 1);
    // The name is taken from the folder instead of being written out, which ties the table below
    // to the names the store really makes.
    std::string leftover;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != "Wobblix.dat")
            leftover = entry.path().filename().string();

    enum class Kind { File, Link, Folder, OthersFile };
    // A name qualifies with a leading dot, the file's own name, ".tmp-" and exactly eight
    // lowercase letters or digits. The near misses each break one condition: seven or nine
    // characters, capitals, no dot, another file's name, an age of 5 seconds, or being a link, a
    // folder or another user's file.
    const struct {
        std::string name;
        int ageSeconds;
        Kind kind;
        bool removed;
    } cases[] = {
        {leftover, 120, Kind::File, true},
        {".Wobblix.dat.tmp-abcdefgh", 61, Kind::File, true},
        {".Wobblix.dat.tmp-0a1b2c3d", 86400 * 400, Kind::File, true},
        {".Wobblix.dat.tmp-freshnow", 5, Kind::File, false},
        {".Wobblix.dat.tmp-abcdefg", 120, Kind::File, false},
        {".Wobblix.dat.tmp-abcdefghi", 120, Kind::File, false},
        {".Wobblix.dat.tmp-ABCDEFGH", 120, Kind::File, false},
        {"Wobblix.dat.tmp-abcdefgh", 120, Kind::File, false},
        {".Other.dat.tmp-abcdefgh", 120, Kind::File, false},
        {".Wobblix.dat.tmp-linklink", 120, Kind::Link, false},
        {".Wobblix.dat.tmp-foldered", 120, Kind::Folder, false},
        {".Wobblix.dat.tmp-someones", 120, Kind::OthersFile, false},
    };
    const bool root = ::geteuid() == 0;
    for (const auto& c : cases) {
        const fs::path path = folder / c.name;
        if (c.kind == Kind::Link)
            fs::create_symlink(file, path);
        else if (c.kind == Kind::Folder)
            fs::create_directory(path);
        else if (path.filename() != leftover)
            writeFileBytes(path, "x");
        // Giving a file away needs root. Otherwise this one stays the caller's own, so the save
        // does remove it and the expectation at the end changes to match.
        if (c.kind == Kind::OthersFile && root) {
            ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0);
        }
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const timespec then[2] = {{now.tv_sec - c.ageSeconds, 0}, {now.tv_sec - c.ageSeconds, 0}};
        // Dates the link itself. Following it would age Wobblix.dat and leave the link new, and
        // the link would then survive for its age and not for its type.
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), then, AT_SYMLINK_NOFOLLOW), 0) << c.name;
    }

    ScoreStore store(file);
    ASSERT_TRUE(save(store, fresh)) << store.lastError();
    EXPECT_EQ(readFileBytes(file), fresh);
    for (const auto& c : cases) {
        const bool others = c.kind == Kind::OthersFile;
        // As root, a file exists exactly when the table says it is not removed. Without root, the
        // OthersFile case gives true && (false || false), so it is expected to be gone. Using
        // symlink_status asks about the link and not its target.
        EXPECT_EQ(fs::exists(fs::symlink_status(folder / c.name)), !c.removed && (root || !others)) << c.name;
    }
}

// --- What a save must never replace -------------------------------------------

enum class Thing { Unreadable, LinkToAFile, DanglingLink, Pipe, Socket, Device, Folder };

// Makes one of the things a best-scores file's place may hold; false when
// this machine cannot (no device nodes in a container, say).
bool make(Thing thing, const std::string& file, const fs::path& elsewhere, const std::string& bytes)
{
    switch (thing) {
    case Thing::Unreadable:
        writeFileBytes(file, bytes);
        // Mode 0 does not stop root from reading, so a caller running as root has to try the load
        // under another user.
        return ::chmod(file.c_str(), 0) == 0;
    case Thing::LinkToAFile:
        writeFileBytes(elsewhere, bytes);
        fs::create_symlink(elsewhere, file);
        return true;
    case Thing::DanglingLink:
        // The link dangles only while nothing lies at elsewhere, so callers remove that file
        // first.
        fs::create_symlink(elsewhere, file);
        return true;
    case Thing::Pipe:
        return ::mkfifo(file.c_str(), 0600) == 0;
    case Thing::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path and its final NUL must fit the fixed array sun_path; a path as long as the
        // array has no room for the NUL. A deep temporary folder can cause this, and the case then
        // counts as one that cannot be made.
        if (file.size() >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, file.c_str(), file.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        // Closing the descriptor does not remove the name that bind created, so the socket stays
        // in the folder for the test.
        return bound;
    }
    case Thing::Device:
        return ::mknod(file.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0;
    case Thing::Folder:
        fs::create_directory(file);
        // The entry inside makes the folder's description list a name, so a save that emptied or
        // replaced the folder would be seen.
        writeFileBytes(fs::path(file) / "inside", bytes);
        return true;
    }
    return false;
}

TEST_F(ScoreFolder, WhatTheLoadCouldNotReadIsNeverReplaced)
{
    // The game starts with the built-in table, and no save of that run may
    // put it over what is there: it may be the only copy of the old scores.
    const struct {
        Thing thing;
        const char* name;
        const char* why;
    } cases[] = {
        {Thing::Unreadable, "a file it may not read", "cannot be read: Permission denied"},
        {Thing::LinkToAFile, "a link to a file", "is not a regular file"},
        {Thing::DanglingLink, "a dangling link", "is not a regular file"},
        {Thing::Pipe, "a pipe", "is not a regular file"},
        {Thing::Socket, "a socket", "is not a regular file"},
        {Thing::Device, "a device", "is not a regular file"},
        {Thing::Folder, "a folder", "is not a regular file"},
    };
    const fs::path elsewhere = dir / "elsewhere.dat";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left something at the file's place, and mkfifo, bind and the link
        // calls fail when the name is taken.
        fs::remove_all(folder);
        fs::remove(elsewhere);
        fs::create_directory(folder);
        // The unprivileged user must be able to write in the folder. Otherwise the saves could
        // fail for lack of permission and prove nothing about the refusal.
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
        }
        if (!make(c.thing, file, elsewhere, old)) {
            std::printf("(%s cannot be made here: not tried)\n", c.name);
            continue;
        }
        const std::string before = describe(file);
        // Status 1 means the load succeeded and 2 that a save did. With 0, the text holds one line
        // for each of the two attempts.
        const auto [status, said] = asUser([&](std::string& out) {
            ScoreStore store(file);
            if (store.openRead())
                return 1;
            // The second attempt shows that the refusal lasts: the first failed save must not
            // clear it, and must give the same message.
            for (int attempt = 0; attempt < 2; ++attempt) {
                if (save(store, fresh))
                    return 2;
                out += store.lastError() + (store.savesRefused() ? " (refused)\n" : "\n");
            }
            return 0;
        });
        EXPECT_EQ(status, 0) << said;
        const std::string line = file + " " + c.why + " (refused)\n";
        EXPECT_EQ(said, line + line);
        EXPECT_EQ(describe(file), before);
        EXPECT_EQ(strayFiles(folder), 0);
    }
}

TEST_F(ScoreFolder, WhatAppearsAtTheFilesPlaceAfterTheLoadIsLeftAloneToo)
{
    for (Thing thing : {Thing::LinkToAFile, Thing::DanglingLink, Thing::Pipe, Thing::Folder}) {
        SCOPED_TRACE(static_cast<int>(thing));
        fs::remove_all(file);
        fs::remove(dir / "elsewhere.dat");
        ScoreStore store(file);
        // A missing file is no reason to refuse saves, unlike one that is there but cannot be
        // read. The store stays willing to save, and whatever turns up later has to be caught by
        // the save itself.
        EXPECT_FALSE(store.openRead());  // nothing there yet
        ASSERT_TRUE(make(thing, file, dir / "elsewhere.dat", old));
        const std::string before = describe(file);
        EXPECT_FALSE(save(store, fresh));
        EXPECT_EQ(store.lastError(), file + " is not a regular file");
        // This failure belongs to the one save and not to the whole run, which is why the same
        // store can save again once the place is free.
        EXPECT_FALSE(store.savesRefused());
        EXPECT_EQ(describe(file), before);
        EXPECT_EQ(strayFiles(folder), 0);

        // Once it is gone, the save goes through.
        fs::remove_all(file);
        EXPECT_TRUE(save(store, fresh)) << store.lastError();
        EXPECT_EQ(readFileBytes(file), fresh);
    }
}

// --- Saves that fail -------------------------------------------------------------

TEST_F(ScoreFolder, EveryFailingStepLeavesTheOldFileAndTheNextSaveWorks)
{
    const struct {
        Step step;
        int error;
    } cases[] = {
        {Step::CreateTemp, EACCES}, {Step::Write, ENOSPC}, {Step::Write, EIO},
        {Step::Flush, EIO},         {Step::Rename, EXDEV}, {Step::Rename, EBUSY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.step)) + ": " + std::strerror(c.error));
        writeFileBytes(file, old);
        ScoreStore store(file);
        // Fails just the chosen step with the chosen error, with no need for a real full disk or
        // broken device. The other steps run normally on the real folder.
        store.setFaultHook([&](Step step) { return step == c.step ? c.error : 0; });
        EXPECT_FALSE(save(store, fresh));
        // The message must carry both the system's reason and the place, so that a player can tell
        // what failed and where.
        EXPECT_NE(store.lastError().find(std::strerror(c.error)), std::string::npos) << store.lastError();
        EXPECT_NE(store.lastError().find(folder.string()), std::string::npos) << store.lastError();
        expectOldFileWhole();
        EXPECT_EQ(strayFiles(folder), 0);

        // The same store is used again on purpose: a failed save must not leave it half open or
        // refusing.
        store.setFaultHook(nullptr);
        EXPECT_TRUE(save(store, fresh)) << store.lastError();
        EXPECT_EQ(readFileBytes(file), fresh);
    }
}

TEST_F(ScoreFolder, ASaveKilledAtAnyStepLeavesTheOldFileWhole)
{
    for (Step at : {Step::CreateTemp, Step::Write, Step::Flush, Step::Rename}) {
        SCOPED_TRACE(static_cast<int>(at));
        writeFileBytes(file, old);
        const int status = inChild([&] {
            ScoreStore store(file);
            store.setFaultHook([&](Step step) {
                if (step == at)
                    ::kill(::getpid(), SIGKILL);
                return 0;
            });
            save(store, fresh);
            return 0;
        });
        // inChild gives a death by signal as 128 plus its number, here 137. A plain 0 would mean
        // that the save never reached the step. Stray files are not counted in this test, since a
        // killed save can leave its temporary one behind.
        EXPECT_EQ(status, 128 + SIGKILL);
        expectOldFileWhole();
    }
}

TEST_F(ScoreFolder, AFileSizeLimitCutsTheWriteAndTheOldFileStays)
{
    // A real short write from the kernel: the first 100 bytes go, the rest
    // fail with EFBIG, as on a disk that fills part-way.
    const int status = inChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // The soft and hard limits both lie below the 199 bytes of a block. They are set in the
        // child, so the test process can still write its own files.
        const rlimit limit{100, 100};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 3;
        ScoreStore store(file);
        if (save(store, fresh))
            return 1;
        // Status 1 means the save claimed success, 2 that its message lacks the reason, and 3 that
        // the limit could not be set.
        return store.lastError().find(std::strerror(EFBIG)) == std::string::npos ? 2 : 0;
    });
    EXPECT_EQ(status, 0);
    expectOldFileWhole();
    EXPECT_EQ(strayFiles(folder), 0);
}

TEST_F(ScoreFolder, AFullDiskLeavesTheOldFileWhole)
{
    // A small private tmpfs, mounted in a mount namespace of the child's own.
    const int status = inChild([&] {
        // The order matters: first a separate mount namespace, then private propagation so that
        // the new mount does not spread to the rest of the system, and last the tmpfs over the
        // folder. Status 77 makes the parent skip the test.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k,mode=0700") != 0)
            return 77;
        // The tmpfs hides the file that SetUp wrote, so the old one is written again on the small
        // disk, before the filler takes the remaining space.
        writeFileBytes(file, old);
        {
            // With 4 KiB pages the 16k disk has four: one for the old file and three for the
            // filler. The loop ends when a write fails, leaving no page for the temporary file's
            // bytes.
            const std::string filler(4096, 'f');
            const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
            while (::write(fd, filler.data(), filler.size()) > 0) {
            }
            ::close(fd);
        }
        ScoreStore store(file);
        if (save(store, fresh))
            return 1;
        if (store.lastError().find(std::strerror(ENOSPC)) == std::string::npos)
            return 2;
        if (readFileBytes(file) != old || load(file) != old)
            return 3;
        return strayFiles(folder, "filler") == 1 ? 0 : 4;  // Wobblix.dat alone beside the filler
    });
    if (status == 77)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    EXPECT_EQ(status, 0);
}

TEST_F(ScoreFolder, AReadOnlyFolderLeavesTheOldFileWhole)
{
    // Root writes anywhere, so as root the save runs as an unprivileged user
    // in a child; otherwise the folder is made read-only.
    const bool root = ::geteuid() == 0;
    if (!root)
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const int status = inChild([&] {
        // The groups have to go before the user id, since a process that has given up root may no
        // longer change them. Setting the real, effective and saved ids leaves no way back to
        // root.
        if (root && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                     ::setresuid(65534, 65534, 65534) != 0))
            return 3;
        ScoreStore store(file);
        if (save(store, fresh))
            return 1;
        return store.lastError().find(std::strerror(EACCES)) == std::string::npos ? 2 : 0;
    });
    // Write permission returns before the fixture is torn down, because the files in a read-only
    // folder cannot be deleted by its owner.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(status, 0);
    expectOldFileWhole();
    EXPECT_EQ(strayFiles(folder), 0);
}

TEST_F(ScoreFolder, WhatCannotBeAFolderFailsToSave)
{
    // The folder's place holds a file: no folder can be made.
    writeFileBytes(dir / "plain", "x");
    ScoreStore blocked((dir / "plain" / "wobblix" / "Wobblix.dat").string());
    EXPECT_FALSE(blocked.openRead());
    EXPECT_FALSE(blocked.savesRefused());  // nothing can be at the file's place
    EXPECT_FALSE(save(blocked, fresh));
    EXPECT_NE(blocked.lastError().find((dir / "plain").string()), std::string::npos) << blocked.lastError();

    // A store built without a path has nowhere to read or write, so both opens fail.
    ScoreStore none;
    EXPECT_FALSE(none.openRead());
    EXPECT_FALSE(none.openWrite());
}

// --- Through the game ------------------------------------------------------------

ScoreStore* gameStore = nullptr;
Host storeHost;

TEST_F(ScoreFolder, AFailedGameSaveKeepsTheTableAndTheNextOneWrites)
{
    installFakeHost();
    // Starts from a copy of the fake host and replaces just the four score-file functions. They
    // capture nothing, so they reach the store through gameStore, which must be set before the
    // first load.
    storeHost = host();
    storeHost.openScoreFile = [](ScoreFileMode mode) {
        return mode == ScoreFileMode::Read ? gameStore->openRead() : gameStore->openWrite();
    };
    storeHost.readScoreByte = [] { return gameStore->readByte(); };
    storeHost.writeScoreByte = [](uint8_t b) { gameStore->writeByte(b); };
    storeHost.closeScoreFile = [] { gameStore->close(); };
    installHost(&storeHost);
    ScoreStore store(file);
    gameStore = &store;

    loadHighScores();
    uint8_t before[kScoreBlockBytes];
    highScoreBlock(before);
    // The block is not a readable score table, yet it comes back byte for byte: loading takes the
    // bytes as they are.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(before), kScoreBlockBytes), old);

    // Unit 9 lies in the first entry. At two bytes a unit, low byte first, it fills bytes 18 and
    // 19 of the block, so the '7' is looked for at byte 18 of the file below.
    game.highScores[9] = u'7';  // a new score, say
    store.setFaultHook([](Step step) { return step == Step::Flush ? EIO : 0; });
    saveHighScores();
    // The failed save must leave the table in memory alone, since the next save writes from it.
    EXPECT_EQ(game.highScores[9], u'7');
    expectOldFileWhole();

    store.setFaultHook(nullptr);
    saveHighScores();
    uint8_t after[kScoreBlockBytes];
    highScoreBlock(after);
    EXPECT_EQ(readFileBytes(file), std::string(reinterpret_cast<char*>(after), kScoreBlockBytes));
    EXPECT_EQ(readFileBytes(file)[18], '7');
    // The store is a local of this test, so the pointer would dangle once the test returns.
    gameStore = nullptr;
}

}  // namespace
