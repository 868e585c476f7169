// Replays as events, the sim's dumps of them, and the games over those
// dumps show: what tests of the verdict and of the board check against.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "replay/verdict.h"
#include "tests/support/score_text.h"

// A replay's events: tick and nodc runs count ticks, the rest do not.
struct ReplayEvent {
    std::string word;
    uint64_t count = 0;  // for tick, nodc and msg
    std::string key;
};

inline bool countsTicks(const ReplayEvent& e)
{
    return e.word == "tick" || e.word == "nodc";
}

inline std::string replayText(const std::vector<ReplayEvent>& events)
{
    std::ostringstream out;
    for (const ReplayEvent& e : events) {
        out << e.word;
        if (e.count > 0)
            out << ' ' << e.count;
        if (!e.key.empty())
            out << ' ' << e.key;
        out << '\n';
    }
    return out.str();
}

// The same events for the sim, with a dump at least every `every` ticks and
// after every line at each tick in `fine`.
inline std::string dumpedText(const std::vector<ReplayEvent>& events, uint64_t every, const std::set<uint64_t>& fine)
{
    std::ostringstream out;
    uint64_t ticks = 0, since = 0;
    for (const ReplayEvent& e : events) {
        if (!countsTicks(e)) {
            out << replayText({e});
            if (fine.count(ticks))
                out << "dump -\n";
            continue;
        }
        for (uint64_t left = e.count; left > 0;) {
            const auto nextFine = fine.upper_bound(ticks);
            uint64_t step = std::min(left, every - since);
            if (nextFine != fine.end())
                step = std::min(step, *nextFine - ticks);
            out << e.word << ' ' << step << '\n';
            ticks += step;
            since += step;
            left -= step;
            if (since >= every || fine.count(ticks)) {
                out << "dump -\n";
                since = 0;
            }
        }
    }
    return out.str();
}

// Every game over the dumps show after play, as the verdict would take it.
inline std::vector<VerdictGame> gamesInDumps(const std::string& dumps)
{
    std::vector<VerdictGame> games;
    std::istringstream in(dumps);
    std::string line;
    bool playing = false;
    while (std::getline(in, line)) {
        const nlohmann::json d = nlohmann::json::parse(line);
        const int screen = d["screenState"];
        if (playing && screen == GameOver) {
            const std::string text = d["scoreLine"];
            games.push_back(VerdictGame{.gameType = d["gameType"].get<uint8_t>(),
                                      .christmas = d["christmas"].get<int>() != 0,
                                      .score = std::stoi(text.substr(kScoreDigitsAt, kScoreDigits)),
                                      .level = std::stoi(text.substr(kLevelDigitsAt, kLevelDigits)),
                                      .endTick = d["ticks"]});
        }
        playing = screen == Playing;
    }
    return games;
}

inline std::vector<ReplayEvent> randomReplay(uint32_t seed, uint64_t ticks)
{
    static const char* const kKeys[] = {"0x25", "0x26", "0x27", "0x28", "0xC1", "0xC2",
                                        "0xC3", "0xC4", "0x20", "0x0D", "0x1B", "0x41"};
    std::mt19937 rng(seed);
    std::vector<ReplayEvent> events;
    for (uint64_t t = 0; t < ticks;) {
        const uint32_t roll = rng() % 100;
        if (roll < 60) {
            events.push_back({"tick", 1 + rng() % 30, ""});
            t += events.back().count;
        } else if (roll < 96) {
            const char* key = kKeys[rng() % std::size(kKeys)];
            events.push_back({roll % 2 ? "down" : "up", 0, key});
        } else if (roll < 98) {
            events.push_back({"msg", 1 + rng() % 4, ""});
        } else if (roll < 99) {
            events.push_back({"nodc", 1 + rng() % 3, ""});
            t += events.back().count;
        } else {
            events.push_back({"close", 0, ""});
        }
    }
    return events;
}
