// What the sim writes to files: dumps, pictures of the window and the back
// buffer, the raw buffer, and the exported catalogue.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/desktop/output_file.h"
#include "platform/sim/state.h"
#include "replay/script.h"

class GifRecorder;

// "cannot write 'PATH': why", the path as an error shows a word.
std::string cannotWrite(const std::string& path, const std::string& why);

// What the inspection lines look at and write to.
struct Outputs {
    DumpSources dump;
    const uint8_t* window;
    GifRecorder& gif;
};

// Runs `dump`, `shot`, `buffer`, `raw`, `gif` or `gif end`. False, with the
// script error, when it cannot.
bool runInspection(const Command& command, Outputs& outputs, std::string& error);

// --export-assets, the marks too `withMarks`: the exit status.
int exportAssets(const std::string& folder, bool withMarks);
