// Where the user's files go, by the XDG base-folder rules.
#pragma once

#include <string>

// $HOME when it is an absolute path, else the home the password database
// gives; empty when neither is known.
std::string homeFolder();

// The folder an $XDG_*_HOME variable names, or the home's
// `fallbackUnderHome` (".local/share") when it is unset, empty or relative,
// as the rules ask. No trailing slash; empty when there is no home either.
std::string xdgFolder(const char* variable, const char* fallbackUnderHome);
