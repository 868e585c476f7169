// Synthesises the game's WAVE files from the recipes in a text file.
//
//   make_sounds RECIPES.txt OUT_DIR
//
// Every sound is exactly the length its recipe asks for, so its data chunk
// has the byte count the game's resources are known by.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One tone within a sound: times in milliseconds, a glide from fromHz to toHz, and a vibrato that
// is off at 0. fromHz must not be 0, because the glide divides by it.
struct Voice {
    double startMs, lengthMs, fromHz, toHz, volume;
    std::string wave;
    double attackMs, decayMs, vibratoHz = 0;
};

// `bytes` counts the data chunk, not samples: at 16 bits, 1000 bytes hold 500 samples. An empty
// `info` leaves out the LIST chunk.
struct Sound {
    std::string name, info;
    int rate = 0, bits = 0, bytes = 0;
    std::vector<Voice> voices;
};

// Deterministic noise so the files never change between runs.
struct Noise {
    // Must not be 0, which the shifts and XORs would keep at 0 for good. render() starts a new
    // generator per sound, so a sound does not depend on the others in the recipes.
    uint32_t s = 0x2545F491u;
    double next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (s & 0xFFFF) / 32767.5 - 1.0;
    }
};

// `phase` counts cycles, and its fraction picks the point on the wave. `held` and `lastPhase`
// belong to the caller's voice and carry noise from one sample to the next; a name matching none
// of the four shapes is rendered as noise.
double waveAt(const std::string& w, double phase, Noise& noise, double& held, double& lastPhase)
{
    double p = phase - std::floor(phase);
    if (w == "sine")
        return std::sin(2 * std::numbers::pi * p);
    if (w == "triangle")
        return 4 * std::abs(p - 0.5) - 1;
    if (w == "square")
        return p < 0.5 ? 0.8 : -0.8;
    if (w == "pulse")
        return p < 0.25 ? 0.8 : -0.8;
    // Noise: a new random value every cycle of the voice's frequency.
    if (std::floor(phase) != std::floor(lastPhase))
        held = noise.next();
    lastPhase = phase;
    return held;
}

std::vector<double> render(const Sound& s)
{
    int n = s.bytes / (s.bits / 8);
    std::vector<double> out(n, 0.0);
    Noise noise;
    for (const Voice& v : s.voices) {
        int first = int(v.startMs * s.rate / 1000.0);
        int count = int(v.lengthMs * s.rate / 1000.0);
        // Starting lastPhase at -1 makes a noise voice draw a value on its first sample, since the
        // phase there has a floor of 0 or more.
        double phase = 0, held = 0, lastPhase = -1;
        for (int i = 0; i < count && first + i < n; ++i) {
            double t = double(i) / s.rate;
            double frac = count > 1 ? double(i) / (count - 1) : 0;
            // The glide is even in pitch, not in hertz: from 200 to 800 it passes 400 halfway.
            double hz = v.fromHz * std::pow(v.toHz / v.fromHz, frac);
            if (v.vibratoHz > 0)
                hz *= 1.0 + 0.03 * std::sin(2 * std::numbers::pi * v.vibratoHz * t);
            // Summing the phase step by step keeps the wave continuous while hz changes.
            phase += hz / s.rate;
            double ms = t * 1000.0;
            // A linear rise over attackMs, then an exponential fall: decayMs after the peak the
            // level is about 0.37. The lower bounds hold the fall at 1 during the attack and avoid
            // dividing by 0.
            double env = v.attackMs > 0 ? std::min(1.0, ms / v.attackMs) : 1.0;
            env *= std::exp(-std::max(0.0, ms - v.attackMs) / std::max(1.0, v.decayMs));
            // A short fade at the voice's end avoids a click.
            double left = v.lengthMs - ms;
            if (left < 3.0)
                env *= std::max(0.0, left / 3.0);
            out[first + i] += v.volume * env * waveAt(v.wave, phase, noise, held, lastPhase);
        }
    }
    // Voices add up and can pass 1, so tanh bends the peaks. Dividing by tanh(1.2) maps 1 to 1 but
    // lets louder sums approach 1.2, which wave() clamps.
    for (double& x : out)
        x = std::tanh(x * 1.2) / std::tanh(1.2);
    // The last samples fade to silence.
    int tail = std::min(n, s.rate / 500);
    for (int i = 0; i < tail; ++i)
        out[n - 1 - i] *= double(i) / tail;
    return out;
}

void put16(std::vector<uint8_t>& b, int v)
{
    b.push_back(uint8_t(v & 0xFF));
    b.push_back(uint8_t((v >> 8) & 0xFF));
}
void put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t((v >> (8 * i)) & 0xFF));
}
void putTag(std::vector<uint8_t>& b, const char* t)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(t[i]));
}

std::vector<uint8_t> wave(const Sound& s)
{
    std::vector<double> samples = render(s);
    std::vector<uint8_t> data;
    for (double x : samples) {
        if (s.bits == 8)
            data.push_back(uint8_t(std::clamp(int(std::lround(128 + 127 * x)), 0, 255)));
        else
            put16(data, std::clamp(int(std::lround(32767 * x)), -32768, 32767));
    }
    // Fills up an odd byte count at 16 bits, where render() rounded the number of samples down.
    data.resize(s.bytes, s.bits == 8 ? 128 : 0);
    std::vector<uint8_t> body;
    putTag(body, "WAVE");
    putTag(body, "fmt ");
    // The 16-byte format chunk: PCM, one channel, sample rate, bytes per second, bytes per sample,
    // bits per sample.
    put32(body, 16);
    put16(body, 1);
    put16(body, 1);
    put32(body, uint32_t(s.rate));
    put32(body, uint32_t(s.rate * s.bits / 8));
    put16(body, s.bits / 8);
    put16(body, s.bits);
    putTag(body, "data");
    put32(body, uint32_t(data.size()));
    body.insert(body.end(), data.begin(), data.end());
    // Chunks start at even offsets; the pad byte is not counted in the size already written.
    if (data.size() % 2)
        body.push_back(0);
    if (!s.info.empty()) {
        std::vector<uint8_t> list;
        putTag(list, "INFO");
        // The size includes the closing NUL but not the pad: a four-letter text counts 5 and takes
        // 6 bytes.
        auto sub = [&](const char* tag, const std::string& text) {
            std::string z = text;
            z.push_back('\0');
            putTag(list, tag);
            put32(list, uint32_t(z.size()));
            list.insert(list.end(), z.begin(), z.end());
            if (z.size() % 2)
                list.push_back(0);
        };
        sub("INAM", s.info);
        sub("IPRD", "Wobblix");
        sub("ISFT", "make_sounds");
        putTag(body, "LIST");
        put32(body, uint32_t(list.size()));
        body.insert(body.end(), list.begin(), list.end());
    }
    // The RIFF size counts the body from "WAVE" on, that is the file less its first 8 bytes, so
    // the body has to be finished first.
    std::vector<uint8_t> file;
    putTag(file, "RIFF");
    put32(file, uint32_t(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_sounds RECIPES.txt OUT_DIR\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "make_sounds: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<Sound> sounds;
    std::string line;
    int lineNo = 0;
    // The whole recipe is parsed before the first file is written, so a bad line leaves the output
    // folder as it was.
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream ls(line);
        std::string kind;
        if (!(ls >> kind) || kind[0] == '#')
            continue;
        if (kind == "sound") {
            Sound s;
            std::string infoWord;
            // render() divides by bits / 8, so other depths stop here.
            if (!(ls >> s.name >> s.rate >> s.bits >> s.bytes) || (s.bits != 8 && s.bits != 16)) {
                std::fprintf(stderr, "make_sounds: line %d: bad sound line\n", lineNo);
                return 1;
            }
            if (ls >> infoWord && infoWord == "INFO") {
                std::getline(ls, s.info);
                s.info.erase(0, s.info.find_first_not_of(' '));
            }
            sounds.push_back(s);
        } else if (kind == "voice" && !sounds.empty()) {
            Voice v;
            if (!(ls >> v.startMs >> v.lengthMs >> v.fromHz >> v.toHz >> v.volume >> v.wave >> v.attackMs >>
                  v.decayMs)) {
                std::fprintf(stderr, "make_sounds: line %d: bad voice line\n", lineNo);
                return 1;
            }
            ls >> v.vibratoHz;
            sounds.back().voices.push_back(v);
        } else {
            std::fprintf(stderr, "make_sounds: line %d: unknown line\n", lineNo);
            return 1;
        }
    }
    for (const Sound& s : sounds) {
        std::vector<uint8_t> bytes = wave(s);
        std::string path = std::string(argv[2]) + "/" + s.name + ".wav";
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
            if (f)
                std::fclose(f);
            return 1;
        }
        std::fclose(f);
    }
    return 0;
}
