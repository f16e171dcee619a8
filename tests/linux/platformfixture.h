// A private home for tests that start the platform: HOME, XDG_DATA_HOME and the working folder
// point into a fresh temporary folder for the test's life, and the start-up trace is recorded.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "foundation/lifecycletrace.h"
#include "privatehome.h"
#include "savedenvironmentvariable.h"

class PlatformFixture : public ::testing::Test {
protected:
    static std::vector<std::string>& Trace() {
        static std::vector<std::string> trace;
        return trace;
    }
    static void Record(char const* step) { Trace().push_back(step); }

    void SetUp() override {
        mHome.emplace("qmplatform");
        ASSERT_TRUE(mHome->made());
        mRoot = mHome->path();
        mOldCwd = std::filesystem::current_path();
        mConfigHome.emplace("XDG_CONFIG_HOME");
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
        mConfigHome.reset();
        mHome.reset();
    }

    // Runs the engine entry with these arguments after the program name "test_platform".
    static void Run(std::vector<std::string> args, void (*main)(TPlatform*, char const*));

    std::optional<PrivateHome> mHome;
    std::string mRoot;

private:
    std::optional<SavedEnvironmentVariable> mConfigHome;
    std::filesystem::path mOldCwd;
};
