// Writes every FIT test fixture into a folder, as the fuzzer's seeds.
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
    for (const auto &[name, bytes] : kestrowan::fit::fixtures::all()) {
        std::ofstream out(dir / (name + ".fit"), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::cerr << "cannot write " << name << '\n';
            return 1;
        }
    }
    return 0;
}
