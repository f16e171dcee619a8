// Private user and common folders, the configuration the settings read, a game-state store and
// a sound manager (never started) whose volumes the tests read back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "engine/gamestate.h"
#include "engine/platform.h"
#include "files/encryptionkey.h"
#include "files/file.h"
#include "files/prefs.h"
#include "settings/settings.h"
#include "sound/soundmanager.h"
#include "privatehome.h"

// Gives each test a private home folder, makes it the working directory and points the file
// system's user and common folders into it. SetUp then fills the configuration and creates the
// game state and sound manager; settings come later, when a test calls Make. TearDown undoes this
// in reverse, because the folders and configuration are process-wide and would otherwise reach the
// next test.
class SettingsTest : public testing::Test {
protected:
    void SetUp() override {
        mHome.emplace("gc_settings.");
        ASSERT_TRUE(mHome->made());
        mRoot = mHome->path();
        mOldCwd = std::filesystem::current_path();
        std::filesystem::current_path(mRoot);
        std::filesystem::create_directories(mRoot + "/user/common");
        TFile::ShutDownFileSystem();
        TFile::mUserDir = (mRoot + "/user").c_str();
        TFile::mCommonDir = (mRoot + "/user/common").c_str();
        TPlatform::ClearConfig();
        // Must follow ClearConfig, which would remove the key again.
        TPlatform::SetConfig(TPlatform::kEncryptionKey, BuildEncryptionKey());
        state = std::make_unique<TGameState>();
        sound = std::make_unique<TSoundManager>();
    }
    void TearDown() override {
        // The settings go first, while the sound manager and game state they work on still exist.
        TSettings::DeleteSettings();
        sound.reset();
        state.reset();
        TFile::ShutDownFileSystem();
        TFile::mUserDir = str();
        TFile::mCommonDir = str();
        TPlatform::ClearConfig();
        // The working directory is left before mHome removes the folder it points to.
        std::filesystem::current_path(mOldCwd);
        mHome.reset();
    }

    TSettings* Make() {
        TSettings::CreateSettings();
        return TSettings::GetInstance();
    }
    // A missing file gives an empty string, so a comparison fails instead of the read.
    std::string FlashFile() const {
        std::ifstream in(mRoot + "/user/common/flashvolume.xml", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::string FlashRow(char const* label, int volume) {
        return std::string("<Row>\n<Cell ss:StyleID=\"s21\"><Data ss:Type=\"String\">") + label +
               "</Data></Cell>\n<Cell ss:StyleID=\"s21\"><Data ss:Type=\"String\">" + std::to_string(volume) +
               "</Data></Cell>\n</Row>\n";
    }
    // Compared byte for byte with the file, so the row order music, sfx, vox and each line break
    // count.
    static std::string FlashText(int music, int sfx, int vox) {
        return FlashRow("FLASH_musicvolume", music) + FlashRow("FLASH_sfxvolume", sfx) + FlashRow("FLASH_voxvolume", vox);
    }
    float Volume(int group) { return sound->GetVolume(group); }

    // Optional, so that SetUp and TearDown decide when the folder exists, not the fixture's
    // constructor.
    std::optional<PrivateHome> mHome;
    std::string mRoot;
    std::filesystem::path mOldCwd;
    std::unique_ptr<TGameState> state;
    std::unique_ptr<TSoundManager> sound;
};
