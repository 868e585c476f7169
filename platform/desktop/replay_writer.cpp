/*
 * Keeps a run's replay in a file and hooks the recording between the game and its host. The
 * wrapped getMessage opens the writer on its first call, later lets the log flush before it
 * fetches a message, and then hands that message to the log. The log sends its text back through
 * append() and overwrite(). An open fd_ is what recording means: a failed write closes the file,
 * and from then on messages only pass through.
 */
#include "platform/desktop/replay_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/desktop/file_writes.h"
#include "platform/desktop/replay_folder.h"

namespace {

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

bool ReplayWriter::open(const Settings& settings, const std::tm& startedLocal)
{
    NewReplayFile file = createReplayFile(settings.folder, startedLocal);
    if (file.fd < 0) {
        error_ = file.error;
        return false;
    }
    fd_ = file.fd;
    path_ = file.path;
    const ReplayLog::Settings logSettings{
        .program = settings.program,
        .startedAt = localTimeText(startedLocal),
        .flushEveryMs = settings.flushEveryMs,
        .nowMs = settings.nowMs,
    };
    // The result can be ignored, because a refused write has already gone through fail() and
    // closed the file, which recording() shows. The lambdas hold `this`, so the writer must stay
    // where it is; it cannot be copied.
    log_.begin(logSettings, ReplayLog::Sink{
                                .append = [this](std::string_view text) { return append(text); },
                                .overwrite = [this](size_t at, std::string_view text) { return overwrite(at, text); },
                            });
    // The new file's bare name is passed so that it counts among the newest. Without a slash,
    // rfind gives npos, and npos + 1 wraps to 0, the whole path.
    if (recording())
        pruneReplays(settings.folder, settings.keep, path_.substr(path_.rfind('/') + 1));
    return recording();
}

void ReplayWriter::beforeMessage()
{
    if (recording())
        log_.beforeMessage();
}

void ReplayWriter::finish()
{
    if (!recording())
        return;
    // The last lines still go through append(), so the file may close only after this.
    log_.finish();
    closeFile();
}

bool ReplayWriter::append(std::string_view text)
{
    if (!recording())
        return false;
    if (!writeAll(fd_, text.data(), text.size())) {
        fail(errno);
        return false;
    }
    // Counts only appends that succeeded whole, as fail() cuts back to it: with 300 bytes written,
    // an append that stops after 20 more leaves 300. overwrite() adds nothing, since it replaces
    // characters already counted.
    written_ += text.size();
    return true;
}

bool ReplayWriter::overwrite(size_t at, std::string_view text)
{
    if (!recording())
        return false;
    if (!writeAllAt(fd_, text.data(), text.size(), static_cast<off_t>(at))) {
        fail(errno);
        return false;
    }
    return true;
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
    // Marks the end of recording too, and makes a second close harmless, as when the destructor
    // runs after finish().
    fd_ = -1;
}

// --- The recording host ------------------------------------------------------

namespace {

// The wrapped host's functions get no argument that leads to a writer, so they find it here.
// installHost is given the address of `wrapped`, which therefore has to outlive the call.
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
        // Set before the attempt, so a failed open is not tried again at each message.
        recording.opened = true;
        if (!writer.open(recording.settings, recording.started))
            complain("replays are not recorded");
    } else if (writer.recording()) {
        writer.beforeMessage();
        if (!writer.recording())
            complain("the replay stopped");
    }
    const int result = recording.inner->getMessage(out);
    // Tested again because the open or the flush above may have failed. With any other result than
    // 1 the game gets the answer, but nothing is recorded.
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
    // Starts afresh, so `opened` and `complained` from an earlier run do not carry over. `inner`
    // and `writer` are kept as pointers and must live until finishRecording().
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
    // Null when nothing was installed or the run is already finished, so a second call does
    // nothing.
    if (!recording.writer)
        return;
    if (recording.writer->recording()) {
        recording.writer->finish();
        // finish() closes the file on success too, so this alone does not mean failure; complain()
        // stays silent when there is no error text.
        if (!recording.writer->recording())
            complain("the replay stopped");
    }
    // The plain host goes back first, since the wrapped functions use the writer pointer without
    // testing it.
    installHost(recording.inner);
    recording.writer = nullptr;
}
