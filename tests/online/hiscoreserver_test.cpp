// The hiscore server protocol against a server on 127.0.0.1 started by each test: the form
// fields and payloads sent, and what each kind of reply does to the service.
#include <map>

#include "hiscorefixture.h"
#include "online/simplehttp.h"
#include "testhttpserver.h"

namespace {
using TForm = std::vector<std::pair<std::string, std::string>>;

// Turns each %XX back into its byte, so "p%26ss" gives "p&ss". A plus sign stays a plus sign. A %
// with fewer than two characters after it is copied as it is, and two characters that form no hex
// number make stoi throw.
std::string Unescape(std::string const& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() + 0) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            // Skips the two digits; the loop's own step then passes the third character of the
            // escape.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Splits a form body into its fields, keeping their order and any repeats, so that tests can check
// the exact sequence sent. An empty body gives no fields.
TForm Fields(std::string const& body) {
    TForm out;
    size_t start = 0;
    while (start <= body.size() && !body.empty()) {
        size_t end = body.find('&', start);
        std::string pair = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        size_t equals = pair.find('=');
        // Values are unescaped after the split, so an escaped & or = inside a value cannot be
        // taken for a separator. Names are kept as sent.
        out.emplace_back(pair.substr(0, equals), Unescape(pair.substr(equals + 1)));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

std::string Field(TForm const& form, std::string const& name) {
    for (auto const& [key, value] : form)
        if (key == name) return value;
    // Not an empty string, so that a field left out can be told from one sent with an empty value.
    return "<absent>";
}

std::vector<std::string> Names(TForm const& form) {
    std::vector<std::string> out;
    for (auto const& field : form) out.push_back(field.first);
    return out;
}

// Deciphers one field of the form. The key has to be the one the fixture configures for the
// service; it is repeated here because kKey is a protected member that a free function cannot
// reach.
std::string Payload(TForm const& form, std::string const& name) {
    TEncrypt cipher("Xq7pLw2ZbAAA");
    return cipher.DecryptStr(Field(form, name).c_str()).c_str();
}
}  // namespace

// Adds a local server to the hiscore fixture. A test sets the server up first and then calls Make,
// since a service takes the server address when it is constructed; after a request it polls to the
// end and looks at the form the server received.
class HiscoreServerTest : public HiscoreTest {
protected:
    // A server answering every request with the body; the service points at it.
    void Serve(std::string const& body, int requests = 1) {
        // The server has to exist before the next line, which asks it for its address.
        mServer = std::make_unique<TestHttpServer>(requests, body);
        TPlatform::SetConfig(TQmHiscores::kServerAddressKey, mServer->url().c_str());
    }

    // Polls until the request ends.
    int Poll(TQmHiscores& service, std::string* message = nullptr, bool* accepted = nullptr) {
        char text[128] = "";
        int status = 1;
        // Status 1 means still running, 0 done and 2 failed. The lambda stores each answer in
        // status, so the value that ended the wait is the one returned, and text and accepted come
        // from that same call.
        PollWhile([&] { return (status = service.GetServerRequestStatus(text, sizeof text, accepted)) == 1; });
        if (message) *message = text;
        return status;
    }

    TForm LastForm() {
        auto requests = mServer->requests();
        // With no request received the form is empty, and Field then reports "<absent>" in place
        // of a read from an empty list.
        return requests.empty() ? TForm() : Fields(requests.back().body);
    }

    std::unique_ptr<TestHttpServer> mServer;
};

TEST_F(HiscoreServerTest, PollingBeforeAnyRequestFails) {
    auto service = Make();
    std::string message;
    EXPECT_EQ(Poll(*service, &message), 2);
    EXPECT_EQ(message, "Unable to connect to server. Please try again later.");
    // Exactly the six letters of "Unable" and the NUL, so the message is cut at its first word.
    char small[7];
    EXPECT_EQ(service->GetServerRequestStatus(small, sizeof small, nullptr), 2);
    EXPECT_STREQ(small, "Unable");
}

TEST_F(HiscoreServerTest, RefusedConnectionGivesTheDefaultError) {
    TPlatform::SetConfig(TQmHiscores::kServerAddressKey, TestHttpServer::RefusingUrl().c_str());
    auto service = Make();
    service->RequestCategoryInformation();
    std::string message;
    EXPECT_EQ(Poll(*service, &message), 2);
    EXPECT_EQ(message, "Unable to connect to server. Please try again later.");
}

TEST_F(HiscoreServerTest, CategoryListIsRequestedAndRead) {
    Serve("<hiscore><tables><table table=\"t1\" name=\"All time\"/><other/>"
          "<table table=\"t2\" name=\"This week\"/></tables></hiscore>");
    auto service = Make();
    service->RequestCategoryInformation();
    ASSERT_EQ(Poll(*service), 0);
    // The ver field is 1.0 although the fixture sets the game version to 1.2: the two are separate
    // values, and the game version travels inside the score payload.
    EXPECT_EQ(mServer->requests().at(0).body, "lang=en&ver=1.0&action=tables&game=testgame");
    // The unknown element between the two tables is skipped and takes no index, so "This week" is
    // category 1.
    ASSERT_EQ(service->GetCategoryCount(), 2);
    char name[5];
    ASSERT_TRUE(service->GetCategoryName(1, name, sizeof name));
    EXPECT_STREQ(name, "This");
    EXPECT_FALSE(service->GetCategoryName(2, name, sizeof name));
    // Index 0 is valid here, so it is the null buffer that makes the call fail.
    EXPECT_FALSE(service->GetCategoryName(0, nullptr, 5));
}

TEST_F(HiscoreServerTest, ScoreListRequestFieldsDependOnTheCategoryAndTheOnlineName) {
    // Four requests: one for the categories and three for scores. All get the category list as
    // reply, which holds no scores, so the score polls below just wait for the end and their
    // result is not checked.
    Serve("<hiscore><tables><table table=\"t1\" name=\"All\"/></tables></hiscore>", 4);
    std::ofstream(mRoot + "/hiscore.xml") << "<hiscore><language>de</language></hiscore>";
    auto service = Make();
    service->SetProperty(TQmHiscores::kLanguage, "fr");  // fixed by the settings file
    service->RequestCategoryInformation();
    ASSERT_EQ(Poll(*service), 0);

    service->RequestScores(0);
    Poll(*service);
    EXPECT_EQ(Names(LastForm()), (std::vector<std::string>{"lang", "ver", "action", "game", "type", "table", "numScores"}));
    EXPECT_EQ(Field(LastForm(), "lang"), "de");
    EXPECT_EQ(Field(LastForm(), "type"), "Easy");
    EXPECT_EQ(Field(LastForm(), "table"), "t1");
    EXPECT_EQ(Field(LastForm(), "numScores"), "500");

    // One category is known, so -1 and 1 lie on either side of the valid index 0. The request is
    // still sent, but without a table field.
    for (int category : {-1, 1}) {
        service->RequestScores(category);
        Poll(*service);
        EXPECT_EQ(Field(LastForm(), "table"), "<absent>") << category;
    }
    EXPECT_EQ(Field(LastForm(), "username"), "<absent>");
}

TEST_F(HiscoreServerTest, ScoreListFillsTheServerTableAndTheFirstAccountRowCounts) {
    Serve("<hiscore><scores>"
          "<score name=\"Zed\" data=\"zd\" score=\"900\" rank=\"1\" anonymous=\"true\"/>"
          "<note/>"
          "<score name=\"Ann\" data=\"mine\" score=\"800pts\" rank=\"2\" anonymous=\"no\" account=\"true\"/>"
          "<score name=\"Ann\" score=\"700\" rank=\"3\" account=\"true\"/>"
          "</scores></hiscore>");
    auto service = Make();
    service->RequestScores(0);
    ASSERT_EQ(Poll(*service), 0);
    // The score "800pts" is read as 800, its leading digits, and the note element between the rows
    // is skipped.
    EXPECT_EQ(Scores(*service, false), (std::vector<int>{900, 800, 700}));
    bool anonymous = false;
    char name[8];
    ASSERT_TRUE(service->GetScore(false, 0, nullptr, name, sizeof name, &anonymous, nullptr, nullptr, 0));
    EXPECT_TRUE(anonymous);
    ASSERT_TRUE(service->GetScore(false, 1, nullptr, name, sizeof name, &anonymous, nullptr, nullptr, 0));
    // The attribute holds "no"; the row counts as anonymous for "true", as in the row before.
    EXPECT_FALSE(anonymous);

    int score = 0, rank = 0;
    char data[8];
    // Two rows carry the account mark, and the first of them, 800, is taken. Zed's better 900 has
    // no mark and does not count.
    ASSERT_TRUE(service->GetUserBestScore(TQmHiscores::kServerListRow, &score, &rank, data, sizeof data));
    EXPECT_EQ(score, 800);
    EXPECT_EQ(rank, 2);
    EXPECT_STREQ(data, "mine");
}

TEST_F(HiscoreServerTest, PlayersServerRowIsFoundByGuidWithoutAnAccountMark) {
    auto service = Make();
    service->SetProperty(TQmHiscores::kPlayerName, "Bob");
    service->LogScore(400, true, nullptr, nullptr);
    service->SetProperty(TQmHiscores::kPlayerName, "Ann");
    service->LogScore(300, true, nullptr, nullptr);
    std::string text = FileText();
    // The 6 skips the characters of guid=" and 32 is the length of a guid. Searching from the end
    // finds the last row's guid.
    std::string guid = text.substr(text.rfind("guid=\"") + 6, 32);  // Ann's row is second
    Serve("<hiscore><scores>"
          "<score name=\"Ann\" score=\"900\" rank=\"1\" guid=\"" + guid + "\"/>"
          "<score name=\"Ann\" score=\"350\" rank=\"2\" guid=\"" + guid + "\" data=\"server\"/>"
          "<score name=\"Ann\" score=\"100\" rank=\"3\"/>"
          "</scores></hiscore>");
    // The new service also loads the saved rows, so Ann's local row still has the guid that the
    // server's reply repeats.
    service = Make();  // takes the server address
    service->RequestScores(0);
    ASSERT_EQ(Poll(*service), 0);
    int score = 0, rank = 0;
    char data[8];
    // Local rows are walked best first. For 350, Bob's 400 is not lower, so the walk goes on to
    // Ann's 300, whose guid matches. The row with 100 has no guid to match.
    ASSERT_TRUE(service->GetUserGlobalScore(&score, &rank, data, sizeof data));
    // For the 900 row the search stops at Bob's local 400, which is lower; the 350 row matches.
    EXPECT_EQ(score, 350);
    EXPECT_EQ(rank, 2);
    EXPECT_STREQ(data, "server");
}

// One reply to a score request and the message the player should see for it. The members are
// pointers to string literals, so a copy of the struct stays valid for the whole run.
struct FailureCase {
    // Becomes the suffix of the test name, so it must be unique in the list and made of letters
    // and digits.
    char const* name;
    char const* reply;
    char const* verbose;
    // Whether the category list is fetched first; without it a failed score request gets a message
    // of its own.
    bool withCategories;
    char const* message;
};

// WithParamInterface adds just the parameter, since the fixture already derives from testing::Test
// and must not get a second copy of it.
class HiscoreScoreListFailureTest : public HiscoreServerTest,
                                    public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HiscoreScoreListFailureTest, FailureMessageIsChosenInOrder) {
    FailureCase const& c = GetParam();
    // One server plays both parts, telling the category request from the score request by the
    // action field. The case is captured by value, so the handler does not depend on the reference
    // above.
    mServer = std::make_unique<TestHttpServer>(2, [c](TestHttpServer::Request const& request) {
        bool tables = request.body.find("action=tables") != std::string::npos;
        return TestHttpServer::Reply{tables ? "<hiscore><tables><table table=\"t\" name=\"n\"/></tables></hiscore>" : c.reply};
    });
    TPlatform::SetConfig(TQmHiscores::kServerAddressKey, mServer->url().c_str());
    TPlatform::SetConfig(TQmHiscores::kVerboseKey, c.verbose);
    auto service = Make();
    if (c.withCategories) {
        service->RequestCategoryInformation();
        ASSERT_EQ(Poll(*service), 0);
    }
    service->RequestScores(0);
    std::string message;
    ASSERT_EQ(Poll(*service, &message), 2);
    EXPECT_EQ(message, c.message);
    // A failed list leaves no rows behind, not even in the CutShort case, where one whole score
    // element arrived before the break.
    EXPECT_EQ(service->GetScoreCount(false), 0);
}

// The cases show which message wins. Missing categories beat the server's "Busy". With categories
// known, the same reply gives "Busy" at verbose 0 and "bad field" at verbose 1. A reply that
// offers none of these, or is no whole document, falls back to the default text.
INSTANTIATE_TEST_SUITE_P(
    Replies, HiscoreScoreListFailureTest,
    ::testing::Values(
        FailureCase{"MissingType", "<hiscore>Missing required parameter: type</hiscore>", "0", true,
                    "Score request failed because game mode is not valid"},
        FailureCase{"NoCategories", "<hiscore><message>Busy</message></hiscore>", "0", false,
                    "Score request failed because no category information has been received yet"},
        FailureCase{"Message", "<hiscore><message>Busy</message><protocolError>bad field</protocolError></hiscore>",
                    "0", true, "Busy"},
        FailureCase{"VerboseProtocolError",
                    "<hiscore><message>Busy</message><protocolError>bad field</protocolError></hiscore>", "1",
                    true, "bad field"},
        FailureCase{"NoScores", "<hiscore></hiscore>", "0", true,
                    "Unable to connect to server. Please try again later."},
        FailureCase{"NotXml", "Internal Server Error", "0", true,
                    "Unable to connect to server. Please try again later."},
        FailureCase{"CutShort", "<hiscore><scores><score name=\"a\" score=\"5\"/>", "0", true,
                    "Unable to connect to server. Please try again later."},
        // A compressed reply whose header claims far more than was sent is refused unread.
        FailureCase{"CompressedWithInventedLengths", "ZXML\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f<hiscore><score/>",
                    "0", true, "Unable to connect to server. Please try again later."}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(HiscoreServerTest, NamedSubmissionSendsTheScorePayloadAndRemembersTheAccount) {
    Serve("<hiscore><score/></hiscore>");
    auto service = Make();
    service->LogScore(300, true, "d1", "<extra a=\"1\"/>");
    service->KeepMedal("gold", TQmHiscores::kMedalPerMode, "");
    service->KeepMedal("star", TQmHiscores::kMedalPerGame, "");
    // One score has been logged, so the first guid in the file is the one its payload must carry.
    std::string guid = FileText().substr(FileText().find("guid=\"") + 6, 32);

    // The & in the password has to survive two layers: it is escaped for XML inside the payload,
    // and the enciphered payload then travels as a form field.
    ASSERT_TRUE(service->SubmitData("ann1", "p&ss", true, TQmHiscores::kSubmitScoreAndMedals));
    str account, password;
    ASSERT_TRUE(service->GetRememberedUserInfo(&account, &password));  // before any reply
    EXPECT_STREQ(account.c_str(), "ann1");
    EXPECT_STREQ(password.c_str(), "p&ss");

    bool accepted = false;
    ASSERT_EQ(Poll(*service, nullptr, &accepted), 0);
    EXPECT_TRUE(accepted);
    TForm form = LastForm();
    EXPECT_EQ(Names(form), (std::vector<std::string>{"lang", "ver", "game", "action", "score"}));
    EXPECT_EQ(Field(form, "action"), "submit");
    // The name is the online account, not the player name "Ann". The extra XML goes in unchanged
    // ahead of the medals, and the per-mode medal needs no mode of its own because the score
    // element already states it.
    EXPECT_EQ(Payload(form, "score"),
              "<?xml version=\"1.0\"?>\n<score\n    guid=\"" + guid +
                  "\"\n    name=\"ann1\"\n    password=\"p&amp;ss\"\n    type=\"Easy\"\n"
                  "    game=\"testgame\"\n    score=\"300\"\n    data=\"d1\"\n    ver=\"1.2\">\n"
                  "<extra a=\"1\"/><medal name=\"gold\" per=\"type\"/>"
                  "<medal name=\"star\" per=\"game\"/></score>");

    EXPECT_FALSE(service->GetUserBestScore(TQmHiscores::kBestUnsubmitted, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(service->GetNumMedalsToSubmit(), 0);
    // A second service reads the file, which proves that the submitted marks were saved and not
    // just set in memory.
    auto reloaded = Make();
    EXPECT_EQ(reloaded->GetNumMedalsToSubmit(), 0);
    EXPECT_FALSE(reloaded->GetUserBestScore(TQmHiscores::kBestUnsubmitted, nullptr, nullptr, nullptr, 0));
    ASSERT_TRUE(reloaded->GetRememberedUserInfo(&account, nullptr));
    EXPECT_STREQ(account.c_str(), "ann1");
}

TEST_F(HiscoreServerTest, AnonymousSubmissionSendsNoPasswordNorMedalsAndForgetsTheAccount) {
    Serve("<hiscore></hiscore>", 2);
    auto service = Make();
    service->LogScore(300, true, nullptr, nullptr);
    service->KeepMedal("star", TQmHiscores::kMedalPerGame, "");
    // Remembers an account first, so that the anonymous submission below has something to forget.
    ASSERT_TRUE(service->SubmitData("ann1", "pw", true, TQmHiscores::kSubmitScore));
    ASSERT_EQ(Poll(*service), 0);
    ASSERT_TRUE(service->GetRememberedUserInfo(nullptr, nullptr));

    // The empty password is what makes this submission anonymous.
    ASSERT_TRUE(service->SubmitData("anon", "", false, TQmHiscores::kSubmitScoreAndMedals));
    bool accepted = true;
    ASSERT_EQ(Poll(*service, nullptr, &accepted), 0);
    EXPECT_FALSE(accepted);  // no "score" in the reply, yet the rows count as submitted
    std::string payload = Payload(LastForm(), "score");
    EXPECT_EQ(payload.find("password"), std::string::npos);
    EXPECT_EQ(payload.find("<medal"), std::string::npos);
    EXPECT_FALSE(service->GetRememberedUserInfo(nullptr, nullptr));
    EXPECT_FALSE(service->GetUserBestScore(TQmHiscores::kBestUnsubmitted, nullptr, nullptr, nullptr, 0));
    // The medal was asked for but not sent, so it must stay on the list for a later named
    // submission.
    EXPECT_EQ(service->GetNumMedalsToSubmit(), 1);
}

TEST_F(HiscoreServerTest, MedalsOnlySubmissionCarriesTheModeOfPerModeMedals) {
    Serve("<hiscore><medals/></hiscore>");
    auto service = Make();
    service->KeepMedal("gold", TQmHiscores::kMedalPerMode, "");
    service->KeepMedal("st\"ar", TQmHiscores::kMedalPerGame, "");
    // A score that is ready to go shows that a medals-only request leaves it out and does not mark
    // it as submitted.
    service->LogScore(10, true, nullptr, nullptr);

    ASSERT_TRUE(service->SubmitData("ann1", "pw", false, TQmHiscores::kSubmitMedals));
    bool accepted = true;
    ASSERT_EQ(Poll(*service, nullptr, &accepted), 0);
    EXPECT_FALSE(accepted);
    TForm form = LastForm();
    EXPECT_EQ(Names(form), (std::vector<std::string>{"lang", "ver", "game", "action", "medals"}));
    // No score element surrounds these medals, so the per-mode one names its mode itself with
    // type="Easy"; the per-game one has none. The quote in the medal name is escaped.
    EXPECT_EQ(Payload(form, "medals"),
              "<?xml version=\"1.0\"?>\n<medals\n    name=\"ann1\"\n    password=\"pw\"\n    game=\"testgame\">\n"
              "<medal name=\"gold\" per=\"type\" type=\"Easy\"/><medal name=\"st&quot;ar\" per=\"game\"/></medals>");
    EXPECT_EQ(service->GetNumMedalsToSubmit(), 0);
    EXPECT_TRUE(service->GetUserBestScore(TQmHiscores::kBestUnsubmitted, nullptr, nullptr, nullptr, 0));
}

TEST_F(HiscoreServerTest, ScoreSubmissionWithoutAScoreFallsBackToTheMedals) {
    Serve("<hiscore><medals/></hiscore>");
    auto service = Make();
    // With neither a score nor a medal there is nothing to send. Both calls return false and start
    // no request, which leaves the server's single reply for the submission below.
    EXPECT_FALSE(service->SubmitData("ann1", "pw", false, TQmHiscores::kSubmitScore));
    EXPECT_FALSE(service->SubmitData("ann1", "pw", false, TQmHiscores::kSubmitMedals));
    service->KeepMedal("gold", TQmHiscores::kMedalPerMode, "");
    ASSERT_TRUE(service->SubmitData("ann1", "pw", false, TQmHiscores::kSubmitScoreAndMedals));
    ASSERT_EQ(Poll(*service), 0);
    // The score was asked for too, but none exists, so the medals go out in the medals-only form,
    // with the mode on the medal.
    EXPECT_NE(Payload(LastForm(), "medals").find("type=\"Easy\""), std::string::npos);
    EXPECT_EQ(service->GetNumMedalsToSubmit(), 0);
}

TEST_F(HiscoreServerTest, WrongAccountReplyForgetsTheAccountAndMarksNothing) {
    Serve("<hiscore><message>hiscore.error.invalidUsernameOrPassword</message></hiscore>");
    auto service = Make();
    service->LogScore(10, true, nullptr, nullptr);
    ASSERT_TRUE(service->SubmitData("ann1", "wrong", true, TQmHiscores::kSubmitScore));
    // The account is remembered as soon as the submission starts; it is the reply that takes it
    // away again.
    ASSERT_TRUE(service->GetRememberedUserInfo(nullptr, nullptr));
    std::string message;
    ASSERT_EQ(Poll(*service, &message), 2);
    // The server's text is handed on as it came, without translation.
    EXPECT_EQ(message, "hiscore.error.invalidUsernameOrPassword");
    EXPECT_FALSE(service->GetRememberedUserInfo(nullptr, nullptr));
    EXPECT_TRUE(service->GetUserBestScore(TQmHiscores::kBestUnsubmitted, nullptr, nullptr, nullptr, 0));
}

// A submission whose reply is not a whole document, or is longer than the reply limit, failed:
// the score and the medals stay unsent, to be offered again.
TEST_F(HiscoreServerTest, SubmissionWithoutAWholeReplyLeavesTheScoreUnsent) {
    // Builds a reply that can break its promises: declared is the length to announce and tail is
    // sent after the body.
    auto reply = [](std::string body, long declared = -1, std::string tail = "") {
        TestHttpServer::Reply out{std::move(body)};
        out.declaredLength = declared;
        out.tail = std::move(tail);
        return out;
    };
    // The first four replies are broken XML. The last two hold a whole document and fail on length
    // alone: 27 bytes where 500 were announced, and 5027 bytes against a limit of 4096.
    struct Case {
        char const* what;
        TestHttpServer::Reply reply;
        char const* limit;
    } const cases[] = {
        {"only the root opened", reply("<hiscore>"), ""},
        {"cut inside a tag", reply("<hiscore><score rank=\"3"), ""},
        {"cut before the last >", reply("<hiscore><score/></hiscore"), ""},
        {"end tags out of order", reply("<hiscore><score></hiscore></score>"), ""},
        {"body shorter than announced", reply("<hiscore><score/></hiscore>", 500), ""},
        {"longer than the limit", reply("<hiscore><score/></hiscore>", -1, std::string(5000, ' ')), "4096"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops what the previous case saved, so each case starts without scores or medals.
        std::filesystem::remove(FilePath());
        TPlatform::SetConfig(TSimpleHttp::kMaxReplyKey, c.limit);
        mServer = std::make_unique<TestHttpServer>(1, [&c](TestHttpServer::Request const&) { return c.reply; });
        TPlatform::SetConfig(TQmHiscores::kServerAddressKey, mServer->url().c_str());
        auto service = Make();
        service->LogScore(300, true, nullptr, nullptr);
        service->KeepMedal("star", TQmHiscores::kMedalPerGame, "");
        ASSERT_TRUE(service->SubmitData("ann1", "pw", false, TQmHiscores::kSubmitScoreAndMedals));
        std::string message;
        bool accepted = true;
        ASSERT_EQ(Poll(*service, &message, &accepted), 2);
        EXPECT_EQ(message, "Unable to connect to server. Please try again later.");
        EXPECT_TRUE(accepted) << "not touched on a failure";
        auto reloaded = Make();
        // The running service and one loaded from the file must agree, so a failed submission
        // leaves no submitted mark on disk either.
        for (TQmHiscores* seen : {service.get(), reloaded.get()}) {
            EXPECT_TRUE(seen->GetUserBestScore(TQmHiscores::kBestUnsubmitted, nullptr, nullptr, nullptr, 0));
            EXPECT_EQ(seen->GetNumMedalsToSubmit(), 1);
        }
    }
}

TEST_F(HiscoreServerTest, CategoryListCutShortIsAFailure) {
    Serve("<hiscore><tables><table table=\"t1\" name=\"All time\"/>");
    auto service = Make();
    service->RequestCategoryInformation();
    EXPECT_EQ(Poll(*service), 2);
    // The one table element was complete, yet nothing of a list that breaks off is kept.
    EXPECT_EQ(service->GetCategoryCount(), 0);
}

TEST_F(HiscoreServerTest, UnsafeUserNameStartsNoRequest) {
    Serve("<hiscore><score/></hiscore>");
    auto service = Make();
    service->LogScore(10, true, nullptr, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(service->SubmitData("Ren\xC3\xA9", "pw", true, TQmHiscores::kSubmitScore));
    std::string log = testing::internal::GetCapturedStderr();
    // The search text stops at "Ren", ahead of the bytes beyond ASCII. The next check makes sure
    // that the password stays out of the log.
    EXPECT_NE(log.find("ERROR -------- ERROR -------- Invalid User name Ren"), std::string::npos);
    EXPECT_EQ(log.find("pw"), std::string::npos);
    // The refused submission started no request, so polling fails just as it does before a first
    // request.
    EXPECT_EQ(Poll(*service), 2);
    EXPECT_TRUE(mServer->requests().empty());
    EXPECT_FALSE(service->GetRememberedUserInfo(nullptr, nullptr));
}

TEST_F(HiscoreServerTest, OverrideFileReplacesTheServerAddress) {
    Serve("<hiscore><tables/></hiscore>");
    // Replaces the address that Serve has set, so the request can reach the test server only
    // through the override file.
    TPlatform::SetConfig(TQmHiscores::kServerAddressKey, "http://127.0.0.1:9/never");
    // The file lies in the working folder, which SetUp has moved to mRoot. Its first line is the
    // address, without the carriage return; the second line must not become part of it.
    std::ofstream(mRoot + "/hiscoreserver.txt") << mServer->url() << "\r\nsecond line\n";
    auto service = Make();
    EXPECT_STREQ(service->GetServerAddress().c_str(), mServer->url().c_str());
    service->RequestCategoryInformation();
    EXPECT_EQ(Poll(*service), 0);
    EXPECT_EQ(mServer->requests().size(), 1u);
}

TEST_F(HiscoreServerTest, OverrideFileWithAnotherSchemeIsIgnored) {
    std::ofstream(mRoot + "/hiscoreserver.txt") << "file:///etc/passwd\n";
    auto service = Make();
    // No address is configured in this test, so with the override ignored the built-in default is
    // left.
    EXPECT_STREQ(service->GetServerAddress().c_str(), TQmHiscores::kDefaultServerAddress);
}
