// Writes every FIT test fixture into a folder, as the fuzzer's seeds, and a
// seed that expands (Expand.h) to a file with a developer field description
// followed by 131,072 empty chained files.
//   write-fit-seeds OUTPUT_DIR

#include "support/FitFixtures.h"

#include <filesystem>
#include <fstream>
#include <iostream>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: write-fit-seeds OUTPUT_DIR\n";
        return 2;
    }
    const std::filesystem::path dir(argv[1]);
    std::filesystem::create_directories(dir);
    namespace fx = kestrowan::fit::fixtures;
    std::vector<fx::Named> seeds = fx::all();
    fx::Bytes chainedEmpty{0xFE, 0xFE, 17};
    const fx::Bytes described = fx::developerPower();
    const fx::Bytes empty = kestrowan::fit::FitWriter().file(12);
    chainedEmpty.insert(chainedEmpty.end(), described.begin(), described.end());
    chainedEmpty.insert(chainedEmpty.end(), {0xFE, 0xFD});
    chainedEmpty.insert(chainedEmpty.end(), empty.begin(), empty.end());
    seeds.push_back({"chained-empty-files", chainedEmpty});
    for (const auto &[name, bytes] : seeds) {
        std::ofstream out(dir / (name + ".fit"), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::cerr << "cannot write " << name << '\n';
            return 1;
        }
    }
    return 0;
}
