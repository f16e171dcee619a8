// The sound fixture's file helper.
#include "sound_fixture.h"

#include <cstring>
#include <fstream>

// Writes a file under "assets", closed when its statement ends, then rebuilds the resource map
// from empty so that it is found.
void SoundFilesTest::WriteAsset(std::string const& name, std::string const& bytes) {
    std::filesystem::path file = std::filesystem::path("assets") / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    TFile::mResourceMap.clear();
    TFile::ScanForResources();
}
