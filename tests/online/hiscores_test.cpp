// The hiscore service's local side: recording scores, ranks, the 500-row limit, best scores,
// medals and the settings it reads at construction.
#include <regex>

#include "hiscorefixture.h"

namespace {
// Lists the guids in the order they stand in the text, which for one table is best score first, so
// index 0 belongs to the top row. An attribute counts when it holds exactly 32 lowercase hex
// digits; other forms are passed over without an error.
std::vector<std::string> Guids(std::string const& text) {
    std::vector<std::string> out;
    std::regex guid("guid=\"([0-9a-f]{32})\"");
    for (std::sregex_iterator it(text.begin(), text.end(), guid), end; it != end; ++it)
        out.push_back((*it)[1]);
    return out;
}
}  // namespace

TEST_F(HiscoreTest, FirstScoreOfAModeCreatesItsTable) {
    auto service = Make();
    EXPECT_EQ(service->GetScoreCount(true), 0);
    service->LogScore(700, true, "first", nullptr);
    ASSERT_EQ(service->GetScoreCount(true), 1);

    int rank = 0, score = 0;
    bool anonymous = false;
    char name[16] = "unchanged";
    char data[3];
    ASSERT_TRUE(service->GetScore(true, 0, &rank, name, sizeof name, &anonymous, &score, data, sizeof data));
    EXPECT_EQ(rank, 1);
    EXPECT_EQ(score, 700);
    EXPECT_STREQ(name, "Ann");
    EXPECT_TRUE(anonymous);
    EXPECT_STREQ(data, "fi");  // cut to size - 1

    // A size of 0 means that the buffer may not be touched, not even for a NUL, while the call
    // still succeeds; null outputs are skipped in the same way.
    char untouched[8] = "keep";
    EXPECT_TRUE(service->GetScore(true, 0, nullptr, untouched, 0, nullptr, nullptr, nullptr, 0));
    EXPECT_STREQ(untouched, "keep");
    // With one row, 0 is the one valid index: 1 lies just past the end and -1 just before the
    // start. The Scores and Ranks helpers rely on the false past the end to stop their loops.
    EXPECT_FALSE(service->GetScore(true, 1, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0));
    EXPECT_FALSE(service->GetScore(true, -1, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0));

    service->SetProperty(TQmHiscores::kGameMode, "Hard");
    EXPECT_EQ(service->GetScoreCount(true), 0);
    EXPECT_FALSE(service->GetScore(true, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0));
}

TEST_F(HiscoreTest, EqualScoresKeepTheOlderEntryFirstAndShareARank) {
    auto service = Make();
    service->LogScore(500, false, "a", nullptr);
    service->LogScore(300, false, "b", nullptr);
    service->LogScore(300, false, "c", nullptr);
    service->LogScore(300, false, "new", nullptr);
    EXPECT_EQ(Scores(*service), (std::vector<int>{500, 300, 300, 300}));
    EXPECT_EQ(Ranks(*service), (std::vector<int>{1, 2, 2, 2}));
    EXPECT_EQ(GameData(*service, 3), "new");

    service->LogScore(400, false, "mid", nullptr);
    service->LogScore(100, false, "low", nullptr);
    EXPECT_EQ(Scores(*service), (std::vector<int>{500, 400, 300, 300, 300, 100}));
    // A rank is one more than the number of better rows, and it is kept right for rows already
    // there. The new 400 moves the three 300s from 2 to 3, and 100 has five better rows, so it
    // gets 6, not 4.
    EXPECT_EQ(Ranks(*service), (std::vector<int>{1, 2, 3, 3, 3, 6}));
}

TEST_F(HiscoreTest, KeepBestWithAnEqualOrLowerScoreChangesNothingButStillSaves) {
    auto service = Make();
    service->LogScore(500, true, "old", nullptr);
    // With the first save's file gone, finding one at the end proves that a call which changed no
    // row still wrote. Both calls come before the check, so it does not tell which of the two did.
    std::filesystem::remove(FilePath());
    service->LogScore(500, true, "equal", nullptr);
    service->LogScore(200, true, "lower", nullptr);
    EXPECT_EQ(Scores(*service), (std::vector<int>{500}));
    EXPECT_EQ(GameData(*service, 0), "old");
    EXPECT_TRUE(std::filesystem::exists(FilePath()));
}

TEST_F(HiscoreTest, KeepBestWithABetterScoreReplacesTheRowAndKeepsItsGuid) {
    auto service = Make();
    service->SetProperty(TQmHiscores::kPlayerName, "Bob");
    service->LogScore(400, false, "bob", nullptr);
    service->SetProperty(TQmHiscores::kPlayerName, "Ann");
    service->LogScore(300, true, "old", nullptr);
    // Bob's 400 stands above Ann's 300, so hers is the second guid.
    std::string oldGuid = Guids(FileText()).at(1);

    service->LogScore(900, true, "better", nullptr);
    EXPECT_EQ(Scores(*service), (std::vector<int>{900, 400}));
    EXPECT_EQ(GameData(*service, 0), "better");
    auto guids = Guids(FileText());
    ASSERT_EQ(guids.size(), 2u);
    // Ann's row has moved from second to first, and its guid must move along: server rows are
    // matched to local ones by guid.
    EXPECT_EQ(guids[0], oldGuid);
    EXPECT_NE(guids[1], oldGuid);
}

TEST_F(HiscoreTest, FullTableKeepsFiveHundredRows) {
    auto service = Make(false);
    service->SetProperty(TQmHiscores::kPlayerName, "Filler");
    // Fills the table with 1000 to 1499. Without persistence, none of these calls writes a file.
    for (int i = 0; i < 500; ++i) service->LogScore(1000 + i, false, nullptr, nullptr);
    ASSERT_EQ(service->GetScoreCount(true), 500);

    service->SetProperty(TQmHiscores::kPlayerName, "Ann");
    service->LogScore(5, false, "dropped", nullptr);
    EXPECT_EQ(service->GetScoreCount(true), 500);
    EXPECT_EQ(Scores(*service).back(), 1000);

    service->LogScore(1200, false, "in", nullptr);
    auto scores = Scores(*service);
    EXPECT_EQ(scores.size(), 500u);
    EXPECT_EQ(scores.back(), 1001);  // 1000 pushed out

    // Replacing a row leaves the row count alone, so nobody else loses a place and the last score
    // stays 1001. Adding 2000 as a further row would have pushed 1001 out and left 1002 at the
    // end.
    service->LogScore(2000, true, "best", nullptr);  // replaces Ann's 1200
    scores = Scores(*service);
    EXPECT_EQ(scores.size(), 500u);
    EXPECT_EQ(scores.front(), 2000);
    EXPECT_EQ(scores.back(), 1001);
    EXPECT_EQ(std::count(scores.begin(), scores.end(), 1200), 1);  // only Filler's own 1200 remains
}

TEST_F(HiscoreTest, UserBestScoreFindsThePlayersRows) {
    auto service = Make();
    int score = 0, rank = 0;
    EXPECT_FALSE(service->GetUserBestScore(TQmHiscores::kBestLocal, &score, &rank, nullptr, 0));
    service->SetProperty(TQmHiscores::kPlayerName, "Bob");
    service->LogScore(900, false, nullptr, nullptr);
    service->SetProperty(TQmHiscores::kPlayerName, "Ann");
    service->LogScore(300, false, "third", nullptr);
    service->LogScore(600, false, "second", nullptr);

    char data[16] = "";
    // The rank counts everybody's rows, so Bob's 900 puts Ann's 600 at 2; her 300, though logged
    // first, is passed over.
    ASSERT_TRUE(service->GetUserBestScore(TQmHiscores::kBestLocal, &score, &rank, data, sizeof data));
    EXPECT_EQ(score, 600);
    EXPECT_EQ(rank, 2);
    EXPECT_STREQ(data, "second");
    ASSERT_TRUE(service->GetUserBestScore(TQmHiscores::kBestUnsubmitted, &score, nullptr, nullptr, 0));
    EXPECT_EQ(score, 600);
    // No score list has been fetched from a server, so this source has no row to give. The enum
    // value 7 must be turned down too.
    EXPECT_FALSE(service->GetUserBestScore(TQmHiscores::kServerListRow, &score, nullptr, nullptr, 0));
    EXPECT_FALSE(service->GetUserBestScore(static_cast<TQmHiscores::EUserScore>(7), &score, nullptr, nullptr, 0));
}

TEST_F(HiscoreTest, MedalsAreKeptOncePerGameOrOncePerMode) {
    auto service = Make();
    service->KeepMedal("gold", TQmHiscores::kMedalPerMode, "g1");
    service->KeepMedal("gold", TQmHiscores::kMedalPerMode, "again");
    service->KeepMedal("star", TQmHiscores::kMedalPerGame, "");
    service->SetProperty(TQmHiscores::kGameMode, "Hard");
    service->KeepMedal("gold", TQmHiscores::kMedalPerMode, "g2");
    service->KeepMedal("star", TQmHiscores::kMedalPerGame, "");
    // Five calls leave three medals. A per-mode medal is a duplicate when name and mode match, a
    // per-game medal when the name matches, so the second gold in Easy and the star in Hard are
    // dropped while gold in Hard counts anew.
    ASSERT_EQ(service->GetNumMedalsEarned(), 3);
    EXPECT_EQ(service->GetNumMedalsToSubmit(), 3);

    str name, mode, data;
    TQmHiscores::EMedalType type = TQmHiscores::kMedalPerGame;
    ASSERT_TRUE(service->GetEarnedMedalInfo(2, &name, &type, &mode, &data));
    EXPECT_STREQ(name.c_str(), "gold");
    EXPECT_EQ(type, TQmHiscores::kMedalPerMode);
    EXPECT_STREQ(mode.c_str(), "Hard");
    EXPECT_STREQ(data.c_str(), "g2");
    ASSERT_TRUE(service->GetEarnedMedalInfo(1, &name, &type, nullptr, nullptr));
    EXPECT_EQ(type, TQmHiscores::kMedalPerGame);
    EXPECT_FALSE(service->GetEarnedMedalInfo(3, &name, nullptr, nullptr, nullptr));

    service->SetProperty(TQmHiscores::kPlayerName, "Bob");
    EXPECT_EQ(service->GetNumMedalsEarned(), 0);
    EXPECT_FALSE(service->GetEarnedMedalInfo(0, &name, nullptr, nullptr, nullptr));
}

TEST_F(HiscoreTest, DuplicateMedalIsNotSaved) {
    auto service = Make();
    service->KeepMedal("star", TQmHiscores::kMedalPerGame, "");
    // Removed so that a save by the second call would show as a new file. Scores differ here: a
    // LogScore that changes nothing still saves.
    std::filesystem::remove(FilePath());
    service->KeepMedal("star", TQmHiscores::kMedalPerGame, "");
    EXPECT_FALSE(std::filesystem::exists(FilePath()));
}

TEST_F(HiscoreTest, SettingsFileFixesTheLanguage) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the service is built and reads it.
    std::ofstream(mRoot + "/hiscore.xml")
        << "<hiscore><language>de</language><defaulterror>Kein Server</defaulterror></hiscore>";
    auto service = Make();
    service->SetProperty(TQmHiscores::kLanguage, "fr");
    char message[64];
    EXPECT_EQ(service->GetServerRequestStatus(message, sizeof message, nullptr), 2);
    EXPECT_STREQ(message, "Kein Server");
    // The language is checked in the request fields by the protocol tests.
}

TEST_F(HiscoreTest, MissingEncryptionKeyIsReportedAndTheServiceStillWorks) {
    // Must come before Make, because the key is checked while the service is being constructed.
    TPlatform::SetConfig(TPlatform::kEncryptionKey, "");
    testing::internal::CaptureStderr();
    auto service = Make();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("ERROR: No encryption key set before TQmHiscores construction!"), std::string::npos);
    service->LogScore(10, true, nullptr, nullptr);
    EXPECT_EQ(service->GetScoreCount(true), 1);
}

TEST_F(HiscoreTest, SafeStringRefusesTextBeyondAscii) {
    EXPECT_TRUE(SafeString(str("Ann Lee")));
    EXPECT_TRUE(SafeString(str("")));
    // The last letter is two UTF-8 bytes, both above 127, and that gets the text refused.
    EXPECT_FALSE(SafeString(str("Ren\xC3\xA9")));
}

TEST_F(HiscoreTest, NonPersistentServiceNeverWrites) {
    auto service = Make(false);
    service->LogScore(10, true, nullptr, nullptr);
    service->KeepMedal("star", TQmHiscores::kMedalPerGame, "");
    service->SavePreferences();
    EXPECT_FALSE(std::filesystem::exists(FilePath()));
}
