// The movie host's test fixture.
#include "flashfixture.h"

#include "events/eventtranslator.h"
#include "files/file.h"

void FlashTest::SetUp() {
    savedTmpDir.emplace("TMPDIR");
    setenv("TMPDIR", temp.path().c_str(), 1);
    TFrameRenderer::Set(&renderer);
    TWindowManagerHost::Set(&host);
    manager = std::make_unique<TWindowManager>();
    gbFlashPlaying = false;
}

void FlashTest::TearDown() {
    qmSetFlashPlayerFactory(nullptr);
    manager.reset();
    host.tasks.DestroyAll();
    for (auto const& file : files) TFile::AddMemoryFile(file.first.c_str(), nullptr, 0);
    TFrameRenderer::Set(nullptr);
    TWindowManagerHost::Set(nullptr);
    savedTmpDir.reset();
    gbFlashPlaying = false;
}

void FlashTest::AddFile(std::string const& name, std::string const& bytes) {
    std::string& kept = files[name];
    kept = bytes;
    TFile::AddMemoryFile(name.c_str(), kept.data(), static_cast<unsigned int>(kept.size()));
}

void FlashTest::UseFakePlayer() {
    qmSetFlashPlayerFactory([this] { return std::make_unique<TFakePlayer>(&player); });
}
