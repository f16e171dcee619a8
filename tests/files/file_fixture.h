// A private working folder with an "assets" tree and user, common and desktop folders, for the
// file-system tests. The file system's static state is reset around each test.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "files/file.h"
#include "privatehome.h"

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        mHome.emplace("qmfiles.");
        ASSERT_TRUE(mHome->made());
        mRoot = mHome->path();
        mOldCwd = std::filesystem::current_path();
        std::filesystem::current_path(mRoot);
        std::filesystem::create_directories("assets");
        std::filesystem::create_directories(mRoot + "/user");
        std::filesystem::create_directories(mRoot + "/common");
        TFile::mResourceMap.clear();
        TFile::mIgnoredFiles.clear();
        TFile::mUserDir = (mRoot + "/user").c_str();
        TFile::mCommonDir = (mRoot + "/common").c_str();
        TFile::mDesktopDir = (mRoot + "/desktop").c_str();
        TFile::mEarlyView = false;
    }

    void TearDown() override {
        TFile::ShutDownFileSystem();
        TFile::mIgnoredFiles.clear();
        TFile::mUserDir = TFile::mCommonDir = TFile::mDesktopDir = str();
        std::filesystem::current_path(mOldCwd);
        mHome.reset();
    }

    // Writes a file below the working folder (or at an absolute path), making its folders.
    static void WriteFile(std::string const& path, std::string const& bytes) {
        std::filesystem::path file(path);
        if (file.has_parent_path())
            std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    static std::string ReadFile(std::string const& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Packs an archive with the project's packer; inputs are NAME=FILE pairs or folders.
    static void Pack(std::string const& archive, std::vector<std::string> const& inputs) {
        std::string command = std::string("'") + QM_TOOLS_BIN_DIR + "/qmpack' '" + archive + "'";
        for (auto const& input : inputs)
            command += " '" + input + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // Packs entries given as name and bytes.
    void PackEntries(std::string const& archive,
                     std::vector<std::pair<std::string, std::string>> const& entries) {
        std::vector<std::string> inputs;
        int n = 0;
        for (auto const& [name, bytes] : entries) {
            std::string source = mRoot + "/packsrc/" + std::to_string(n++);
            WriteFile(source, bytes);
            inputs.push_back(name + "=" + source);
        }
        Pack(archive, inputs);
    }

    static std::string ReadAll(char const* name, eFileMode mode = kFileRead) {
        TFile file;
        if (!file.Open(name, mode))
            return "<no file>";
        std::string text;
        char chunk[7];  // odd size, so reads end in the middle of the data
        while (unsigned long got = file.Read(chunk, sizeof chunk))
            text.append(chunk, got);
        return text;
    }

    std::optional<PrivateHome> mHome;
    std::string mRoot;
    std::filesystem::path mOldCwd;
};
