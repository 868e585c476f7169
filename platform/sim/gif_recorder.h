// The window as an animated GIF, written frame by frame as the run goes: a
// few frames are held back, to learn how long each stays on screen and
// which of them later frames are nearest to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/desktop/output_file.h"
#include "platform/sim/gif_lzw.h"
#include "shell/window.h"

struct GifFileType;

class GifRecorder {
public:
    GifRecorder();
    ~GifRecorder();
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;

    bool isOpen() const { return gif_ != nullptr; }
    const std::string& path() const { return path_; }

    // A frame every `every` timer messages, each pixel `scale` x `scale`.
    bool start(const std::string& path, uint64_t every, int scale, std::string& error);
    // After every timer message: takes a frame when one is due.
    bool afterTimer(const uint8_t* window, std::string& error);
    // Writes the held frame and the end of the file, and puts the file in
    // place. A GIF that saw no frame shows the window as it is now.
    bool finish(const uint8_t* window, std::string& error);
    // Leaves no file behind.
    void abandon();

private:
    // The frames held back: the oldest is the next written, and the ones
    // after it are looked at to choose whether it stays on the canvas.
    static constexpr int kHeld = 10;

    void hold(const uint8_t* window, uint64_t delay);
    bool writeOldest(std::string& error);
    bool keepOldest() const;
    bool putFrame(const uint8_t* pixels, int left, int top, int width, int height, int delay, bool keep);
    bool fail(std::string& error, int code);

    std::string path_;
    OutputFile file_;
    GifFileType* gif_ = nullptr;
    uint64_t every_ = 1;
    int scale_ = 2;
    uint64_t timers_ = 0;
    bool writeFailed_ = false;
    int writeErrno_ = 0;

    // The frames held, oldest first, and how long each has shown, in
    // hundredths.
    std::unique_ptr<uint8_t[]> held_[kHeld];
    uint64_t heldDelay_[kHeld] = {};
    int heldCount_ = 0;
    // How many pixels differ: between held frames i > j in apart_[i][j],
    // and from the canvas in fromShown_.
    int apart_[kHeld][kHeld] = {};
    int fromShown_[kHeld] = {};
    // The canvas: what a viewer shows between frames, after the frames
    // written so far. A frame that does not stay gives way to it again.
    std::unique_ptr<uint8_t[]> shown_;
    bool anyWritten_ = false;
    GifLzw lzw_;

    friend int gifWrite(GifFileType*, const unsigned char*, int);
};
