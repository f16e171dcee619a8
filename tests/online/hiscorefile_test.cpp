// The hiscore file: its layout, what a round trip keeps, and how damaged or foreign files are
// ignored without being lost; the temporary files of killed saves are cleaned up.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "files/userfolderlock.h"
#include "hiscorefixture.h"

TEST_F(HiscoreTest, EmptyStateIsTheDeclarationAlone) {
    auto service = Make();
    service->SavePreferences();
    // The declaration has 22 characters. Filled up to whole blocks of 8 it takes 24 bytes, and the
    // seal adds 8 more.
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
    // The guid cannot be foretold, so its 32 characters are taken from the file and put into the
    // expected text. Everything else is compared exactly, blanks and line breaks included.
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
        // The characters "&", "<" and ">" have a meaning in XML, so this text comes back intact
        // only if it is escaped on writing and unescaped on reading.
        service->LogScore(50, false, "data & <more>", "<extra/>");
        service->SetProperty(TQmHiscores::kPlayerName, "Bob");
        service->LogScore(80, false, nullptr, nullptr);
        service->KeepMedal("gold", TQmHiscores::kMedalPerMode, "x\"y");
        service->SetProperty(TQmHiscores::kGameMode, "Hard");
        service->LogScore(7, false, nullptr, nullptr);
    }
    auto service = Make();
    // The new service starts as Ann in "Easy". A mode's table is shared by the players, so Bob's
    // 80 stands above Ann's 50.
    EXPECT_EQ(Scores(*service), (std::vector<int>{80, 50}));
    EXPECT_EQ(Ranks(*service), (std::vector<int>{1, 2}));
    // Index 1 is Ann's 50, the score logged with the extra data.
    EXPECT_EQ(GameData(*service, 1), "data & <more>");
    service->SetProperty(TQmHiscores::kGameMode, "Hard");
    EXPECT_EQ(Scores(*service), (std::vector<int>{7}));
    // Medals belong to a player, so Bob has to be set before his can be asked for. The mode is
    // "Hard" at this point, yet the medal reports "Easy", the mode in which it was earned.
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
    // The second "Easy" table replaces the first instead of joining it, so the 10 is gone. The
    // unknown element is skipped, and "12abc" is read up to its first letter.
    EXPECT_EQ(Scores(*service), (std::vector<int>{99, 12}));
    // The second row has no rank attribute, which reads as 0.
    EXPECT_EQ(Ranks(*service), (std::vector<int>{1, 0}));
    // The 99 has a submit value of 2 and the 12 bears no player's name, so there is nothing of
    // Ann's to offer.
    EXPECT_FALSE(service->GetUserBestScore(TQmHiscores::kBestUnsubmitted, nullptr, nullptr, nullptr, 0));
    str account, password;
    ASSERT_TRUE(service->GetRememberedUserInfo(&account, &password));
    EXPECT_STREQ(account.c_str(), "ann2");
    EXPECT_STREQ(password.c_str(), "pw2");
    // Ann's own medal is the only one; the one listed under an empty user does not reach her. It
    // has a submit value of 1, so none is left to submit.
    EXPECT_EQ(service->GetNumMedalsEarned(), 1);
    EXPECT_EQ(service->GetNumMedalsToSubmit(), 0);
    service->SetProperty(TQmHiscores::kGameMode, "Empty");
    EXPECT_EQ(service->GetScoreCount(true), 0);
}

TEST_F(HiscoreTest, ForeignTableOfMoreThanFiveHundredRowsIsCut) {
    // The scores fall from 10000 to 9481, already in table order.
    std::string xml = "<?xml version=\"1.0\"?>\n<score name=\"Easy\">";
    for (int i = 0; i < 520; ++i)
        xml += "<row rank=\"" + std::to_string(i + 1) + "\" score=\"" + std::to_string(10000 - i) + "\" name=\"P\"></row>";
    xml += "</score>";
    WriteBytes(SealedFile(xml));
    auto service = Make();
    EXPECT_EQ(service->GetScoreCount(true), 500);
    service->LogScore(20000, false, nullptr, nullptr);
    // The table was full, so the new best score pushes a row out instead of making it 501.
    EXPECT_EQ(service->GetScoreCount(true), 500);
    EXPECT_EQ(Scores(*service).front(), 20000);
}

namespace {
// The scores of a mode's local table; the service is left in "Easy".
std::vector<int> ScoresIn(TQmHiscores& service, char const* mode) {
    service.SetProperty(TQmHiscores::kGameMode, mode);
    std::vector<int> scores;
    int score = 0;
    // The index runs until GetScore refuses it. The outputs not wanted here are passed as null.
    for (int i = 0; service.GetScore(true, i, nullptr, nullptr, 0, nullptr, &score, nullptr, 0); ++i)
        scores.push_back(score);
    service.SetProperty(TQmHiscores::kGameMode, "Easy");
    return scores;
}

// Whether anything of Ann's is offered for submission.
bool OffersAnything(TQmHiscores& service) {
    return service.GetUserBestScore(TQmHiscores::kBestUnsubmitted, nullptr, nullptr, nullptr, 0) ||
           service.GetNumMedalsToSubmit() > 0;
}

std::string ReadFile(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

// Two saves (see TwoSaveTexts). Every single damage of the newest file (a byte changed
// anywhere, a cut on a block boundary or inside a block) is logged and sets the file aside at
// once. With the previous save there, that is read whole; without it, every element is kept
// whose blocks the damage left whole, as a block garbles only itself, none of it offered for
// submission, and that is the new file at once.
TEST_F(HiscoreTest, DamagedFileFallsBackToThePreviousSaveOrKeepsWhatReads) {
    auto const [firstText, newestText] = TwoSaveTexts();
    std::string const first = SealedFile(firstText), newest = SealedFile(newestText);
    // The last 8 bytes are the seal; the encrypted text lies before it.
    size_t const body = newest.size() - 8;
    // The blocks of 8 bytes each element spans, its start tag to the end of its end tag's line.
    struct Element {
        char const* start;
        char const* end;
        size_t firstBlock, lastBlock;
    } elements[] = {{"<score\n    name=\"Easy\"", "\n</score>\n", 0, 0},
                    {"<score\n    name=\"Hard\"", "\n</score>\n", 0, 0},
                    {"<medals", "\n</medals>\n", 0, 0}};
    // Neighbouring elements may share a block, so one damaged block can cost two of them: an
    // element ending at byte 100 and one starting at byte 101 both touch block 12.
    for (Element& e : elements) {
        size_t at = newestText.find(e.start);
        ASSERT_NE(at, std::string::npos) << e.start;
        e.firstBlock = at / 8;
        e.lastBlock = (newestText.find(e.end, at) + strlen(e.end) - 1) / 8;
    }
    struct Damage {
        std::string what, bytes;
        std::array<bool, 3> lost;  // Easy, Hard, medals
    };
    std::vector<Damage> damages;
    // A step of 7 hits each block of 8 at least once, and each time at another place within it.
    // Flipping one bit is certain to change the byte.
    for (size_t at = 0; at < newest.size(); at += 7) {
        Damage d{"byte " + std::to_string(at) + " changed", newest, {}};
        d.bytes[at] ^= 0x10;
        // A hit at or after the start of the seal loses no element, as all of the text is still
        // whole.
        for (size_t e = 0; e < 3; ++e)
            d.lost[e] = at < body && at / 8 >= elements[e].firstBlock && at / 8 <= elements[e].lastBlock;
        damages.push_back(d);
    }
    for (size_t length : {size_t(8), body / 2, body / 2 + 3, body, newest.size() - 1}) {
        Damage d{"cut to " + std::to_string(length), newest.substr(0, length), {}};
        // Only length / 8 whole blocks are left after a cut, so an element is lost once its last
        // block has that index or a higher one. A cut to 8 bytes leaves block 0 alone; a cut of
        // the seal's last byte leaves the whole text.
        for (size_t e = 0; e < 3; ++e) d.lost[e] = elements[e].lastBlock >= length / 8;
        damages.push_back(d);
    }

    for (bool withPrevious : {true, false}) {
        for (auto const& [what, damaged, lost] : damages) {
            SCOPED_TRACE(what + (withPrevious ? ", previous save there" : ", no previous save"));
            // Each case starts from an empty user folder, or the files set aside by the case
            // before would still be there.
            std::filesystem::remove_all(mRoot + "/user");
            // The second save moves the first to ".1". The damage is written straight over the
            // newest file afterwards, so the previous generation is left as it was.
            SaveBytes(first);
            SaveBytes(newest);
            if (!withPrevious) std::filesystem::remove(FilePath() + ".1");
            WriteBytes(damaged);
            testing::internal::CaptureStderr();
            auto service = Make();
            std::string log = testing::internal::GetCapturedStderr();
            EXPECT_NE(log.find("Ignoring saved score data."), std::string::npos) << log;
            EXPECT_EQ(ReadFile(FilePath() + ".damaged"), damaged);
            if (withPrevious) {
                EXPECT_NE(log.find("loaded the previous generation"), std::string::npos) << log;
                // The older save has the 50 and one medal but no "Hard" score, which shows that
                // nothing was mixed in from the damaged file.
                EXPECT_EQ(Scores(*service), (std::vector<int>{50}));
                EXPECT_EQ(service->GetNumMedalsEarned(), 1);
                // Falling back writes nothing: the damaged file was moved aside, and a new one
                // appears only with the next save. What is rescued without a previous save is
                // written at once, as the second start below shows.
                EXPECT_FALSE(std::filesystem::exists(FilePath()));
                continue;
            }
            EXPECT_NE(log.find("kept"), std::string::npos) << log;
            // Used on the service that did the rescue and again on one that reads the file it
            // wrote.
            auto expectKept = [&](TQmHiscores& s) {
                EXPECT_EQ(ScoresIn(s, "Easy"), lost[0] ? std::vector<int>{} : std::vector<int>{50});
                EXPECT_EQ(ScoresIn(s, "Hard"), lost[1] ? std::vector<int>{} : std::vector<int>{70});
                EXPECT_EQ(s.GetNumMedalsEarned(), lost[2] ? 0 : 1);
                EXPECT_FALSE(OffersAnything(s));
            };
            expectKept(*service);
            // The first service has to be gone before another one reads its file.
            service.reset();
            testing::internal::CaptureStderr();
            auto again = Make();
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "what was kept is a good file";
            expectKept(*again);
        }
    }
}

// The damages one by one: what reads back after the load, after the next save (Ann's 30 in
// "Easy") and at the start after it. A save never makes a damaged or empty file the previous
// generation; a damaged previous generation is kept aside too.
TEST_F(HiscoreTest, EachDamageKeepsWhatItDidNotTouchThroughTheNextSaveAndStart) {
    auto const [firstText, newestText] = TwoSaveTexts();
    std::string const first = SealedFile(firstText), newest = SealedFile(newestText);
    // Encryption keeps every byte's position, so an offset in the text also names the block to
    // damage in the file.
    size_t const inHard = newestText.find("name=\"Hard\"");
    size_t const inMedals = newestText.find("<medals") + 20;
    auto flipped = [](std::string bytes, size_t at) {
        bytes[at] ^= 0x10;
        return bytes;
    };
    // One row for each way the files can be damaged. rescued is false where a good previous save
    // was read instead, and true even for an empty file that had nothing to keep.
    struct Row {
        char const* what;
        std::string damaged;                   // the newest file
        std::optional<std::string> previous;  // ".1"
        std::vector<int> easy, hard;
        int medals;
        bool rescued;  // kept from the damaged file: nothing offered for submission
    } const rows[] = {
        {"empty file, previous there", "", first, {50}, {}, 1, false},
        {"empty file, no previous", "", std::nullopt, {}, {}, 0, true},
        {"a byte of the seal, no previous", flipped(newest, newest.size() - 3), std::nullopt, {50}, {70}, 1, true},
        {"a byte inside one element, no previous", flipped(newest, inHard), std::nullopt, {50}, {}, 1, true},
        {"a byte inside one element, previous there", flipped(newest, inHard), first, {50}, {}, 1, false},
        {"cut inside the last element, no previous", newest.substr(0, inMedals), std::nullopt, {50}, {70}, 0, true},
        {"both generations damaged", flipped(newest, inHard), flipped(first, 3), {50}, {}, 1, true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove_all(mRoot + "/user");
        SaveBytes(first);
        SaveBytes(newest);
        // The ".1" made by the two saves is taken away and written back only where the row has
        // one, possibly damaged.
        std::filesystem::remove(FilePath() + ".1");
        if (row.previous) std::ofstream(FilePath() + ".1", std::ios::binary) << *row.previous;
        // A row without a previous file compares unequal here too.
        bool const previousIsGood = row.previous == first;
        WriteBytes(row.damaged);
        testing::internal::CaptureStderr();
        auto service = Make();
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Ignoring saved score data."), std::string::npos) << log;
        EXPECT_EQ(ReadFile(FilePath() + ".damaged"), row.damaged);
        if (row.previous && !previousIsGood) {
            EXPECT_EQ(ReadFile(FilePath() + ".1.damaged"), *row.previous);
        }
        EXPECT_EQ(ScoresIn(*service, "Easy"), row.easy);
        EXPECT_EQ(ScoresIn(*service, "Hard"), row.hard);
        EXPECT_EQ(service->GetNumMedalsEarned(), row.medals);
        // Scores from a good previous save may still be submitted; rescued ones are kept for
        // display only.
        EXPECT_EQ(OffersAnything(*service), !row.rescued && !row.easy.empty());
        if (row.rescued) {
            EXPECT_FALSE(service->SubmitData("ann", "", false, TQmHiscores::kSubmitScoreAndMedals));
        }

        // This save comes right after the damage, when a careless rotation would put the damaged
        // file in the place of ".1".
        service->LogScore(30, false, nullptr, nullptr);
        if (previousIsGood) {
            EXPECT_EQ(ReadFile(FilePath() + ".1"), first) << "the good generation stays";
        }
        service.reset();

        testing::internal::CaptureStderr();
        auto again = Make();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        std::vector<int> easy = row.easy;
        // The kept scores are all 50, so the new 30 belongs at the end, or stands alone where
        // nothing was kept.
        easy.push_back(30);
        EXPECT_EQ(ScoresIn(*again, "Easy"), easy);
        EXPECT_EQ(ScoresIn(*again, "Hard"), row.hard);
        EXPECT_EQ(again->GetNumMedalsEarned(), row.medals);
        int offered = 0;
        ASSERT_TRUE(again->GetUserBestScore(TQmHiscores::kBestUnsubmitted, &offered, nullptr, nullptr, 0));
        // After a good fallback the 50 is still open and beats the 30. After a rescue the 50 is no
        // longer offered, so the new score is the best one left, and it can be submitted as usual.
        EXPECT_EQ(offered, row.rescued || row.easy.empty() ? 30 : 50);
        EXPECT_EQ(again->GetNumMedalsToSubmit(), row.rescued ? 0 : row.medals);
    }
}

TEST_F(HiscoreTest, FileUnderAnotherKeyIsIgnored) {
    // The file is complete and correctly sealed, but under a key the game does not use, so it
    // cannot be read.
    WriteBytes(SealedFile("<?xml version=\"1.0\"?>\n<score name=\"Easy\"><row score=\"5\"></row></score>",
                          "OtherKeyAAAA"));
    auto service = Make();
    EXPECT_EQ(service->GetScoreCount(true), 0);
}

TEST_F(HiscoreTest, TinyFileIsIgnoredSilently) {
    // Eight bytes have room for a seal and no text. No save came before this file, unlike the cut
    // to 8 bytes above, which is reported.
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
    // The first three have the six characters of a killed save. The fourth has only five, and the
    // last belongs to another file.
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
    // The hiscore file, its ".sum" and the five files written above, all still there.
    EXPECT_EQ(names().size(), 7u);
    // With the folder's lock held, no other copy of the game can be in the middle of a save, so
    // the next service may clean up.
    ASSERT_EQ(TUserFolderLock::Take(str(folder.c_str())), TUserFolderLock::kTaken);
    auto service = Make();
    // The lock can go right away, as the removal was done while the service was being made. Its
    // file stays in the folder and is listed below.
    TUserFolderLock::Release();
    EXPECT_EQ(service->GetScoreCount(true), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"hiscore.dat", "hiscore.dat.sum", "hiscore.dat.tmp12345",
                                                 "prefs.dat.tmpAbC123", "running.lock"}));
}
