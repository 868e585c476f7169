// Replacing a small file so that a crash, a kill or a full disk at any moment
// leaves either the old file or the new one, whole: the bytes go to a private
// temporary file beside it, which is flushed and then renamed over the old one.
#pragma once

#include <string>
#include <string_view>

// Makes the file's folder first if need be (private to the user). A link at
// the file's place is replaced, never followed. On failure answers false
// with `error` naming the path and the reason; the old file is untouched.
bool replaceFileAtomically(const std::string& path, std::string_view bytes, std::string& error);

// mkdir -p; folders it makes get `mode`. Answers 0 or the errno that stopped it.
int makeFolders(const std::string& folder, unsigned mode);
