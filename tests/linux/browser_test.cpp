/*
 * Checks that qmOpenUrl hands a web address to the opener as a single argument and turns down
 * other input. SetUp writes the recording script, makes it executable and registers it. Open then
 * calls qmOpenUrl, waits for the child and returns the recorded text, or "refused" when the call
 * returns false.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "linux/browser.h"
#include "tempfolder.h"

namespace {

// The opener is replaced by a script that records how many arguments it got and each of them.
class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        opener = folder / "opener";
        record = folder / "record";
        folder.Write("opener", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record + "'\n");
        chmod(opener.c_str(), 0700);
        qmSetBrowserOpener(opener.c_str());
    }
    void TearDown() override { qmSetBrowserOpener(nullptr); }

    std::string Open(char const* url) {
        pid_t child = 0;
        if (!qmOpenUrl(url, &child)) return "refused";
        int status = 0;
        // Without this wait the record could be read before the script has written it.
        waitpid(child, &status, 0);
        std::ifstream in(record);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TempFolder folder;
    std::string opener;
    std::string record;
};

TEST_F(BrowserTest, AddressReachesTheOpenerUnchangedAsOneArgument) {
    // A shell that evaluated this text would create the file pwned.
    char const* tricky = "https://example.com/a b\"c';touch " "pwned;$(id)`id`&x=1|y";
    EXPECT_EQ(Open(tricky), std::string("1\n") + tricky + "\n");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_EQ(Open("HTTP://example.com/"), "1\nHTTP://example.com/\n");
}

TEST_F(BrowserTest, OnlyWebAddressesAreOpened) {
    testing::internal::CaptureStderr();
    for (char const* url : {"-http://example.com", "--help", "file:///etc/passwd", "javascript:x",
                            "ftp://example.com", "", "http"})
        EXPECT_EQ(Open(url), "refused") << url;
    EXPECT_EQ(Open(nullptr), "refused");
    testing::internal::GetCapturedStderr();
    // No record means the script never ran for these addresses.
    EXPECT_FALSE(std::filesystem::exists(record));
}

TEST_F(BrowserTest, MissingOpenerIsReportedNotFatal) {
    qmSetBrowserOpener((folder / "no-such-opener").c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(Open("http://example.com/"), "refused");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot start"), std::string::npos);
}

}  // namespace
