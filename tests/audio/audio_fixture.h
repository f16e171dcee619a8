// The audio manager tests' fixture: a private assets folder, a running sound manager (the null
// audio driver under CTest) and a game clock and talk speed that the test sets.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "audio/sfxservices.h"
#include "engine/platform.h"
#include "files/file.h"
#include "graphics/assetmanager.h"
#include "oggtone.h"
#include "sound/oggdatasource.h"
#include "sound/soundmanager.h"
#include "tempfolder.h"

class AudioTest : public ::testing::Test {
protected:
    static inline uint32_t sNow = 0;
    static inline float sTalkSpeed = 0.0f;
    static inline float sLastDuck = -100.0f;

    void SetUp() override {
        mFolder.emplace("qmgameaudio.");
        ASSERT_TRUE(mFolder->made());
        mRoot = mFolder->path();
        mOldCwd = std::filesystem::current_path();
        std::filesystem::current_path(mRoot);
        std::filesystem::create_directories("assets");
        TFile::mResourceMap.clear();
        TFile::mIgnoredFiles.clear();
        TPlatform::ClearConfig();
        TOggDataSource::Register();
        mAssets = new TAssetManager;
        sNow = 1000;
        sTalkSpeed = 0.0f;
        gSFXServices = {[] { return sNow; }, [] { return sTalkSpeed; },
                        [](float factor) { sLastDuck = factor; }};
        if (WithSound()) {
            mManager = new TSoundManager;
            mManager->Init();
        }
    }
    void TearDown() override {
        delete mManager;
        delete mAssets;
        gSFXServices = DefaultSFXServices();
        TPlatform::ClearConfig();
        TFile::ShutDownFileSystem();
        std::filesystem::current_path(mOldCwd);
        mFolder.reset();
    }
    virtual bool WithSound() const { return true; }

    // Writes a file under "assets" and rescans the resources.
    void WriteAsset(std::string const& name, std::string const& bytes) {
        std::filesystem::path file = std::filesystem::path("assets") / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        TFile::mResourceMap.clear();
        TFile::ScanForResources();
    }
    void WriteTone(std::string const& name, double seconds) { WriteAsset(name, EncodeOggTone(seconds)); }

    // Runs the main-thread pass, as the event poll does, until the condition holds; false when
    // it did not within a generous bound.
    bool PollUntil(std::function<bool()> const& condition, double seconds = 20.0) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (mManager) mManager->HandleNotifications();
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    std::optional<TempFolder> mFolder;
    std::string mRoot;
    std::filesystem::path mOldCwd;
    TAssetManager* mAssets = nullptr;
    TSoundManager* mManager = nullptr;
};
