// What the sim writes to files: dumps, pictures of the window and the back
// buffer, the raw buffer, and the exported catalogue.
#pragma once

#include <cstdio>
#include <string>

#include "platform/desktop/output_file.h"
#include "platform/desktop/script.h"

// "cannot write 'PATH': why", the path as an error shows a word.
std::string cannotWrite(const std::string& path, const std::string& why);

// Runs `dump`, `shot`, `buffer`, `raw` or `gif`.
void runInspection(const Command& command);

// --export-assets: the exit status.
int exportAssets(const std::string& folder);
