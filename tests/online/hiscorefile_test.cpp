// The hiscore file: its layout, what a round trip keeps, and how damaged or foreign files are
// ignored without being lost; the temporary files of killed saves are cleaned up.
#include <algorithm>

#include "files/userfolderlock.h"
#include "hiscorefixture.h"

TEST_F(HiscoreTest, EmptyStateIsTheDeclarationAlone) {
    auto service = Make();
    service->SavePreferences();
    EXPECT_EQ(ReadBytes().size(), 32u);
    EXPECT_EQ(FileText(), "<?xml version=\"1.0\"?>\n");
}

TEST_F(HiscoreTest, FileTextFollowsTheLayout) {
    {
        auto service = Make();
        service->LogScore(50, true, nullptr, nullptr);
        service->KeepMedal("star", TQmHiscores::kMedalPerGame, "");
    }
    std::string text = FileText();
    std::string guid = text.substr(text.find("guid=\"") + 6, 32);
    EXPECT_EQ(text,
              "<?xml version=\"1.0\"?>\n"
              "<score\n    name=\"Easy\">\n"
              "    <row\n        rank=\"1\"\n        score=\"50\"\n        submit=\"0\"\n"
              "        guid=\"" + guid + "\"\n        name=\"Ann\"\n        version=\"1.2\">\n"
              "    </row>\n</score>\n"
              "<medals\n    user=\"Ann\">\n"
              "    <medal\n        medalname=\"star\"\n        type=\"game\"\n        mode=\"Easy\"\n"
              "        gameData=\"\"\n        submit=\"0\">\n    </medal>\n</medals>\n");
}

TEST_F(HiscoreTest, RoundTripKeepsScoresMedalsAndAccounts) {
    {
        auto service = Make();
        service->LogScore(50, false, "data & <more>", "<extra/>");
        service->SetProperty(TQmHiscores::kPlayerName, "Bob");
        service->LogScore(80, false, nullptr, nullptr);
        service->KeepMedal("gold", TQmHiscores::kMedalPerMode, "x\"y");
        service->SetProperty(TQmHiscores::kGameMode, "Hard");
        service->LogScore(7, false, nullptr, nullptr);
    }
    auto service = Make();
    EXPECT_EQ(Scores(*service), (std::vector<int>{80, 50}));
    EXPECT_EQ(Ranks(*service), (std::vector<int>{1, 2}));
    EXPECT_EQ(GameData(*service, 1), "data & <more>");
    service->SetProperty(TQmHiscores::kGameMode, "Hard");
    EXPECT_EQ(Scores(*service), (std::vector<int>{7}));
    service->SetProperty(TQmHiscores::kPlayerName, "Bob");
    str name, mode, data;
    TQmHiscores::EMedalType type = TQmHiscores::kMedalPerGame;
    ASSERT_TRUE(service->GetEarnedMedalInfo(0, &name, &type, &mode, &data));
    EXPECT_STREQ(name.c_str(), "gold");
    EXPECT_EQ(type, TQmHiscores::kMedalPerMode);
    EXPECT_STREQ(mode.c_str(), "Easy");
    EXPECT_STREQ(data.c_str(), "x\"y");
}

TEST_F(HiscoreTest, ElementsAreReadInAnyOrderAndTheLaterTableWins) {
    WriteBytes(SealedFile(
        "<?xml version=\"1.0\"?>\n"
        "<medals user=\"Ann\"><medal medalname=\"m\" type=\"game\" mode=\"Easy\" gameData=\"\" submit=\"1\"></medal></medals>"
        "<score name=\"Easy\"><row rank=\"1\" score=\"10\" submit=\"0\" name=\"Ann\"></row></score>"
        "<user player=\"Ann\" name=\"ann1\" pass=\"pw1\"></user>"
        "<score name=\"Easy\"><other/><row rank=\"1\" score=\"99\" submit=\"2\" name=\"Ann\"></row>"
        "<row score=\"12abc\"></row></score>"
        "<score name=\"Empty\"></score>"
        "<user player=\"Ann\" name=\"ann2\" pass=\"pw2\"></user>"
        "<medals user=\"\"><medal medalname=\"lost\"></medal></medals>"));
    auto service = Make();
    EXPECT_EQ(Scores(*service), (std::vector<int>{99, 12}));
    EXPECT_EQ(Ranks(*service), (std::vector<int>{1, 0}));
    EXPECT_FALSE(service->GetUserBestScore(TQmHiscores::kBestUnsubmitted, nullptr, nullptr, nullptr, 0));
    str account, password;
    ASSERT_TRUE(service->GetRememberedUserInfo(&account, &password));
    EXPECT_STREQ(account.c_str(), "ann2");
    EXPECT_STREQ(password.c_str(), "pw2");
    EXPECT_EQ(service->GetNumMedalsEarned(), 1);
    EXPECT_EQ(service->GetNumMedalsToSubmit(), 0);
    service->SetProperty(TQmHiscores::kGameMode, "Empty");
    EXPECT_EQ(service->GetScoreCount(true), 0);
}

TEST_F(HiscoreTest, ForeignTableOfMoreThanFiveHundredRowsIsCut) {
    std::string xml = "<?xml version=\"1.0\"?>\n<score name=\"Easy\">";
    for (int i = 0; i < 520; ++i)
        xml += "<row rank=\"" + std::to_string(i + 1) + "\" score=\"" + std::to_string(10000 - i) + "\" name=\"P\"></row>";
    xml += "</score>";
    WriteBytes(SealedFile(xml));
    auto service = Make();
    EXPECT_EQ(service->GetScoreCount(true), 500);
    service->LogScore(20000, false, nullptr, nullptr);
    EXPECT_EQ(service->GetScoreCount(true), 500);
    EXPECT_EQ(Scores(*service).front(), 20000);
}

// A file of two saves: Ann's score and medal, then Bob's score. Every single damage of the
// newest file (a byte changed anywhere, a cut on a block boundary or inside a block) is logged,
// sets the file aside at once and brings back the previous save whole; without a previous save,
// the elements the damage did not touch are kept.
TEST_F(HiscoreTest, DamagedFileFallsBackToThePreviousSaveOrKeepsWhatReads) {
    {
        auto service = Make();
        service->LogScore(50, true, nullptr, nullptr);
        service->KeepMedal("star", TQmHiscores::kMedalPerGame, "");
    }
    std::string const first = ReadBytes();
    {
        auto service = Make();
        service->SetProperty(TQmHiscores::kPlayerName, "Bob");
        service->LogScore(70, true, nullptr, nullptr);
    }
    std::string const newest = ReadBytes();
    std::string const previousPath = FilePath() + ".1";
    auto readFile = [](std::string const& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    ASSERT_EQ(readFile(previousPath), first);
    std::string const sums = readFile(FilePath() + ".sum");

    std::vector<std::pair<std::string, std::string>> damages;
    for (size_t at = 0; at < newest.size(); at += 7) {
        std::string flipped = newest;
        flipped[at] ^= 0x10;
        damages.push_back({"byte " + std::to_string(at) + " changed", flipped});
    }
    for (size_t length : {size_t(8), newest.size() / 2, newest.size() / 2 + 3, newest.size() - 8, newest.size() - 1})
        damages.push_back({"cut to " + std::to_string(length), newest.substr(0, length)});

    for (bool withPrevious : {true, false}) {
        for (auto const& [what, damaged] : damages) {
            SCOPED_TRACE(what + (withPrevious ? ", previous save there" : ", no previous save"));
            std::filesystem::remove(FilePath() + ".damaged");
            std::filesystem::remove(previousPath);
            if (withPrevious) std::ofstream(previousPath, std::ios::binary) << first;
            std::ofstream(FilePath() + ".sum", std::ios::binary) << sums;
            WriteBytes(damaged);
            testing::internal::CaptureStderr();
            auto service = Make();
            std::string log = testing::internal::GetCapturedStderr();
            EXPECT_NE(log.find("HiScores: Checksum did not match! Ignoring saved score data."), std::string::npos);
            EXPECT_EQ(readFile(FilePath() + ".damaged"), damaged);
            EXPECT_FALSE(std::filesystem::exists(FilePath()));
            if (withPrevious) {
                EXPECT_NE(log.find("loaded the previous generation"), std::string::npos) << log;
                EXPECT_EQ(Scores(*service), (std::vector<int>{50}));
                EXPECT_EQ(service->GetNumMedalsEarned(), 1);
            } else {
                EXPECT_NE(log.find("kept"), std::string::npos) << log;
                // What reads is whole: a kept table holds the scores that were saved.
                for (int score : Scores(*service)) EXPECT_TRUE(score == 50 || score == 70) << score;
            }
        }
    }
}

TEST_F(HiscoreTest, FileUnderAnotherKeyIsIgnored) {
    WriteBytes(SealedFile("<?xml version=\"1.0\"?>\n<score name=\"Easy\"><row score=\"5\"></row></score>",
                          "OtherKeyAAAA"));
    auto service = Make();
    EXPECT_EQ(service->GetScoreCount(true), 0);
}

TEST_F(HiscoreTest, TinyFileIsIgnoredSilently) {
    WriteBytes("12345678");
    testing::internal::CaptureStderr();
    auto service = Make();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(service->GetScoreCount(true), 0);
}

// A save killed before it closed leaves "hiscore.dat.tmp" or "hiscore.dat.sum.tmp" and six
// characters beside the file; the next persistent service removes such files, and only those.
TEST_F(HiscoreTest, KilledSavesTemporaryFilesAreRemovedAtTheNextStart) {
    { Make()->LogScore(50, true, nullptr, nullptr); }
    std::string folder = mRoot + "/user/";
    for (char const* name : {"hiscore.dat.tmpAbC123", "hiscore.dat.tmpx9Y8z7", "hiscore.dat.sum.tmpQw3rT9",
                             "hiscore.dat.tmp12345", "prefs.dat.tmpAbC123"})
        std::ofstream(folder + name) << "x";
    auto names = [&] {
        std::vector<std::string> found;
        for (auto const& entry : std::filesystem::directory_iterator(folder)) found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };
    { Make(false); }  // a service that never saves leaves the folder alone
    { Make(); }       // nor does one that may race another copy of the game
    EXPECT_EQ(names().size(), 7u);
    ASSERT_EQ(TUserFolderLock::Take(str(folder.c_str())), TUserFolderLock::kTaken);
    auto service = Make();
    TUserFolderLock::Release();
    EXPECT_EQ(service->GetScoreCount(true), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"hiscore.dat", "hiscore.dat.sum", "hiscore.dat.tmp12345",
                                                 "prefs.dat.tmpAbC123", "running.lock"}));
}
