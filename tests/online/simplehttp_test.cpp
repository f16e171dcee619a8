// The HTTP client: argument escaping and separators, and transfers against a server on
// 127.0.0.1 that the test starts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "files/file.h"
#include "foundation/httpdata.h"
#include "foundation/platformbase.h"
#include "online/simplehttp.h"
#include "tempfolder.h"
#include "testhttpserver.h"

namespace {
// Polls until the transfer ends.
int PollUntilEnded(TSimpleHttp& http) {
    // PollWhile calls its argument at least once, so this first value is always replaced. If the
    // time limit runs out, kRunning is returned and the caller's comparison with kDone or kFailed
    // fails instead of the test hanging.
    int status = http.GetStatus();
    PollWhile([&] { return (status = http.GetStatus()) == TSimpleHttp::kRunning; });
    return status;
}

// Polls until the server has the request.
void PollUntilRequested(TSimpleHttp& http, TestHttpServer& server) {
    // The status is dropped here; the call keeps the client polled while the server thread waits
    // for the request. requests() returns a copy taken under the server's lock, so it can be read
    // while that thread is still adding to it.
    PollWhile([&] {
        http.GetStatus();
        return server.requests().empty();
    });
}

class HttpEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        for (char const* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
    }
};
::testing::Environment* const gHttpEnvironment =
    ::testing::AddGlobalTestEnvironment(new HttpEnvironment);
}  // namespace

// One row of the escaping table: the value handed to AddArg and the text expected after "k=". A
// null value is allowed and expects nothing after the equals sign.
struct EscapeCase {
    char const* value;
    char const* sent;
};

class HttpEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

// No request is made. Init with true selects POST, whose first argument has no separator before
// it, so "a b&c" must give exactly "k=a%20b%26c".
TEST_P(HttpEscapeTest, ValueIsSentAsTheServerExpects) {
    TSimpleHttp http;
    http.Init("http://127.0.0.1/", true);
    http.AddArg("k", GetParam().value);
    EXPECT_EQ(std::string(http.GetArguments().c_str()), std::string("k=") + GetParam().sent);
}

// The rows fix these rules: a space becomes %20 and not a plus, hex digits are upper case, and
// bytes from 0x80 up, the tab and 0x7F pass unchanged. In "tab\there" the escape is the tab,
// followed by "here".
INSTANTIATE_TEST_SUITE_P(
    Table, HttpEscapeTest,
    ::testing::Values(EscapeCase{"a b&c", "a%20b%26c"},
                      EscapeCase{"~*!'()-._", "~*!'()-._"},
                      EscapeCase{"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
                      EscapeCase{"q+/w==", "q%2B%2Fw%3D%3D"},
                      EscapeCase{"\"#$%,:;<>?@[\\]^`{|}", "%22%23%24%25%2C%3A%3B%3C%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D"},
                      EscapeCase{"tab\there\x7F", "tab\there\x7F"},
                      EscapeCase{nullptr, ""}));

TEST(SimpleHttp, SeparatorsDependOnTheMethodAndTheKeyIsNotEscaped) {
    TSimpleHttp http;
    http.Init("http://127.0.0.1/", false);
    http.AddArg("a b", "1");
    http.AddArg("n", 42);
    EXPECT_STREQ(http.GetArguments().c_str(), "?a b=1&n=42");

    // A second Init on the same object drops the collected arguments and changes the method, so
    // the first argument now goes without the question mark that GET puts before it.
    http.Init("http://127.0.0.1/", true);
    EXPECT_STREQ(http.GetArguments().c_str(), "");
    http.AddArg("x", "1");
    http.AddArg("y", -3);
    EXPECT_STREQ(http.GetArguments().c_str(), "x=1&y=-3");
}

// With no transfer the status is kFailed and not kRunning, so a polling loop on an idle client
// ends at once. Init alone does not change that.
TEST(SimpleHttp, NothingStartedReportsFailureAndNoContents) {
    TSimpleHttp http;
    EXPECT_EQ(http.GetStatus(), TSimpleHttp::kFailed);
    EXPECT_EQ(http.GetContents(), nullptr);
    http.Init("http://127.0.0.1/", true);
    EXPECT_EQ(http.GetStatus(), TSimpleHttp::kFailed);
}

TEST(SimpleHttp, PostSendsTheFormBodyAndKeepsTheReply) {
    TestHttpServer server(1, "<hiscore>reply</hiscore>");
    TSimpleHttp http;
    http.Init(server.url().c_str(), true);
    http.AddArg("lang", "en");
    http.AddArg("game", "a b");
    http.DoRequest(0);
    ASSERT_EQ(PollUntilEnded(http), TSimpleHttp::kDone);
    EXPECT_STREQ(http.GetContents(), "<hiscore>reply</hiscore>");

    auto requests = server.requests();
    // Asserted, not just expected, because the lines below index the first element.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/go/hiscore");
    EXPECT_EQ(requests[0].body, "lang=en&game=a%20b");
    EXPECT_NE(requests[0].headers.find("User-Agent: qmlib/Mac"), std::string::npos);
    EXPECT_NE(requests[0].headers.find("application/x-www-form-urlencoded"), std::string::npos);
}

TEST(SimpleHttp, GetAppendsTheArgumentsToTheAddress) {
    TestHttpServer server(1, "ok");
    TSimpleHttp http;
    http.Init(server.url("/list").c_str(), false);
    http.AddArg("a", "1 2");
    http.AddArg("b", "x");
    http.DoRequest(0);
    ASSERT_EQ(PollUntilEnded(http), TSimpleHttp::kDone);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/list?a=1%202&b=x");
}

TEST(SimpleHttp, EmptyBodyIsDoneWithAnEmptyText) {
    TestHttpServer server(1, "");
    TSimpleHttp http;
    http.Init(server.url().c_str(), true);
    http.DoRequest(0);
    ASSERT_EQ(PollUntilEnded(http), TSimpleHttp::kDone);
    // Null contents go with failure in these in-memory transfers, so an empty reply must give a
    // non-null pointer to an empty text.
    ASSERT_NE(http.GetContents(), nullptr);
    EXPECT_STREQ(http.GetContents(), "");
}

TEST(SimpleHttp, LargeBodyArrivesWhole) {
    std::string body;
    // Running numbers make each stretch of the text different, so a lost, repeated or swapped
    // piece would show. The loop stops at 300002 bytes, after "51851,".
    for (int i = 0; body.size() < 300000; ++i) body += std::to_string(i) + ",";
    TestHttpServer server(1, body);
    TSimpleHttp http;
    http.Init(server.url().c_str(), true);
    http.DoRequest(0);
    ASSERT_EQ(PollUntilEnded(http), TSimpleHttp::kDone);
    EXPECT_EQ(std::string(http.GetContents()), body);
}

TEST(SimpleHttp, BodyShorterThanAnnouncedFails) {
    TestHttpServer server(1, [](TestHttpServer::Request const&) {
        TestHttpServer::Reply reply{"<hiscore><score/>"};
        // Only 17 bytes are sent before the connection closes, against 4000 announced. The part
        // that did arrive must not be offered as contents.
        reply.declaredLength = 4000;
        return reply;
    });
    TSimpleHttp http;
    http.Init(server.url().c_str(), true);
    http.DoRequest(0);
    EXPECT_EQ(PollUntilEnded(http), TSimpleHttp::kFailed);
    EXPECT_EQ(http.GetContents(), nullptr);
}

TEST(SimpleHttp, ReplyLongerThanTheLimitFails) {
    std::string const block(1 << 20, 'x');
    // The last two rows need the default limit to be a whole number of 1 MiB blocks. Otherwise the
    // division rounds down and one extra byte would still fit.
    size_t const kDefaultBlocks = TSimpleHttp::kDefaultMaxReply / block.size();
    // Each reply is blocks times 1048576 bytes plus the tail. One block and "y" make 1048577
    // bytes, which passes a limit of 1048577 and fails one of 1048576. Without an announced
    // length, only the bytes that arrive can show that the reply is too long.
    struct Case {
        char const* what;
        char const* limit;  // the setting; empty for the default
        size_t blocks;
        char const* tail;
        bool announced;
        int status;
    } const cases[] = {
        {"at the limit", "1048577", 1, "y", true, TSimpleHttp::kDone},
        {"announced longer", "1048576", 1, "y", true, TSimpleHttp::kFailed},
        {"longer, unannounced", "1048576", 1, "y", false, TSimpleHttp::kFailed},
        {"a setting that is no number", "many", 1, "y", false, TSimpleHttp::kDone},
        {"at the default limit", "", kDefaultBlocks, "", false, TSimpleHttp::kDone},
        {"past the default limit", "", kDefaultBlocks, "y", false, TSimpleHttp::kFailed},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The setting belongs to the platform and not to the client, so it carries over from row
        // to row. The rows for the default therefore have to set it to empty themselves.
        TPlatformBase::SetConfig(TSimpleHttp::kMaxReplyKey, c.limit);
        TestHttpServer server(1, [&](TestHttpServer::Request const&) {
            TestHttpServer::Reply reply{block, true, c.blocks, c.announced};
            reply.tail = c.tail;
            return reply;
        });
        TSimpleHttp http;
        http.Init(server.url().c_str(), true);
        http.DoRequest(0);
        ASSERT_EQ(PollUntilEnded(http), c.status);
        if (c.status == TSimpleHttp::kDone) {
            EXPECT_EQ(std::strlen(http.GetContents()), block.size() * c.blocks + std::strlen(c.tail));
        }
    }
    TPlatformBase::SetConfig(TSimpleHttp::kMaxReplyKey, "");
}

TEST(SimpleHttp, OversizedReplyEndsWithoutBeingReadWhole) {
    TPlatformBase::SetConfig(TSimpleHttp::kMaxReplyKey, "1048576");
    std::string block(65536, ' ');
    size_t const kBlocks = 1600;  // 100 MiB, its length unannounced
    TestHttpServer server(1, [&](TestHttpServer::Request const&) {
        return TestHttpServer::Reply{block, true, kBlocks, false};
    });
    TSimpleHttp http;
    http.Init(server.url().c_str(), true);
    http.DoRequest(0);
    EXPECT_EQ(PollUntilEnded(http), TSimpleHttp::kFailed);
    EXPECT_EQ(http.GetContents(), nullptr);
    // The server stops once the connection is gone, long before the end of the body.
    for (int i = 0; i < 1000 && server.repliesFinished() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The server raises this count after its last change to the byte count, so once it is 1 the
    // figure checked below is final.
    ASSERT_EQ(server.repliesFinished(), 1);
    // The server counts what its socket accepted, which can run ahead of what the client read. A
    // quarter of the body, 25 MiB, leaves room for that above the 1 MiB limit.
    EXPECT_LT(server.bodyBytesSent(), block.size() * kBlocks / 4);
    TPlatformBase::SetConfig(TSimpleHttp::kMaxReplyKey, "");
}

TEST(SimpleHttp, RefusedConnectionFails) {
    TSimpleHttp http;
    http.Init(TestHttpServer::RefusingUrl().c_str(), true);
    http.DoRequest(0);
    EXPECT_EQ(PollUntilEnded(http), TSimpleHttp::kFailed);
    EXPECT_EQ(http.GetContents(), nullptr);
}

TEST(SimpleHttp, OnlyHttpAddressesAreFetched) {
    // The file really exists, so the failure cannot come from a missing file, only from the
    // address not being fetched.
    std::ofstream("/tmp/qm_http_local_file.txt") << "secret";
    TSimpleHttp http;
    http.Init("file:///tmp/qm_http_local_file.txt", false);
    http.DoRequest(0);
    EXPECT_EQ(PollUntilEnded(http), TSimpleHttp::kFailed);
    std::filesystem::remove("/tmp/qm_http_local_file.txt");
}

TEST(SimpleHttp, ServerThatNeverAnswersStaysRunningUntilItCloses) {
    // Held by pointer so that the test can destroy the server, and with it the open connection,
    // while the client is still in use.
    auto server = std::make_unique<TestHttpServer>(1, [](TestHttpServer::Request const&) {
        return TestHttpServer::Reply{"", false};
    });
    TSimpleHttp http;
    http.Init(server->url().c_str(), true);
    http.DoRequest(0);
    // Waiting for the request first makes the kRunning checks below cover a client waiting for its
    // answer, not one still connecting.
    PollUntilRequested(http, *server);
    ASSERT_EQ(server->requests().size(), 1u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(http.GetStatus(), TSimpleHttp::kRunning);

    server.reset();  // closes the connection without a reply
    EXPECT_EQ(PollUntilEnded(http), TSimpleHttp::kFailed);
    EXPECT_EQ(http.GetContents(), nullptr);
}

// The server holds its reply for seconds. A thousand polls, which would take ten seconds if each
// waited even 10 ms for data, all come back while it still holds it; the reply then arrives.
TEST(SimpleHttp, PollsReturnWhileTheServerHoldsTheReply) {
    // Both flags are shared with the server thread, hence atomic. They are declared before the
    // server so that they outlive it: its destructor joins the thread that uses them.
    std::atomic<bool> release{false};
    std::atomic<bool> replied{false};
    TestHttpServer server(1, [&](TestHttpServer::Request const&) {
        // The wait has an end of its own. If an assertion leaves the test before release is set,
        // the server's destructor still gets to join this thread.
        auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!release && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        replied = true;
        return TestHttpServer::Reply{"late"};
    });
    TSimpleHttp http;
    http.Init(server.url().c_str(), true);
    http.DoRequest(0);
    PollUntilRequested(http, server);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(http.GetStatus(), TSimpleHttp::kRunning);
    // Shows that the handler was still waiting after the last poll, so none of the polls above was
    // answered by a finished reply.
    EXPECT_FALSE(replied);

    release = true;
    ASSERT_EQ(PollUntilEnded(http), TSimpleHttp::kDone);
    EXPECT_STREQ(http.GetContents(), "late");
}

TEST(SimpleHttp, InitLetsARunningTransferGoAndItFreesItselfLater) {
    // The first request is held unanswered until the server closes it.
    auto server = std::make_unique<TestHttpServer>(2, [](TestHttpServer::Request const& request) {
        // The body tells the two requests apart: "n=1" gets no answer and stays open, while "n=2"
        // gets "second".
        return TestHttpServer::Reply{"second", request.body != "n=1"};
    });
    TSimpleHttp http;
    http.Init(server->url().c_str(), true);
    http.AddArg("n", 1);
    http.DoRequest(0);
    PollUntilRequested(http, *server);
    EXPECT_EQ(http.GetStatus(), TSimpleHttp::kRunning);

    http.Init(server->url().c_str(), true);
    // The client has already forgotten the first transfer and reports as if nothing had been
    // started, although that transfer still lives.
    EXPECT_EQ(http.GetStatus(), TSimpleHttp::kFailed);
    EXPECT_EQ(THttpData::LiveTransfers(), 1);  // let go, still running

    http.AddArg("n", 2);
    http.DoRequest(0);
    ASSERT_EQ(PollUntilEnded(http), TSimpleHttp::kDone);
    EXPECT_STREQ(http.GetContents(), "second");
    // One is the first transfer, still held by the server; the other has finished but is kept,
    // with its contents, by the client.
    EXPECT_EQ(THttpData::LiveTransfers(), 2);

    server.reset();  // closes the held connection: the first transfer ends and frees itself
    PollWhile([&] {
        http.GetStatus();
        return THttpData::LiveTransfers() > 1;
    });
    // The one left is the second transfer. The end of the first must not disturb its contents.
    EXPECT_EQ(THttpData::LiveTransfers(), 1);
    EXPECT_STREQ(http.GetContents(), "second");
}

TEST(SimpleHttp, FinishedTransfersAreFreedWhenLetGo) {
    TestHttpServer server(1, "x");
    {
        TSimpleHttp http;
        http.Init(server.url().c_str(), true);
        http.DoRequest(0);
        ASSERT_EQ(PollUntilEnded(http), TSimpleHttp::kDone);
        EXPECT_EQ(THttpData::LiveTransfers(), 1);
    }
    EXPECT_EQ(THttpData::LiveTransfers(), 0);
}

class HttpFileTest : public ::testing::Test {
protected:
    // Points the shared user folder at a directory inside a temporary one, so that "user:" names
    // land there. mRoot is the level above, where a name that climbs out of the user folder would
    // show up.
    void SetUp() override {
        mFolder.emplace("qmhttp.");
        ASSERT_TRUE(mFolder->made());
        mRoot = mFolder->path();
        TFile::mUserDir = (mRoot + "/user").c_str();
    }
    void TearDown() override {
        // The file system is shut down while its folder still exists. The shared path is then
        // cleared so that later tests do not inherit a folder that is gone.
        TFile::ShutDownFileSystem();
        TFile::mUserDir = str();
        mFolder.reset();
    }
    std::optional<TempFolder> mFolder;
    std::string mRoot;
};

TEST_F(HttpFileTest, BodyGoesToTheFileAndContentsStayNull) {
    TestHttpServer server(1, "file body");
    TSimpleHttp http;
    http.Init(server.url().c_str(), true, "user:download.txt");
    http.DoRequest(0);
    ASSERT_EQ(PollUntilEnded(http), TSimpleHttp::kDone);
    // Null here does not mean failure: the body went to the file, so the status alone tells how
    // the transfer ended.
    EXPECT_EQ(http.GetContents(), nullptr);
    // The file is read while the client still exists, so the whole body must be on disk by the
    // time kDone is reported.
    std::ifstream in(mRoot + "/user/download.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "file body");
}

TEST_F(HttpFileTest, OutputFileThatCannotBeOpenedIsReported) {
    TSimpleHttp http;
    http.Init("http://127.0.0.1:9/", true, "user:../outside.txt");
    http.DoRequest(0);
    // Checked without a polling loop: the status must be there as soon as DoRequest returns, and
    // it differs from the kFailed of a broken transfer.
    EXPECT_EQ(http.GetStatus(), TSimpleHttp::kFileNotOpened);
    EXPECT_FALSE(std::filesystem::exists(mRoot + "/outside.txt"));
}
