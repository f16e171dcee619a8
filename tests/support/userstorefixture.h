// A test fixture with a private user folder (HOME, XDG_DATA_HOME and the file layer's user
// folder in a fresh temporary directory) and the encryption key the preference store needs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform.h"
#include "files/encryptionkey.h"
#include "files/file.h"
#include "files/prefs.h"
#include "privatehome.h"

class UserStoreTest : public testing::Test {
protected:
    void SetUp() override {
        mHome.emplace("user_store.");
        ASSERT_TRUE(mHome->made());
        mRoot = mHome->path();
        std::filesystem::create_directories(mRoot + "/user");
        TFile::ShutDownFileSystem();
        TFile::mUserDir = (mRoot + "/user").c_str();
        TPlatform::ClearConfig();
        TPlatform::SetConfig(TPlatform::kEncryptionKey, BuildEncryptionKey());
    }
    void TearDown() override {
        TFile::ShutDownFileSystem();
        TFile::mUserDir = str();
        TPlatform::ClearConfig();
        mHome.reset();
    }
    // A fresh store read back from the file, as the next run of the game would see it.
    std::unique_ptr<TPrefs> Reopen() { return std::make_unique<TPrefs>(true); }
    std::string PrefsPath() const { return mRoot + "/user/prefs.dat"; }

    std::optional<PrivateHome> mHome;
    std::string mRoot;
};
