/*
 * Names, creates and thins out the files that hold recorded runs. createReplayFile claims a fresh
 * name built from the local start time, and pruneReplays later recognises such names with runName,
 * so the two must agree on the spelling. Pruning orders runs by the start time in each file's
 * header, falling back to the time in the name, and deletes the oldest beyond the limit, except
 * those whose header shows a new best. Nothing is held between calls: the folder itself is the
 * only state.
 */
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

// Names therefore run up to -100, which fits the three digits runName accepts. A limit above 999
// would create files that pruning never recognises.
constexpr int kSameSecondLimit = 100;
constexpr size_t kStemLength = 19;  // 2026-12-18T17-39-46

// Running past the end of the text counts as a failure, so callers need not check the length
// first.
bool digitsAt(std::string_view text, size_t at, size_t count)
{
    for (size_t i = at; i < at + count; ++i)
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// Whether `text` starts in `shape`: 'd' a digit, anything else itself.
bool shaped(std::string_view text, std::string_view shape)
{
    if (text.size() < shape.size())
        return false;
    for (size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? !digitsAt(text, i, 1) : text[i] != shape[i])
            return false;
    return true;
}

// Does no checking: the caller must have made sure that these positions hold digits.
int number(std::string_view text, size_t at, size_t count)
{
    int value = 0;
    for (size_t i = at; i < at + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// The calendar fields both spellings of a start share: the name's
// 2026-12-18T17-39-46 and the header's 2026-12-18T17:39:46.
std::tm calendarTime(std::string_view text)
{
    // Only the digits are read, so the differing separators do not matter. tm counts years from
    // 1900 and months from 0: 2026-12 becomes 126 and 11.
    std::tm t{};
    t.tm_year = number(text, 0, 4) - 1900;
    t.tm_mon = number(text, 5, 2) - 1;
    t.tm_mday = number(text, 8, 2);
    t.tm_hour = number(text, 11, 2);
    t.tm_min = number(text, 14, 2);
    t.tm_sec = number(text, 17, 2);
    return t;
}

// A run's file: the stem, an optional -N for a second run in the
// same second, ".wob".
bool runName(const std::string& name, std::string& stem, int& n)
{
    // The shortest name is 19 + 4 = 23 characters. For 2026-12-18T17-39-46-12.wob, rest is 3: the
    // dash and two digits, giving n = 12.
    if (name.size() < kStemLength + 4 || name.compare(name.size() - 4, 4, ".wob") != 0 ||
        !shaped(name, "dddd-dd-ddTdd-dd-dd"))
        return false;
    stem = name.substr(0, kStemLength);
    const size_t rest = name.size() - 4 - kStemLength;
    if (rest == 0) {
        n = 1;
        return true;
    }
    if (name[kStemLength] != '-' || rest < 2 || rest > 4 || !digitsAt(name, kStemLength + 1, rest - 1))
        return false;
    n = std::atoi(name.c_str() + kStemLength + 1);
    // The first run of a second carries no number, so -0 and -1 are not names createReplayFile
    // makes.
    return n >= 2;
}

// The header's start, 2026-12-18T17:39:46+0100, as seconds since the epoch.
bool startedUtc(std::string_view text, int64_t& utc)
{
    if (!shaped(text, "dddd-dd-ddTdd:dd:dd") || text.size() < 24 || (text[19] != '+' && text[19] != '-') ||
        !digitsAt(text, 20, 4))
        return false;
    std::tm t = calendarTime(text);
    const int offsetHours = number(text, 20, 2), offsetMinutes = number(text, 22, 2);
    // timegm would quietly carry an excess over, turning month 13 into the next January, so such
    // fields are refused first. Second 60 is allowed for a leap second.
    if (t.tm_mon < 0 || t.tm_mon > 11 || t.tm_mday < 1 || t.tm_mday > 31 || t.tm_hour > 23 || t.tm_min > 59 ||
        t.tm_sec > 60 || offsetHours > 23 || offsetMinutes > 59)
        return false;
    // Zones east of Greenwich are ahead, so their offset is subtracted: 17:39:46+0100 has east =
    // 3600 and becomes 16:39:46 UTC.
    const int64_t east = (text[19] == '-' ? -1 : 1) * int64_t{offsetHours * 60 + offsetMinutes} * 60;
    utc = static_cast<int64_t>(::timegm(&t)) - east;
    return true;
}

// What a run's opening lines say of it.
struct RunHead {
    bool newBest = false;
    bool timed = false;  // the header names its start
    int64_t startedUtc = 0;
};

RunHead readRunHead(const std::string& path)
{
    RunHead out;
    // O_NONBLOCK: a pipe put in a run's place must not hold up the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return out;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return out;
    }
    // Both fields sit in the opening comments, before the table's line.
    char head[512];
    ssize_t got = 0;
    // A read may return less than was asked for, so it repeats until the buffer is full, the file
    // ends or an error stops it. What was read by then is still used.
    while (got < static_cast<ssize_t>(sizeof head)) {
        const ssize_t n = ::read(fd, head + got, sizeof head - static_cast<size_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    const std::string_view text(head, static_cast<size_t>(got));
    // Gives the text behind a label that begins a line, or an empty view when it is not found,
    // which both checks below treat as no match.
    const auto after = [&](const char* label) {
        const size_t at = text.find(std::string("\n") + label);
        return at == std::string_view::npos ? text.substr(text.size())
                                            : text.substr(at + 1 + std::char_traits<char>::length(label));
    };
    out.newBest = digitsAt(after(ReplayRecorder::kBestScoreLabel), 0,
                           std::char_traits<char>::length(ReplayRecorder::kNoBestScore));
    out.timed = startedUtc(after(ReplayRecorder::kStartedLabel), out.startedUtc);
    return out;
}

}  // namespace

std::string defaultReplayFolder()
{
    const std::string base = xdgFolder("XDG_STATE_HOME", ".local/state");
    // An empty base is passed on as it is, so that createReplayFile reports the lack of a folder
    // instead of using /wobblix/replays.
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
        // O_EXCL makes the check and the creation one step, so two programs starting in the same
        // second cannot get the same file. Only EEXIST moves on to the next number. The caller
        // owns the descriptor.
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
    return readRunHead(path).newBest;
}

// current is a bare file name, as readdir gives it, not a path. Returns the names actually
// deleted; a file that cannot be removed is left out.
std::vector<std::string> pruneReplays(const std::string& folder, size_t keep, const std::string& current)
{
    struct Run {
        int64_t startedUtc;
        std::string stem;
        int n;
        std::string name;
        bool newBest;
    };
    std::vector<Run> runs;
    bool currentThere = false;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return {};
    while (const dirent* entry = ::readdir(dir)) {
        Run run{};
        run.name = entry->d_name;
        if (!runName(run.name, run.stem, run.n))
            continue;
        if (run.name == current) {
            currentThere = true;
            continue;
        }
        const std::string path = folder + "/" + run.name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const RunHead head = readRunHead(path);
        run.newBest = head.newBest;
        run.startedUtc = head.startedUtc;
        if (!head.timed) {
            // Cut before its header: the name's local time is all there is.
            std::tm local = calendarTime(run.stem);
            // Lets mktime work out whether daylight saving time applied on that date.
            local.tm_isdst = -1;
            run.startedUtc = static_cast<int64_t>(std::mktime(&local));
        }
        runs.push_back(std::move(run));
    }
    ::closedir(dir);
    // Comparing n as a number puts -2 before -10, which comparing names as text would not.
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
        if (a.startedUtc != b.startedUtc)
            return a.startedUtc < b.startedUtc;
        return a.stem != b.stem ? a.stem < b.stem : a.n < b.n;
    });
    // The run being recorded is one of the kept, and never a candidate.
    const size_t others = currentThere && keep > 0 ? keep - 1 : keep;
    std::vector<std::string> removed;
    // Written as a sum because runs.size() - others would wrap round when there are few runs. With
    // keep 5, the current run present and 7 others, others is 4 and the oldest three are
    // candidates. A new best among them stays and no later run goes in its stead, so more than
    // keep files may remain.
    for (size_t i = 0; i + others < runs.size(); ++i) {
        const std::string path = folder + "/" + runs[i].name;
        if (!runs[i].newBest && ::unlink(path.c_str()) == 0)
            removed.push_back(runs[i].name);
    }
    return removed;
}
