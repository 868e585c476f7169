/*
 * Writes the game's state as one JSON object by walking the key table, so the table sets both the
 * order and the content of a dump. writeDump picks a writer by each key's type and gathers the
 * keys marked inPiece into a nested object. Sounds and presents are streamed from their logs,
 * which are emptied only once the whole object is out.
 */
#include "platform/sim/state.h"

#include <string>

#include "game/game_state.h"

namespace {

void writeNumbers(std::FILE* out, const int32_t* values, int count)
{
    std::fputc('[', out);
    for (int i = 0; i < count; ++i)
        std::fprintf(out, i == 0 ? "%d" : ",%d", values[i]);
    std::fputc(']', out);
}

void writePiece(std::FILE* out, const HostCounters& counters)
{
    // The opening brace is the first separator, so it appears only if at least one key is marked
    // inPiece.
    const char* separator = "{";
    for (int k = 0; k < stateKeyCount(); ++k) {
        const StateKey& key = stateKeys()[k];
        if (!key.inPiece)
            continue;
        std::fprintf(out, "%s\"%s\":%s", separator, key.name, scalarText(key, counters).c_str());
        separator = ",";
    }
    std::fputc('}', out);
}

void writeScoreTable(std::FILE* out)
{
    std::fputc('[', out);
    for (int e = 0; e < kEntries; ++e) {
        const char16_t* entry = game.highScores + e * kEntryUnits;
        int length = 0;
        // An entry that fills all its units has no terminating zero, so the length is bounded as
        // well.
        while (length < kEntryUnits && entry[length] != 0)
            ++length;
        if (e > 0)
            std::fputc(',', out);
        std::fputs(codeUnitsJson(entry, length).c_str(), out);
    }
    std::fputc(']', out);
}

bool writeSounds(std::FILE* out, SoundLog& sounds, std::string& why)
{
    std::fputc('[', out);
    const char* separator = "";
    // Records are printed as they are read back, so a failure can come after some are already in
    // the output.
    const bool read = sounds.forEach(
        [&](const SoundRecord& s) {
            std::fprintf(out, "%s[%llu,\"%s\",%s]", separator, static_cast<unsigned long long>(s.tick), s.name,
                         s.dropIfBusy ? "true" : "false");
            separator = ",";
        },
        why);
    if (!read)
        why = "cannot read back the sounds since the last dump: " + why;
    std::fputc(']', out);
    return read;
}

bool writePresents(std::FILE* out, PresentLog& presents, std::string& why)
{
    std::fputc('[', out);
    const char* separator = "";
    const bool read = presents.forEach(
        [&](const PresentRecord& p) {
            std::fprintf(out, "%s[%llu,%d,%d]", separator, static_cast<unsigned long long>(p.tick), p.width,
                         p.height);
            separator = ",";
        },
        why);
    if (!read)
        why = "cannot read back the presents since the last dump: " + why;
    std::fputc(']', out);
    return read;
}

}  // namespace

// On false the output holds an unfinished object, to be thrown away by the caller.
bool writeDump(std::FILE* out, const DumpSources& from, std::string& why)
{
    const char* separator = "{";
    for (int k = 0; k < stateKeyCount(); ++k) {
        const StateKey& key = stateKeys()[k];
        // These keys are written by writePiece, inside the object of the Piece key.
        if (key.inPiece)
            continue;
        std::fprintf(out, "%s\"%s\":", separator, key.name);
        separator = ",";
        switch (key.type) {
        case KeyType::Int32List:
            // The field of such a key must point to at least key.length 32-bit integers.
            writeNumbers(out, static_cast<const int32_t*>(key.field), key.length);
            break;
        case KeyType::Piece:
            writePiece(out, from.counters);
            break;
        case KeyType::ScoreTable:
            writeScoreTable(out);
            break;
        case KeyType::Sounds:
            if (!writeSounds(out, from.sounds, why))
                return false;
            break;
        case KeyType::Presents:
            if (!writePresents(out, from.presents, why))
                return false;
            break;
        case KeyType::ScoreBlock:
            std::fprintf(out, "\"%s\"", scoreBlockHex().c_str());
            break;
        default:
            std::fputs(scalarText(key, from.counters).c_str(), out);
            break;
        }
    }
    std::fputs("}\n", out);
    // Reached only when both logs were read in full: if the presents fail after the sounds were
    // printed, neither log is cleared. The struct is const, but its members are references, so the
    // logs themselves can still be changed.
    from.sounds.clear();
    from.presents.clear();
    return true;
}
