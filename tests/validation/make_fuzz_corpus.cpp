// Writes the pack file of every whole-file check fixture, and its CP866
// twin, into a folder: the fuzz target's seed corpus.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "check_fixture.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_fuzz_corpus FIXTURE_FOLDER CORPUS_FOLDER\n";
        return 2;
    }
    const std::filesystem::path corpus = argv[2];
    std::filesystem::create_directories(corpus);
    for (const auto& path : fixtures::fixturePaths(argv[1])) {
        const auto fixture = fixtures::readFixture(path);
        std::ofstream(corpus / (fixture.name + ".txt"), std::ios::binary) << fixture.file;
        if (const auto twin = fixtures::toCp866(fixture.file))
            std::ofstream(corpus / (fixture.name + ".cp866.txt"), std::ios::binary) << *twin;
    }
    return 0;
}
