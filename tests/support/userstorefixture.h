// A test fixture with a private user folder (HOME, XDG_DATA_HOME and the file layer's user
// folder in a fresh temporary directory) and the encryption key the preference store needs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform.h"
#include "files/encryptionkey.h"
#include "files/file.h"
#include "files/prefs.h"

class UserStoreTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/user_store.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mRoot = pattern;
        setenv("HOME", mRoot.c_str(), 1);
        setenv("XDG_DATA_HOME", (mRoot + "/data").c_str(), 1);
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
        std::filesystem::remove_all(mRoot);
    }
    // A fresh store read back from the file, as the next run of the game would see it.
    std::unique_ptr<TPrefs> Reopen() { return std::make_unique<TPrefs>(true); }
    std::string PrefsPath() const { return mRoot + "/user/prefs.dat"; }

    std::string mRoot;
};
