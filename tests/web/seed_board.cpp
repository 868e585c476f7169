// Fills a board's database for the browser tests, straight through the
// store: one run a line of standard input,
//   NAME <tab> MODE <tab> SCORE <tab> LEVEL <tab> END_TICK <tab> REPLAY_FILE
// and prints each run's id on a line, in the same order. The pages are what
// is tested here; what a post proves is the server's own tests' business.
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/board/secrets.h"
#include "platform/board/storage.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: seed_board DB_URL < RUNS\n";
        return 2;
    }
    try {
        auto db = openDatabase(argv[1]);
        std::string line;
        while (std::getline(std::cin, line)) {
            std::istringstream fields(line);
            std::string name, mode, score, level, endTick, file;
            std::getline(fields, name, '\t');
            std::getline(fields, mode, '\t');
            std::getline(fields, score, '\t');
            std::getline(fields, level, '\t');
            std::getline(fields, endTick, '\t');
            std::getline(fields, file, '\t');
            std::ifstream in(file, std::ios::binary);
            const std::string replay((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!in.good() && !in.eof()) {
                std::cerr << "seed_board: cannot read " << file << "\n";
                return 1;
            }
            const size_t dash = mode.find('-');
            const RunGame game{.type = std::stoi(mode.substr(0, dash)),
                                 .well = mode.substr(dash + 1),
                                 .score = std::stoll(score),
                                 .level = std::stoi(level),
                                 .endTick = std::stoull(endTick),
                                 .rank = 0,
                                 .of = 0};
            // Each line its own run, even where two share a replay.
            const NewRun run{.id = newRunId(),
                             .digest = sha256Hex(replay + "\n" + line),
                             .name = name,
                             .tokenDigest = sha256Hex(newDeleteToken()),
                             .ticks = std::stoull(endTick) + 100,
                             .replay = replay,
                             .games = {game}};
            bool created = false;
            std::cout << db->addRun(run, created).id << "\n";
        }
    } catch (const std::exception& error) {
        std::cerr << "seed_board: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
