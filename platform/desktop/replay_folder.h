// The folder of replays: one file a run, named by its local start time
// (2026-12-18T17-39-46.wob, with -2, -3 ... when two runs start in the
// same second). The last runs are kept, and every run in which a
// score entered the best scores, however old; files of any other name are
// the player's own and are never touched.
#pragma once

#include <ctime>
#include <string>
#include <vector>

constexpr size_t kReplaysKept = 20;

// $XDG_STATE_HOME/wobblix/replays, else ~/.local/state/wobblix/replays.
// Empty when neither is known.
std::string defaultReplayFolder();

// "2026-12-18T17-39-46" for that local time.
std::string replayStem(const std::tm& local);

struct NewReplayFile {
    int fd = -1;         // open for writing, or -1
    std::string path;
    std::string error;   // why there is none, naming the path
};
// Makes the folder if need be (owner-only, as the XDG rules ask) and a new,
// empty file in it for a run that started at `local`, never one that is
// there already.
NewReplayFile createReplayFile(const std::string& folder, const std::tm& local);

// Whether the file says a score of its run entered the best scores.
bool replayHoldsNewBest(const std::string& path);

// Removes the run files beyond the newest `keep` that hold no new best
// score, newest by the start each records (by its name's local time where it
// records none). `current`, the name of the run being recorded, counts as
// one of the newest, whatever its start. Answers the names it removed,
// oldest first.
std::vector<std::string> pruneReplays(const std::string& folder, size_t keep = kReplaysKept,
                                      const std::string& current = {});
