// Stand-in for libFuzzer's main when the compiler has none: replays the files named on the
// command line, then runs -runs=N (default 200000) random mutations of valid archives.
#include "core/backup/ArchiveCodec.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void run(const std::string& input) { LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()); }

// About three of four steps add the same phrase and the others one random byte, so the stream
// holds both long matches and literals. The last step may overshoot, hence the resize to the exact
// size; size 0 gives the archive of an empty input.
std::string seedArchive(std::mt19937& rng, std::size_t size)
{
    std::string plain;
    while (plain.size() < size)
        plain += rng() % 4 ? "StockChange 0.0000 " : std::string(1, char(rng()));
    plain.resize(size);
    std::string archive;
    zipx::writeArchive(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), &archive);
    return archive;
}

} // namespace

int main(int argc, char** argv)
{
    long runs = 200000;
    unsigned seed = 1;
    std::vector<std::string> seeds;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-runs=", 6) == 0) {
            runs = std::atol(argv[i] + 6);
        } else if (std::strncmp(argv[i], "-seed=", 6) == 0) {
            seed = unsigned(std::atol(argv[i] + 6));
        } else {
            std::ifstream f(argv[i], std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
            run(seeds.back());
        }
    }
    std::mt19937 rng(seed);
    // Each seed starts with the byte that chooses the cutting, then the archive. These five seeds
    // also keep the list from being empty, so the modulo by seeds.size() below never divides by
    // zero.
    for (std::size_t size : {0, 1, 100, 5000, 70000})
        seeds.push_back(std::string(1, char(rng())) + seedArchive(rng, size));
    for (long n = 0; n < runs; ++n) {
        std::string in = seeds[rng() % seeds.size()];
        const int edits = 1 + int(rng() % 4);
        // Case 1 can shorten the input to nothing; a further edit would then take a modulo by zero
        // or write in[0] of an empty string.
        for (int e = 0; e < edits && !in.empty(); ++e) {
            switch (rng() % 5) {
            case 0: in[rng() % in.size()] ^= char(1u << (rng() % 8)); break;
            case 1: in.resize(rng() % in.size()); break;
            case 2: in.insert(rng() % (in.size() + 1), std::string(1 + rng() % 8, char(rng()))); break;
            // Byte 0 is the cutting, so the four length bytes sit at 1 to 4.
            case 3: if (in.size() > 5) in[1 + rng() % 4] = char(rng()); break; // the length header
            case 4: in[0] = char(rng()); break;                                // the cutting
            }
        }
        run(in);
    }
    std::printf("fuzz_decompress: %ld runs, no failure\n", runs);
    return 0;
}
