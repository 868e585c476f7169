#include "platform/desktop/replay_writer.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/desktop/file_writes.h"
#include "platform/desktop/replay_folder.h"
#include "shell/score_file.h"

namespace {

constexpr int kScoreDigits = 5;
constexpr int kScoreFirst = 7;  // "Score: 00000 ..."

std::string localTimeText(const std::tm& local)
{
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    return text;
}

}  // namespace

ReplayWriter::~ReplayWriter()
{
    closeFile();
}

uint64_t ReplayWriter::now() const
{
    if (settings_.nowMs)
        return settings_.nowMs();
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool ReplayWriter::open(const Settings& settings, const std::tm& startedLocal)
{
    settings_ = settings;
    NewReplayFile file = createReplayFile(settings.folder, startedLocal);
    if (file.fd < 0) {
        error_ = file.error;
        return false;
    }
    fd_ = file.fd;
    path_ = file.path;
    uint8_t block[kScoreBlockBytes];
    highScoreBlock(block);
    recorder_.begin(settings.program, localTimeText(startedLocal), block);
    std::memcpy(lastTable_, game.highScores, sizeof lastTable_);
    lastScreen_ = game.screenState;
    flush();
    if (recording())
        pruneReplays(settings.folder, settings.keep);
    return recording();
}

void ReplayWriter::beforeMessage()
{
    if (!recording())
        return;
    bool due = false;
    // A score can enter the table only by beating an entry, which changes it.
    if (std::memcmp(lastTable_, game.highScores, sizeof lastTable_) != 0) {
        std::memcpy(lastTable_, game.highScores, sizeof lastTable_);
        markNewBest();
        due = true;
    }
    if (game.screenState == GameOver && lastScreen_ != GameOver)
        due = true;
    lastScreen_ = game.screenState;
    if (due || now() - lastFlushMs_ >= settings_.flushEveryMs)
        flush();
}

void ReplayWriter::finish()
{
    if (!recording())
        return;
    beforeMessage();
    uint8_t block[kScoreBlockBytes];
    highScoreBlock(block);
    recorder_.end(block);
    flush();
    closeFile();
}

void ReplayWriter::flush()
{
    lastFlushMs_ = now();
    const std::string text = recorder_.take();
    if (text.empty() || !recording())
        return;
    if (!writeAll(fd_, text.data(), text.size())) {
        fail(errno);
        return;
    }
    written_ += text.size();
}

// The header's field gets the run's best score that entered the table,
// written over its place, so the folder can tell from the first lines alone.
void ReplayWriter::markNewBest()
{
    char score[kScoreDigits + 1] = {};
    for (int i = 0; i < kScoreDigits; ++i) {
        const char16_t unit = game.scoreLine[kScoreFirst + i];
        score[i] = unit >= u'0' && unit <= u'9' ? static_cast<char>(unit) : '0';
    }
    if (bestScore_[0] != '-' && std::strcmp(score, bestScore_) <= 0)
        return;
    std::memcpy(bestScore_, score, sizeof score);
    const size_t at = recorder_.bestScoreOffset();
    // The header went out with the first flush; if that failed there is no file.
    if (!writeAllAt(fd_, bestScore_, kScoreDigits, static_cast<off_t>(at)))
        fail(errno);
}

void ReplayWriter::fail(int error)
{
    error_ = path_ + ": " + std::strerror(error);
    // Whatever part of a line reached the file goes again, so it stays a script.
    const int cut = ::ftruncate(fd_, static_cast<off_t>(written_));
    (void)cut;
    closeFile();
}

void ReplayWriter::closeFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

// --- The recording host ------------------------------------------------------

namespace {

struct Recording {
    const Host* inner = nullptr;
    Host wrapped{};
    ReplayWriter* writer = nullptr;
    ReplayWriter::Settings settings;
    std::tm started{};
    bool opened = false;
    bool complained = false;
} recording;

void complain(const char* what)
{
    if (recording.complained || recording.writer->error().empty())
        return;
    recording.complained = true;
    std::fprintf(stderr, "wobblix: %s: %s\n", what, recording.writer->error().c_str());
}

int recordingGetMessage(Message* out)
{
    ReplayWriter& writer = *recording.writer;
    if (!recording.opened) {
        recording.opened = true;
        if (!writer.open(recording.settings, recording.started))
            complain("replays are not recorded");
    } else if (writer.recording()) {
        writer.beforeMessage();
        if (!writer.recording())
            complain("the replay stopped");
    }
    const int result = recording.inner->getMessage(out);
    if (result == 1 && writer.recording())
        writer.delivered(*out);
    return result;
}

bool recordingGetDrawingContext()
{
    const bool had = recording.inner->getDrawingContext();
    if (!had && recording.writer->recording())
        recording.writer->noDrawingContext();
    return had;
}

}  // namespace

void installRecordingHost(const Host& inner, ReplayWriter& writer, const ReplayWriter::Settings& settings,
                          const std::tm& startedLocal)
{
    recording = Recording{};
    recording.inner = &inner;
    recording.wrapped = inner;
    recording.wrapped.getMessage = recordingGetMessage;
    recording.wrapped.getDrawingContext = recordingGetDrawingContext;
    recording.writer = &writer;
    recording.settings = settings;
    recording.started = startedLocal;
    installHost(&recording.wrapped);
}

void startRecording(const Host& inner, ReplayWriter& writer, const std::string& program)
{
    ReplayWriter::Settings settings;
    settings.folder = defaultReplayFolder();
    settings.program = program;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    installRecordingHost(inner, writer, settings, local);
}

void finishRecording()
{
    if (!recording.writer)
        return;
    if (recording.writer->recording()) {
        recording.writer->finish();
        if (!recording.writer->recording())
            complain("the replay stopped");
    }
    installHost(recording.inner);
    recording.writer = nullptr;
}
