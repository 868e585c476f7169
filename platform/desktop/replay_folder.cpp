#include "platform/desktop/replay_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/desktop/file_writes.h"
#include "platform/desktop/replay_recorder.h"
#include "platform/desktop/xdg_dirs.h"

namespace {

constexpr int kSameSecondLimit = 100;
constexpr size_t kStemLength = 19;  // 2026-12-18T17-39-46

bool digitsAt(const std::string& name, size_t at, size_t count)
{
    for (size_t i = at; i < at + count; ++i)
        if (i >= name.size() || name[i] < '0' || name[i] > '9')
            return false;
    return true;
}

// A run's file: the stem, an optional -N for a second run in the
// same second, ".wob". Its order among the others: the stem, then N (a
// plain name counts as 1).
bool runOrder(const std::string& name, std::string& stem, int& n)
{
    static const char kShape[] = "dddd-dd-ddTdd-dd-dd";
    if (name.size() < kStemLength + 4 || name.compare(name.size() - 4, 4, ".wob") != 0)
        return false;
    for (size_t i = 0; i < kStemLength; ++i) {
        const bool ok = kShape[i] == 'd' ? (name[i] >= '0' && name[i] <= '9') : name[i] == kShape[i];
        if (!ok)
            return false;
    }
    stem = name.substr(0, kStemLength);
    const size_t rest = name.size() - 4 - kStemLength;
    if (rest == 0) {
        n = 1;
        return true;
    }
    if (name[kStemLength] != '-' || rest < 2 || rest > 4 || !digitsAt(name, kStemLength + 1, rest - 1))
        return false;
    n = std::atoi(name.c_str() + kStemLength + 1);
    return n >= 2;
}

}  // namespace

std::string defaultReplayFolder()
{
    const std::string base = xdgFolder("XDG_STATE_HOME", ".local/state");
    return base.empty() ? base : base + "/wobblix/replays";
}

std::string replayStem(const std::tm& local)
{
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H-%M-%S", &local);
    return text;
}

NewReplayFile createReplayFile(const std::string& folder, const std::tm& local)
{
    NewReplayFile out;
    if (folder.empty()) {
        out.error = "no folder for replays (HOME is not set)";
        return out;
    }
    if (const int error = makeFolders(folder, 0700)) {
        out.error = folder + ": " + std::strerror(error);
        return out;
    }
    const std::string stem = folder + "/" + replayStem(local);
    for (int n = 1; n <= kSameSecondLimit; ++n) {
        out.path = n == 1 ? stem + ".wob" : stem + "-" + std::to_string(n) + ".wob";
        out.fd = ::open(out.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (out.fd >= 0)
            return out;
        if (errno != EEXIST) {
            out.error = out.path + ": " + std::strerror(errno);
            return out;
        }
    }
    out.error = stem + ".wob: too many runs in one second";
    return out;
}

bool replayHoldsNewBest(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // The field sits in the opening comments, before the table's line.
    char head[512];
    ssize_t got = 0;
    while (got < static_cast<ssize_t>(sizeof head)) {
        const ssize_t n = ::read(fd, head + got, sizeof head - static_cast<size_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    const std::string text(head, static_cast<size_t>(got));
    const std::string label = std::string("\n") + ReplayRecorder::kBestScoreLabel;
    const size_t at = text.find(label);
    if (at == std::string::npos)
        return false;
    const size_t value = at + label.size();
    return digitsAt(text, value, std::char_traits<char>::length(ReplayRecorder::kNoBestScore));
}

std::vector<std::string> pruneReplays(const std::string& folder, size_t keep)
{
    struct Entry {
        std::string stem;
        int n;
        std::string name;
    };
    std::vector<Entry> runs;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return {};
    while (const dirent* entry = ::readdir(dir)) {
        Entry s;
        s.name = entry->d_name;
        if (!runOrder(s.name, s.stem, s.n))
            continue;
        struct stat st {};
        if (::lstat((folder + "/" + s.name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        runs.push_back(std::move(s));
    }
    ::closedir(dir);
    std::sort(runs.begin(), runs.end(), [](const Entry& a, const Entry& b) {
        return a.stem != b.stem ? a.stem < b.stem : a.n < b.n;
    });
    std::vector<std::string> removed;
    if (runs.size() <= keep)
        return removed;
    for (size_t i = 0; i < runs.size() - keep; ++i) {
        const std::string path = folder + "/" + runs[i].name;
        if (!replayHoldsNewBest(path) && ::unlink(path.c_str()) == 0)
            removed.push_back(runs[i].name);
    }
    return removed;
}
