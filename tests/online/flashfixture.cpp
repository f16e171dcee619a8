// The movie host's test fixture.
#include "flashfixture.h"

#include "events/eventtranslator.h"
#include "files/file.h"
#include "online/swfwriter.h"

#include <filesystem>
#include <fstream>

void FlashTest::SetUp() {
    // The old TMPDIR has to be taken before setenv replaces it.
    savedTmpDir.emplace("TMPDIR");
    setenv("TMPDIR", temp.path().c_str(), 1);
    TFrameRenderer::Set(&renderer);
    TWindowManagerHost::Set(&host);
    manager = std::make_unique<TWindowManager>();
    gbFlashPlaying = false;
}

void FlashTest::TearDown() {
    // The factory set by UseFakePlayer holds a pointer to this fixture, so it goes before the
    // fixture does.
    qmSetFlashPlayerFactory(nullptr);
    // The manager goes while the renderer and the host are still set, the reverse of the order in
    // SetUp.
    manager.reset();
    host.tasks.DestroyAll();
    for (auto const& file : files) TFile::AddMemoryFile(file.first.c_str(), nullptr, 0);
    for (auto const& name : diskNames) TFile::mResourceMap.erase(str(name.c_str()));
    TFrameRenderer::Set(nullptr);
    TWindowManagerHost::Set(nullptr);
    savedTmpDir.reset();
    gbFlashPlaying = false;
}

std::string FlashTest::TinyMovie() {
    swf::TSwfWriter movie(6, 800, 600, 12);
    movie.ShowFrame();
    return movie.Finish();
}

void FlashTest::AddFile(std::string const& name, std::string const& bytes) {
    // The registration gets a pointer into the map's own string. Adding other names never moves a
    // map's elements, so the pointer stays good until the same name is added again, which
    // registers the new bytes.
    std::string& kept = files[name];
    kept = bytes;
    TFile::AddMemoryFile(name.c_str(), kept.data(), static_cast<unsigned int>(kept.size()));
}

void FlashTest::UseFakePlayer() {
    qmSetFlashPlayerFactory([this] { return std::make_unique<TFakePlayer>(&player); });
}

std::string FlashTest::AddDiskFile(std::string const& name, std::string const& bytes) {
    std::filesystem::path path = std::filesystem::path(disk.path()) / name;
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before its path is used.
    std::ofstream(path, std::ios::binary) << bytes;
    TFile::mResourceMap[str(name.c_str())] = str(path.string().c_str());
    diskNames.push_back(name);
    return path.string();
}

std::string FlashTest::FolderOf(str const& file) {
    return std::filesystem::path(file.c_str()).parent_path().string();
}
