/*
 * Stands in for the platform with answers held in memory. The functions in `kFakeHost` read their
 * answers from one static `FakeHost` and record there what they were asked, while `stream` tracks
 * the score file that is currently open. A test calls `installFakeHost` first, which clears both
 * objects, and then sets answers and reads records through the reference it returns.
 */
#include "tests/support/fake_host.h"

#include "game/game_state.h"
#include "shell/window.h"

namespace {

FakeHost fake;

struct ScoreStream {
    bool reading = false;
    bool writing = false;
    size_t at = 0;
    // Bytes written so far; they replace `fake.file` only on close, so an unfinished write leaves
    // the old file as it was.
    std::vector<uint8_t> pending;
} stream;

bool findRunningInstance()
{
    fake.calls.push_back("findRunningInstance");
    return fake.runningInstance;
}
bool registerWindowClass()
{
    fake.calls.push_back("registerWindowClass");
    return fake.classRegisters;
}
bool createWindow()
{
    fake.calls.push_back("createWindow");
    return fake.windowCreates;
}
int checkWindow()
{
    fake.calls.push_back("checkWindow");
    return fake.windowCheck;
}
void showWindow()
{
    fake.calls.push_back("showWindow");
}
void updateWindow()
{
    fake.calls.push_back("updateWindow");
}
void setTimer(uint32_t period)
{
    fake.timerPeriods.push_back(period);
}
int getMessage(Message* out)
{
    // A posted quit comes before messages still in the queue. Negative means none was posted, so
    // exit code 0 counts as a quit.
    if (fake.quitCode >= 0) {
        *out = Message{0x0012, static_cast<uintptr_t>(fake.quitCode), 0};
        return 0;
    }
    // Running out of messages ends the loop instead of blocking the test, and leaves `*out`
    // untouched.
    if (fake.queue.empty())
        return 0;
    *out = fake.queue.front();
    fake.queue.pop_front();
    return 1;
}
intptr_t defaultProcessing(const Message&)
{
    return 7;
}
void postQuit(int code)
{
    fake.quitCode = code;
}
bool getDrawingContext()
{
    // Only a granted context is counted, so balanced use returns `contextsHeld` to 0, and a
    // release after a refusal shows as -1.
    if (fake.drawingContext)
        ++fake.contextsHeld;
    return fake.drawingContext;
}
void releaseDrawingContext()
{
    --fake.contextsHeld;
}
void copyToWindow(const uint8_t* buffer, int destX, int destY, int width, int height)
{
    fake.presents.push_back(FakeHost::Present{destX, destY, width, height});
    copyBufferToWindow(fake.window.data(), buffer, destX, destY, width, height);
}
void playSound(const char* name, bool dropIfBusy)
{
    fake.sounds.push_back(FakeHost::Sound{name, dropIfBusy});
}
bool openScoreFile(ScoreFileMode mode)
{
    if (mode == ScoreFileMode::Read) {
        if (!fake.file)
            return false;
        stream.reading = true;
        stream.at = 0;
        return true;
    }
    if (fake.failWrites)
        return false;
    stream.writing = true;
    stream.pending.clear();
    return true;
}
int readScoreByte()
{
    // Bytes come back as 0 to 255, so -1 can mark the end or a stream not open for reading.
    if (!stream.reading || stream.at >= fake.file->size())
        return -1;
    return (*fake.file)[stream.at++];
}
void writeScoreByte(uint8_t byte)
{
    if (stream.writing)
        stream.pending.push_back(byte);
}
void closeScoreFile()
{
    // Counts as a save even when no byte was written; the file is then present but empty.
    if (stream.writing) {
        fake.file = stream.pending;
        ++fake.saves;
    }
    stream = ScoreStream{};
}

const Host kFakeHost = {
    .findRunningInstance = findRunningInstance,
    .registerWindowClass = registerWindowClass,
    .createWindow = createWindow,
    .checkWindow = checkWindow,
    .showWindow = showWindow,
    .updateWindow = updateWindow,
    .setTimer = setTimer,
    .getMessage = getMessage,
    .defaultProcessing = defaultProcessing,
    .postQuit = postQuit,
    .getDrawingContext = getDrawingContext,
    .releaseDrawingContext = releaseDrawingContext,
    .copyToWindow = copyToWindow,
    .playSound = playSound,
    .openScoreFile = openScoreFile,
    .readScoreByte = readScoreByte,
    .writeScoreByte = writeScoreByte,
    .closeScoreFile = closeScoreFile,
};

}  // namespace

FakeHost& installFakeHost()
{
    fake = FakeHost{};
    // Must follow the reset, which leaves `window` empty: `copyToWindow` draws straight into its
    // storage.
    fake.window.assign(kWindowPixels, 0);
    stream = ScoreStream{};
    loadProgramDefaults();
    installHost(&kFakeHost);
    return fake;
}

FakeHost& fakeHost()
{
    return fake;
}
