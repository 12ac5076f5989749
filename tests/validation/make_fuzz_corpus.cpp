// Writes the pack file of every whole-file check fixture, and its CP866
// twin, into a folder, with generated packs of hundreds of rows of each
// kind: the fuzz target's seed corpus.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "check_fixture.h"
#include "pack_generator.h"

namespace {

using packgen::Form;

// Long files and long runs of rows, each within the fuzz run's largest
// input (64 KB).
const packgen::PlantedPack kGeneratedSeeds[] = {
    {Form::Pu1, 300, 11}, {Form::Pu1, 200, 12, "1.0", true}, {Form::Pu2, 60, 13},
    {Form::Pu2, 60, 14, "1.1", true}, {Form::Pu3, 100, 15}, {Form::Pu3, 100, 16, "1.2"},
};

}  // namespace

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
    for (const auto& seed : kGeneratedSeeds)
        std::ofstream(corpus / ("generated-" + std::to_string(seed.seed) + ".txt"), std::ios::binary)
            << packgen::plantedPack(seed);
    return 0;
}
