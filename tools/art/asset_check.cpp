// Checks an assets folder against every rule the game's files must keep.
//
//   asset_check ASSETS_DIR
//
// Prints one line per violation and exits 1 if there is any.
#include <cstdio>

#include "tools/art/asset_rules.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: asset_check ASSETS_DIR\n");
        return 2;
    }
    auto lines = art::checkAssets(argv[1]);
    for (const auto& l : lines)
        std::printf("%s\n", l.c_str());
    if (lines.empty())
        std::printf("asset_check: all assets keep the rules\n");
    return lines.empty() ? 0 : 1;
}
