// A private home for tests that start the platform: HOME, XDG_DATA_HOME and the working folder
// point into a fresh temporary folder for the test's life, and the start-up trace is recorded.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "foundation/lifecycletrace.h"

class PlatformFixture : public ::testing::Test {
protected:
    static std::vector<std::string>& Trace() {
        static std::vector<std::string> trace;
        return trace;
    }
    static void Record(char const* step) { Trace().push_back(step); }

    void SetUp() override {
        char pattern[] = "/tmp/qmplatformXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mRoot = pattern;
        mOldCwd = std::filesystem::current_path();
        Save("HOME");
        Save("XDG_DATA_HOME");
        Save("XDG_CONFIG_HOME");
        setenv("HOME", mRoot.c_str(), 1);
        setenv("XDG_DATA_HOME", (mRoot + "/data").c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        std::filesystem::current_path(mRoot);
        Trace().clear();
        qmSetLifecycleTrace(Record);
        TPlatform::ClearConfig();
    }
    void TearDown() override {
        qmSetLifecycleTrace(nullptr);
        TPlatform::ClearConfig();
        std::filesystem::current_path(mOldCwd);
        for (auto const& [name, value] : mSaved) {
            if (value.second) setenv(name.c_str(), value.first.c_str(), 1);
            else unsetenv(name.c_str());
        }
        std::filesystem::remove_all(mRoot);
    }

    // Runs the engine entry with these arguments after the program name "test_platform".
    static void Run(std::vector<std::string> args, void (*main)(TPlatform*, char const*));

    std::string mRoot;

private:
    void Save(char const* name) {
        char const* value = getenv(name);
        mSaved.push_back({name, {value ? value : "", value != nullptr}});
    }
    std::filesystem::path mOldCwd;
    std::vector<std::pair<std::string, std::pair<std::string, bool>>> mSaved;
};
