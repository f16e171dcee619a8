// Shared pieces of the sound tests: a private working folder with an "assets" tree, sound files
// encoded on the spot (a sine tone as Ogg Vorbis, or as Speex in Ogg), a data source of known
// bytes, and a fixture that runs a sound manager with its thread.
#pragma once

#include "oggtone.h"
#include "tempfolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform.h"
#include "files/file.h"
#include "graphics/assetmanager.h"
#include "sound/oggdatasource.h"
#include "sound/sounddatasource.h"
#include "sound/soundmanager.h"
#include "sound/speexdatasource.h"

// Ogg Vorbis bytes of a tone of the given length.


// PCM whose byte at position p is (p * 7 + p / 256) & 0xff, so any misplaced byte shows.
class PatternSource : public TSoundDataSource {
public:
    explicit PatternSource(uint64_t length, int rate = 44100, int channels = 2)
        : mLength(length), mRate(rate), mChannels(channels) {}
    static unsigned char ByteAt(uint64_t p) { return static_cast<unsigned char>((p * 7 + p / 256) & 0xff); }
    unsigned Read(void* buffer, unsigned position, unsigned length) override {
        ++mReads;
        auto* out = static_cast<unsigned char*>(buffer);
        uint64_t end = mDeliverable < mLength ? mDeliverable : mLength;
        unsigned n = 0;
        for (uint64_t p = position; p < end && n < length; ++p) out[n++] = ByteAt(p);
        return n;
    }
    uint64_t GetRawLength() override { return mLength; }
    int GetBitRate() override { return mRate; }
    int GetChannels() override { return mChannels; }
    double GetSeconds() override { return double(mLength) / (2.0 * mChannels * mRate); }

    uint64_t mLength;
    uint64_t mDeliverable = UINT64_MAX;  // a source that promises more than it delivers
    int mRate;
    int mChannels;
    int mReads = 0;
};

class SoundFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        mFolder.emplace("qmsound.");
        ASSERT_TRUE(mFolder->made());
        mRoot = mFolder->path();
        mOldCwd = std::filesystem::current_path();
        std::filesystem::current_path(mRoot);
        std::filesystem::create_directories("assets");
        TFile::mResourceMap.clear();
        TFile::mIgnoredFiles.clear();
        TPlatform::ClearConfig();
        TOggDataSource::Register();
        TSpeex::Register();
        mAssets = new TAssetManager;
    }
    void TearDown() override {
        delete mAssets;
        TPlatform::ClearConfig();
        TFile::ShutDownFileSystem();
        std::filesystem::current_path(mOldCwd);
        mFolder.reset();
    }

    // Writes a file under "assets" and rescans the resources.
    void WriteAsset(std::string const& name, std::string const& bytes);

    std::optional<TempFolder> mFolder;
    std::string mRoot;
    std::filesystem::path mOldCwd;
    TAssetManager* mAssets = nullptr;
};

// With a running sound manager (the null audio driver under CTest).
class SoundPlayTest : public SoundFilesTest {
protected:
    void SetUp() override {
        SoundFilesTest::SetUp();
        mManager = new TSoundManager;
        mManager->Init();
    }
    void TearDown() override {
        delete mManager;
        SoundFilesTest::TearDown();
    }

    // Runs the main-thread pass, as the event poll does, until the condition holds; false
    // when it did not within a generous bound.
    bool PollUntil(std::function<bool()> const& condition, double seconds = 20.0) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            mManager->HandleNotifications();
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    TSoundManager* mManager = nullptr;
};
