// A private working folder and user folder for the hiscore tests, the configuration the
// service reads, and helpers that read and write "user:hiscore.dat" the way the file is laid out.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "files/encrypt.h"
#include "files/file.h"
#include "files/savegenerations.h"
#include "online/qmhiscores.h"
#include "privatehome.h"

class HiscoreTest : public ::testing::Test {
protected:
    static constexpr char kKey[] = "Xq7pLw2ZbAAA";

    void SetUp() override {
        mHome.emplace("qmhiscores.");
        ASSERT_TRUE(mHome->made());
        mRoot = mHome->path();
        mOldCwd = std::filesystem::current_path();
        std::filesystem::current_path(mRoot);
        for (char const* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        TFile::ShutDownFileSystem();
        TFile::mUserDir = (mRoot + "/user").c_str();
        TPlatform::ClearConfig();
        TPlatform::SetConfig(TPlatform::kEncryptionKey, kKey);
        TPlatform::SetConfig(TPlatform::kQMGameHandle, "testgame");
        TPlatform::SetConfig(TPlatform::kGameVersion, "1.2");
    }

    void TearDown() override {
        TFile::ShutDownFileSystem();
        TFile::mUserDir = str();
        TPlatform::ClearConfig();
        std::filesystem::current_path(mOldCwd);
        mHome.reset();
    }

    // A service for player "Ann" in mode "Easy".
    std::unique_ptr<TQmHiscores> Make(bool persistent = true) {
        auto service = std::make_unique<TQmHiscores>(persistent);
        service->SetProperty(TQmHiscores::kPlayerName, "Ann");
        service->SetProperty(TQmHiscores::kGameMode, "Easy");
        return service;
    }

    std::string FilePath() const { return mRoot + "/user/hiscore.dat"; }

    std::string ReadBytes() const {
        std::ifstream in(FilePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    void WriteBytes(std::string const& bytes) const {
        std::filesystem::create_directories(mRoot + "/user");
        std::ofstream(FilePath(), std::ios::binary) << bytes;
    }

    // Puts the bytes on disk as a save does: listed in the side file, the file they replace
    // kept as ".1" (a hard link, so the new file is a new one renamed over it).
    void SaveBytes(std::string const& bytes) const {
        std::filesystem::create_directories(mRoot + "/user");
        TSaveGenerations generations("user:hiscore.dat");
        ASSERT_TRUE(generations.PrepareSave({bytes.begin(), bytes.end()}));
        std::ofstream(FilePath() + ".new", std::ios::binary) << bytes;
        std::filesystem::rename(FilePath() + ".new", FilePath());
    }

    // The texts of two saves in the writer's layout, their random guids taken out so that a
    // damage falls on the same bytes in every run: Ann's score 50 and medal in "Easy", then
    // also Bob's 70 in "Hard". The folder is left empty.
    std::pair<std::string, std::string> TwoSaveTexts() {
        auto withoutGuids = [](std::string text) {
            for (size_t at; (at = text.find("        guid=\"")) != std::string::npos;)
                text.erase(at, text.find('\n', at) + 1 - at);
            return text;
        };
        {
            auto service = Make();
            service->LogScore(50, true, nullptr, nullptr);
            service->KeepMedal("star", TQmHiscores::kMedalPerGame, "");
        }
        std::string first = withoutGuids(FileText());
        {
            auto service = Make();
            service->SetProperty(TQmHiscores::kPlayerName, "Bob");
            service->SetProperty(TQmHiscores::kGameMode, "Hard");
            service->LogScore(70, true, nullptr, nullptr);
        }
        std::string newest = withoutGuids(FileText());
        std::filesystem::remove_all(mRoot + "/user");
        return {first, newest};
    }

    static std::vector<unsigned char> Encipher(std::string const& plain, char const* key = kKey) {
        TEncrypt cipher(key);
        std::vector<unsigned char> out(cipher.EncryptBinary(plain.data(), plain.size(), nullptr, 0, false));
        cipher.EncryptBinary(plain.data(), plain.size(), out.data(), out.size(), false);
        return out;
    }

    // The file for a plain XML text: the text and its NUL enciphered, then the checksum block.
    static std::string SealedFile(std::string const& xml, char const* key = kKey) {
        std::vector<unsigned char> body = Encipher(std::string(xml.c_str(), xml.size() + 1), key);
        std::string sum(4, '\0');
        for (size_t i = 0; i < body.size(); ++i) sum[i % 4] = static_cast<char>(sum[i % 4] ^ body[i]);
        std::vector<unsigned char> sealed = Encipher(sum, key);
        return std::string(body.begin(), body.end()) + std::string(sealed.begin(), sealed.end());
    }

    // The plain text of the file, up to its NUL; empty when it does not decipher.
    std::string FileText() const {
        std::string bytes = ReadBytes();
        if (bytes.size() <= 8) return "";
        TEncrypt cipher(kKey);
        unsigned need = cipher.DecryptBinary(bytes.data(), bytes.size() - 8, nullptr, 0, false);
        std::vector<char> plain(need + 1, '\0');
        cipher.DecryptBinary(bytes.data(), bytes.size() - 8, plain.data(), need, false);
        return std::string(plain.data());
    }

    // Scores of the current local (or server) table, best first.
    static std::vector<int> Scores(TQmHiscores& service, bool local = true) {
        std::vector<int> out;
        int score = 0;
        for (int i = 0; service.GetScore(local, i, nullptr, nullptr, 0, nullptr, &score, nullptr, 0); ++i)
            out.push_back(score);
        return out;
    }
    static std::vector<int> Ranks(TQmHiscores& service, bool local = true) {
        std::vector<int> out;
        int rank = 0;
        for (int i = 0; service.GetScore(local, i, &rank, nullptr, 0, nullptr, nullptr, nullptr, 0); ++i)
            out.push_back(rank);
        return out;
    }
    static std::string GameData(TQmHiscores& service, int i, bool local = true) {
        char data[64] = "";
        service.GetScore(local, i, nullptr, nullptr, 0, nullptr, nullptr, data, sizeof data);
        return data;
    }

    std::optional<PrivateHome> mHome;
    std::string mRoot;
    std::filesystem::path mOldCwd;
};
