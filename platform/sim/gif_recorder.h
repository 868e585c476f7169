// The window as an animated GIF, written frame by frame as the run goes: at
// most one frame is held back, to learn how long it stays on screen.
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
    bool flush(std::string& error);
    bool putFrame(int left, int top, int width, int height, int delay);
    int seeThroughColour(int left, int top, int width, int height) const;
    bool fail(std::string& error, int code);

    std::string path_;
    OutputFile file_;
    GifFileType* gif_ = nullptr;
    uint64_t every_ = 1;
    int scale_ = 2;
    uint64_t timers_ = 0;
    bool writeFailed_ = false;
    int writeErrno_ = 0;

    // The frame held back and how long it has shown, in hundredths.
    std::unique_ptr<uint8_t[]> held_;
    uint64_t heldDelay_ = 0;
    // What a viewer shows after the frames written so far.
    std::unique_ptr<uint8_t[]> shown_;
    bool anyWritten_ = false;
    GifLzw lzw_;

    friend int gifWrite(GifFileType*, const unsigned char*, int);
};
