/*
 * Runs TFlashHost against the fixture's recording player and checks what it leaves behind: the
 * page it loads, the files in its private folder, the two global flags and the black frames at its
 * end. A host takes its player and its movie when it is constructed, builds the page in Start, is
 * polled through IsPlaying and gives everything back when it is destroyed or closed by CloseAll.
 * TMPDIR therefore has to be set before a host is made. Separate tests without the fixture cover
 * the loader movie, file addresses, movie strings, the movie header reader and the time limits of
 * TMovieWatch.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "events/eventtranslator.h"
#include "flashfixture.h"
#include "online/flashfolder.h"
#include "online/flashhost.h"
#include "online/flashloader.h"
#include "online/moviewatch.h"
#include "online/swfheader.h"
#include "online/swfwriter.h"
#include "files/stringtable.h"

namespace {

// A file that cannot be opened also gives an empty string, so a comparison with "" does not prove
// that the file exists.
std::string ReadAll(str const& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST_F(FlashTest, HostWithoutMovieOrPlayerStaysInactive) {
    UseFakePlayer();
    // Set beforehand, so that a Stop which cleared the flag without having set it would be
    // noticed.
    manager->SetDrawingDisabled(true);
    {
        // This name was never added. The movie is looked for before a player is asked for, which
        // is why the count of players made stays 0.
        TFlashHost missing("movies/none.swf");
        EXPECT_FALSE(missing.IsActive());
        EXPECT_FALSE(missing.Start(false, true, true));
        EXPECT_FALSE(missing.IsPlaying());
        missing.Stop();
        EXPECT_TRUE(manager->GetDrawingDisabled()) << "an inactive host leaves the flag alone";
        EXPECT_EQ(player.made, 0);
    }
    AddFile("movies/clip.swf");
    // From here the movie is found and a player is made, but its Open returns false.
    player.canOpen = false;
    {
        TFlashHost unopened("movies/clip.swf");
        EXPECT_FALSE(unopened.IsActive());
        EXPECT_FALSE(unopened.Start(false, true, true));
        EXPECT_FALSE(gbFlashPlaying);
    }
    // A player that did not open is not closed, and no black frames are drawn, since no movie
    // window ever covered the game.
    EXPECT_EQ(player.closed, 0);
    EXPECT_EQ(renderer.frames, 0);
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

TEST_F(FlashTest, PlatformHasNoPlayerSoEveryHostIsInactive) {
    // UseFakePlayer is not called here, so the movie is present and only the player is lacking.
    AddFile("movies/clip.swf");
    TFlashHost host("movies/clip.swf");
    EXPECT_FALSE(host.IsActive());
    EXPECT_FALSE(host.Start(false, true, true));
    EXPECT_FALSE(host.IsPlaying());
    EXPECT_FALSE(gbFlashPlaying);
    EXPECT_FALSE(manager->GetDrawingDisabled());
}

TEST_F(FlashTest, MovieLifecycleDrivesFlagsFilesAndPlayer) {
    UseFakePlayer();
    std::string path = AddDiskFile("movies/clip.swf");
    // Held by pointer, so that the test can destroy the host midway and look at the state it
    // leaves.
    auto host = std::make_unique<TFlashHost>("movies/clip.swf");
    ASSERT_TRUE(host->IsActive());
    EXPECT_TRUE(gbFlashPlaying);
    EXPECT_EQ(player.opened, 1);
    EXPECT_FALSE(manager->GetDrawingDisabled()) << "drawing stops only with Start";

    ASSERT_TRUE(host->Start(false, false, true));
    EXPECT_TRUE(manager->GetDrawingDisabled());
    ASSERT_EQ(player.pages.size(), 1u);
    // The "&" on both sides shows that the path stands whole as one variable, with nothing added
    // before or after it.
    EXPECT_NE(player.pages[0].first.find("&swf=file://" + path + "&"), std::string::npos)
        << "a movie on disk is read where it is";

    std::vector<str> files = {host->GetLoaderFile(), host->GetStringsFile(), host->GetEndPageFile()};
    std::string folder = FolderOf(files[0]);
    // The base address joins the host's folder with the movie's file name. No such file exists
    // there for a movie on disk; the address only places the page in the same folder as the end
    // page.
    EXPECT_EQ(player.pages[0].second, "file://" + folder + "/clip.swf") << "the page stands beside the end page";
    // The host's folder lies directly in TMPDIR, so an empty TMPDIR at the end proves that the
    // whole folder is gone.
    EXPECT_EQ(std::filesystem::path(folder).parent_path(), temp.path());
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "the host's folder is private";
    for (str const& file : files) {
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(FolderOf(file), folder);
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file.c_str();
    }
    EXPECT_EQ(ReadAll(files[1]), "") << "no strings without the translate flag";
    EXPECT_EQ(ReadAll(files[2]), "<html><body style=\"margin: 0px\" bgcolor='#000000'></body></html>\n");

    std::string endURL = TFlashHost::AsFileURL(files[2]).c_str();
    // This address ends with the end page's path but has another scheme, and the movie still
    // counts as playing. A comparison of the path's ending alone would stop it here.
    player.location = "applewebdata://1234" + std::string(files[2].c_str());
    EXPECT_TRUE(host->IsPlaying());
    player.location = "file:///somewhere/else.html";
    EXPECT_TRUE(host->IsPlaying());
    // Each of the two polls that found the movie still playing refreshed the player once.
    EXPECT_EQ(player.refreshes, 2);
    player.location = endURL;
    EXPECT_FALSE(host->IsPlaying());

    host->Stop();
    EXPECT_FALSE(manager->GetDrawingDisabled());
    // Two states with different lifetimes: drawing is stopped by Start and given back by Stop,
    // while gbFlashPlaying follows the host from its construction to its destruction.
    EXPECT_TRUE(gbFlashPlaying) << "the movie window stays until the host goes";
    host.reset();
    EXPECT_FALSE(gbFlashPlaying);
    EXPECT_EQ(player.closed, 1);
    EXPECT_EQ(renderer.frames, 2) << "two black frames before the game window returns";
    // One fill for each frame, covering the full 800 by 600 window and opaque, so nothing of the
    // movie shows through.
    ASSERT_EQ(renderer.fills.size(), 2u);
    EXPECT_EQ(renderer.fills[0].right, 800);
    EXPECT_EQ(renderer.fills[0].bottom, 600);
    EXPECT_EQ(renderer.colours[0].a, 1.0f);
    EXPECT_TRUE(std::filesystem::is_empty(temp.path())) << "the private folder goes with the host";
    EXPECT_TRUE(std::filesystem::exists(path)) << "the movie itself stays";
}

// A movie that lives in an archive has no file of its own: the host writes it into its folder.
TEST_F(FlashTest, ArchivedMovieIsWrittenOutForThePlayer) {
    UseFakePlayer();
    // Added as a memory resource only, so there is no path on disk that the page could name.
    AddFile("movies/packed.swf");
    {
        TFlashHost host("movies/packed.swf");
        ASSERT_TRUE(host.IsActive());
        ASSERT_TRUE(host.Start(false, false, false));
        std::string folder = FolderOf(host.GetLoaderFile());
        // Here the base address and the movie's address are the same, as the written copy stands
        // in the host's folder under its own file name.
        EXPECT_EQ(player.pages[0].second, "file://" + folder + "/packed.swf");
        EXPECT_NE(player.pages[0].first.find("&swf=file://" + folder + "/packed.swf&"), std::string::npos);
        EXPECT_EQ(ReadAll(str((folder + "/packed.swf").c_str())), TinyMovie());
    }
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));

    // Where it cannot be written out, the host is not valid rather than waiting for good.
    setenv("TMPDIR", (temp.path() + "/missing").c_str(), 1);
    // The capture keeps the expected complaint out of the test's output; its text is not checked.
    testing::internal::CaptureStderr();
    TFlashHost unwritten("movies/packed.swf");
    testing::internal::GetCapturedStderr();
    // The player could have opened, so only the failed write makes this host inactive. It happens
    // in the constructor and before the player is opened: the count below is still the 1 from the
    // host above.
    EXPECT_FALSE(unwritten.IsActive());
    EXPECT_FALSE(unwritten.Start(false, false, false));
    EXPECT_FALSE(gbFlashPlaying);
    EXPECT_EQ(player.opened, 1);
}

TEST_F(FlashTest, PageEmbedsLoaderWithTheMovieAndItsFiles) {
    UseFakePlayer();
    std::string path = AddDiskFile("a b+c/clip.swf");
    // The last 14 characters of the path are the resource name. They are cut off and put back in
    // escaped form, which leaves the disk folder's own path as it is; that path must hold nothing
    // that needs an escape.
    std::string movie = "file://" + path.substr(0, path.size() - std::string("a b+c/clip.swf").size()) +
                        "a%20b%2Bc/clip.swf";
    for (bool loop : {false, true}) {
        // The record outlives each host, so without this the second round would look at the first
        // round's page.
        player.pages.clear();
        TFlashHost host("a b+c/clip.swf");
        ASSERT_TRUE(host.Start(loop, true, false));
        ASSERT_EQ(player.pages.size(), 1u);
        // The page is compared whole, because the loader depends on the names and the order of its
        // parts. Only the loop attribute differs between the two rounds.
        std::string expected =
            "<html><body style=\"margin: 0px\" bgcolor='#000000'><object name=\"flash\" data=\"" +
            std::string(TFlashHost::AsFileURL(host.GetLoaderFile()).c_str()) +
            "\" border=\"0\" width=\"800\" height=\"600\" loop=\"" + (loop ? "true" : "false") +
            "\" ><PARAM NAME=\"flashvars\" VALUE=\"strings=" +
            TFlashHost::AsFileURL(host.GetStringsFile()).c_str() + "&swf=" + movie + "&endurl=" +
            TFlashHost::AsFileURL(host.GetEndPageFile()).c_str() + "\"></object></body></html>";
        EXPECT_EQ(player.pages[0].first, expected);
        // Only the file name of the movie enters the base address; its folder "a b+c" is left out.
        EXPECT_EQ(player.pages[0].second, "file://" + FolderOf(host.GetEndPageFile()) + "/clip.swf");
    }
}

TEST_F(FlashTest, SecondStartReplacesTheFirstFiles) {
    UseFakePlayer();
    AddFile("movies/clip.swf");
    TFlashHost host("movies/clip.swf");
    ASSERT_TRUE(host.Start(false, false, false));
    // A copy of the name, taken before the second Start sets it anew.
    str first = host.GetStringsFile();
    ASSERT_TRUE(host.Start(false, false, false));
    EXPECT_EQ(host.GetStringsFile(), first) << "the same names in the same private folder";
    std::string folder = FolderOf(first);
    // Each Start writes three files, and the movie was written once. Fresh names on the second
    // Start, with the old files left lying, would make 3 + 3 + 1 = 7.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 4)
        << "the loader, the strings, the end page and the movie written out";
}

TEST_F(FlashTest, UnwritableTempFolderEndsTheMovieAtTheFirstPoll) {
    UseFakePlayer();
    // A movie on disk needs no copy, so the host becomes active even though its temporary folder
    // cannot be made. An archived movie fails in the constructor instead.
    AddDiskFile("movies/clip.swf");
    setenv("TMPDIR", (temp.path() + "/missing").c_str(), 1);
    TFlashHost host("movies/clip.swf");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(host.Start(false, false, false));
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("unable to open tmp file "), std::string::npos);
    EXPECT_TRUE(host.GetEndPageFile().empty());
    EXPECT_NE(player.pages[0].first.find("&endurl=file://\""), std::string::npos);
    // Any address would do: without an end page no location can ever signal the end, so the poll
    // ends the movie instead of waiting.
    player.location = "file:///anything";
    EXPECT_FALSE(host.IsPlaying());
}

// A player that can no longer show the page (its web process kept dying) ends the movie, so the
// game does not wait on it for good; the movie window goes with the host as after any movie.
TEST_F(FlashTest, FailedPlayerEndsTheMovie) {
    UseFakePlayer();
    AddDiskFile("movies/clip.swf");
    {
        TFlashHost host("movies/clip.swf");
        ASSERT_TRUE(host.Start(false, false, false));
        // Not the end page, so the first poll passes and only the failure set below can end the
        // movie.
        player.location = "file:///somewhere/clip.swf";
        EXPECT_TRUE(host.IsPlaying());
        player.failure = "its web process crashed again";
        testing::internal::CaptureStderr();
        EXPECT_FALSE(host.IsPlaying());
        EXPECT_NE(testing::internal::GetCapturedStderr().find(
                      "TFlashHost: movie movies/clip.swf ends: its web process crashed again"),
                  std::string::npos);
        // The last address the player reported can still be asked for after the failure.
        EXPECT_EQ(std::string(host.GetLastLocation().c_str()), player.location);
        // The one refresh comes from the good poll.
        EXPECT_EQ(player.refreshes, 1) << "a failed player is not redrawn";
    }
    EXPECT_EQ(player.closed, 1);
    // Stop was never called: destroying a started host gives drawing back as well.
    EXPECT_FALSE(manager->GetDrawingDisabled());
}

TEST(FlashLoader, SizeVersionAndFrameRateByName) {
    struct Case { char const* name; int rate; };
    // The names "intro.swf" and "outro.swf" count anywhere in the path, even inside a folder's
    // name as in "intro.swf.bak/x.swf", and select 12 frames a second. Other names, the empty one
    // included, get 30.
    for (Case c : {Case{"movies/intro.swf", 12}, Case{"deep/er/outro.swf", 12},
                   Case{"movies/clip.swf", 30}, Case{"intro.swf.bak/x.swf", 12}, Case{"", 30}}) {
        std::string movie = qmFlashLoaderMovie(c.name);
        ASSERT_EQ(movie.size(), kFlashLoaderSize);
        // The signature of an uncompressed movie, followed by the version byte 6.
        EXPECT_EQ(movie.substr(0, 4), std::string("FWS\x06"));
        EXPECT_EQ(static_cast<unsigned char>(movie[kFlashLoaderRateOffset]), c.rate) << c.name;
    }
}

// The tags run from the header to an end tag exactly at the end of the file.
TEST(FlashLoader, TagsFillTheFileAndEndWithAnEndTag) {
    std::string movie = qmFlashLoaderMovie("x.swf");
    // Reads two bytes, low byte first. The cast to uint8_t comes first because a plain char may be
    // signed, and a byte of 0x80 or more would then fill the upper bits with ones.
    auto u16 = [&](size_t at) { return unsigned(uint8_t(movie[at])) | unsigned(uint8_t(movie[at + 1])) << 8; };
    // Bytes 4 to 7 of the header hold the length of the whole file.
    EXPECT_EQ(u16(4) | u16(6) << 16, kFlashLoaderSize);
    // The first tag follows 8 bytes of signature, version and length, 9 of frame rectangle, 2 of
    // rate and 2 of frame count: 8 + 9 + 2 + 2 = 21.
    size_t at = 21;
    // Any value but 0, so that a loop which reads no tag cannot pass for one that found the end
    // tag.
    unsigned last = 99;
    while (at < movie.size()) {
        unsigned code = u16(at);
        // A tag's first two bytes hold its code in the upper ten bits and its length in the lower
        // six. 0x0040 is code 1 with length 0. A length of 0x3F means that the real one follows in
        // four more bytes.
        size_t length = code & 0x3F;
        at += 2;
        if (length == 0x3F) {
            length = u16(at) | u16(at + 2) << 16;
            at += 4;
        }
        last = code >> 6;
        at += length;
    }
    // A tag whose length runs past the end leaves the position beyond the size, and an end tag
    // with bytes after it is not the last one read; either fails here.
    EXPECT_EQ(at, movie.size());
    EXPECT_EQ(last, 0u);
}

TEST(FlashHostText, FileURLEscapesWhatAnAddressCannotHold) {
    struct Case { char const* path; char const* url; };
    for (Case c : {Case{"/a b/c+d.swf", "file:///a%20b/c%2Bd.swf"}, Case{"", "file://"},
                   Case{"/x%y&z", "file:///x%25y%26z"}, Case{"/t#1/\xc3\xa9-_.~\"<", "file:///t%231/%C3%A9-_.~%22%3C"}})
        EXPECT_EQ(std::string(TFlashHost::AsFileURL(c.path).c_str()), c.url);
}

namespace {

// The rows go into the XML unescaped, so labels and texts must not contain "&" or "<". The first
// row names the columns.
TStringTable TableOf(std::vector<std::pair<std::string, std::string>> const& rows) {
    std::string xml = "<Workbook><Worksheet><Table><Row><Cell><Data>LABEL</Data></Cell>"
                      "<Cell><Data>TEXT</Data></Cell></Row>";
    for (auto const& row : rows)
        xml += "<Row><Cell><Data>" + row.first + "</Data></Cell><Cell><Data>" + row.second +
               "</Data></Cell></Row>";
    xml += "</Table></Worksheet></Workbook>";
    TStringTable table;
    table.MergeRows(xml.c_str(), xml.size());
    return table;
}

}  // namespace

TEST(FlashHostText, MovieStringsDropThePrefixOrKeepNumberedLabelsWhole) {
    // One label with the FLASH_ prefix is enough to leave the numbered labels out, which is why
    // "flash01_02" is missing from the result.
    TStringTable prefixed = TableOf({{"FLASH_musicvolume", "0.5"}, {"FLASH_sfxvolume", "1"},
                                     {"flash01_02", "ignored"}, {"title", "x"}});
    // The same separator follows every label and every text, the last one too, so the list is read
    // as alternating labels and texts.
    EXPECT_EQ(std::string(TFlashHost::BuildFlashStrings(prefixed).c_str()),
              "musicvolume@@~~@@~~0.5@@~~@@~~sfxvolume@@~~@@~~1@@~~@@~~");
    // With no FLASH_ label in the table the numbered ones are used, and they keep their full name.
    TStringTable numbered = TableOf({{"flash01_02", "Hello"}, {"title", "x"}});
    EXPECT_EQ(std::string(TFlashHost::BuildFlashStrings(numbered).c_str()),
              "flash01_02@@~~@@~~Hello@@~~@@~~");
    TStringTable none = TableOf({{"title", "x"}});
    EXPECT_EQ(std::string(TFlashHost::BuildFlashStrings(none).c_str()), "");
}

namespace {

// The movie with its body packed by zlib, as a "CWS" file.
std::string Compressed(std::string const& movie) {
    // The first 8 bytes are never packed; compression covers only what follows them.
    std::string body = movie.substr(8);
    // The buffer has the worst-case size. compress puts the real size into the same variable, and
    // the resize below cuts the unused rest away.
    uLongf size = compressBound(static_cast<uLong>(body.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<Bytef const*>(body.data()),
             static_cast<uLong>(body.size()));
    packed.resize(size);
    // The version byte and the four length bytes are taken over unchanged, because the length in a
    // compressed movie is that of the unpacked file.
    return "CWS" + movie.substr(3, 5) + packed;
}

std::string MovieOfFrames(unsigned frames, unsigned rate) {
    swf::TSwfWriter movie(6, 800, 600, rate);
    for (unsigned i = 0; i < frames; ++i) movie.ShowFrame();
    return movie.Finish();
}

}  // namespace

TEST(SwfHeader, ReadsWholeMoviesAndSaysWhatIsWrongWithTheRest) {
    std::string const movie = MovieOfFrames(90, 12);
    std::string frameless = movie;
    // Offsets 19 and 20 hold the frame count. The file's length stays right, so the missing frames
    // are the only thing to object to.
    frameless[8 + 9 + 2] = frameless[8 + 9 + 3] = 0;  // after the 9-byte frame rectangle and the rate
    std::string boastful = Compressed(movie);
    // The top byte of the length, stored low byte first: 0x40000000 is 1,073,741,824 bytes.
    boastful[7] = '\x40';  // a length of a gigabyte for a body of a few bytes
    struct Case { char const* what; std::string bytes; char const* problem; unsigned frames; };
    // An empty problem marks a movie that should read whole. One missing byte is enough for "cut
    // short" in the plain form, where the length in the header can be compared directly. The
    // compressed form is cut to 20 bytes, its 8 plain ones and 12 of packed data.
    for (Case const& c : {Case{"plain", movie, "", 90}, Case{"compressed", Compressed(movie), "", 90},
                          Case{"empty", "", "the file is empty", 0},
                          Case{"a picture", "GIF89a" + std::string(40, '\1'), "the file is no movie", 0},
                          Case{"plain, cut", movie.substr(0, movie.size() - 1), "the file is cut short", 0},
                          Case{"compressed, cut", Compressed(movie).substr(0, 20),
                               "its compressed body is damaged or cut short", 0},
                          Case{"compressed, announcing too much", boastful,
                               "its compressed body is damaged or cut short", 0},
                          Case{"no frames", frameless, "it has no frames", 0}}) {
        SCOPED_TRACE(c.what);
        TSwfHeader header = TSwfHeader::Read(c.bytes);
        EXPECT_EQ(header.whole, *c.problem == '\0');
        EXPECT_EQ(header.problem, c.problem);
        // The other fields are not checked for a movie that did not read whole.
        if (!header.whole) continue;
        EXPECT_EQ(header.version, 6u);
        EXPECT_EQ(header.frameCount, c.frames);
        EXPECT_DOUBLE_EQ(header.frameRate, 12.0);
    }
}

TEST(MovieWatch, EndsAMovieThatShowsNothingOrDoesNotEnd) {
    // The two texts expected below show the values: 20.0 s for the first frame, and 25.0 s = 2 ×
    // 7.5 s + 10 s of margin for the end.
    unsigned const first = TMovieWatch::kFirstFrameMs, margin = TMovieWatch::kEndMarginMs;
    struct Case { char const* what; unsigned start, length, shownAt, now; char const* why; };
    // shownAt 0 means that no frame has appeared, and length 0 means a looping movie, which is
    // still allowed after an hour. Both limits are tried one millisecond before and exactly at
    // their value. In the last case the timer wraps: 0x200 - 0xFFFFF800 is 0xA00 in unsigned
    // arithmetic, 2560 ms after the first frame and far below the limit.
    for (Case c : {Case{"waiting for its first frame", 1000, 7500, 0, 1000 + first - 1, ""},
                   Case{"no frame in time", 1000, 7500, 0, 1000 + first, "its player showed no frame in 20.0 s"},
                   Case{"playing", 1000, 7500, 3000, 3000 + 2 * 7500 + margin - 1, ""},
                   Case{"past its end", 1000, 7500, 3000, 3000 + 2 * 7500 + margin,
                        "it is 7.5 s long and still played 25.0 s after its first frame"},
                   Case{"looping", 1000, 0, 3000, 3000 + 3600000, ""},
                   Case{"across the timer's wrap", 0xFFFFF000u, 7500, 0xFFFFF800u, 0x200u, ""}}) {
        SCOPED_TRACE(c.what);
        TMovieWatch watch;
        watch.Start(c.start, c.length);
        // The watch learns of the first frame through this call, and the end limit counts from
        // that moment instead of from Start.
        if (c.shownAt) {
            EXPECT_EQ(watch.Check(c.shownAt, true), "");
        }
        EXPECT_EQ(watch.Check(c.now, c.shownAt != 0), c.why);
    }
}

// The page's variables are read through one decoding of their escapes, and their addresses must
// still name the files: a temporary folder with "#", "&", "%" and a blank in its path.
TEST_F(FlashTest, AddressesOfAnAwkwardFolderReachThePlayerWhole) {
    UseFakePlayer();
    // Unescaped, "#" would start a fragment, "&" would split the variables, and "%e+" would be
    // taken for an escape.
    std::string const folder = temp.path() + "/a#b&c d%e+f";
    std::filesystem::create_directories(folder);
    setenv("TMPDIR", folder.c_str(), 1);
    // An archived movie is written into the awkward folder too, so all three addresses contain it.
    AddFile("movies/clip.swf");
    TFlashHost host("movies/clip.swf");
    ASSERT_TRUE(host.Start(false, false, false));
    std::string const page = player.pages[0].first;
    // The 7 characters of VALUE=" are skipped, so the text starts at the first variable's name.
    size_t const begin = page.find("VALUE=\"") + 7;
    std::string variables = page.substr(begin, page.find('"', begin) - begin);
    auto decode = [](std::string const& text) {
        std::string plain;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '%' && i + 2 < text.size()) {  // the page writes whole escapes only
                plain += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                plain += text[i];
            }
        }
        return plain;
    };
    std::vector<std::string> values;
    std::stringstream split(variables);
    // Split first and decode afterwards: in the other order an escaped "&" from the folder's name
    // would cut an address in two.
    for (std::string part; std::getline(split, part, '&');) values.push_back(decode(part.substr(part.find('=') + 1)));
    ASSERT_EQ(values.size(), 3u) << variables;
    std::string const end = host.GetEndPageFile().c_str();
    EXPECT_EQ(decode(values[0].substr(7)), std::string(host.GetStringsFile().c_str())) << "the address names the file";
    EXPECT_EQ(decode(values[2].substr(7)), end);
    // Two spellings are tried, the address as the loader gets it from the page and the one
    // AsFileURL writes. The host has to recognise the end page in both.
    for (std::string const& at : {values[2], std::string(TFlashHost::AsFileURL(end.c_str()).c_str())}) {
        player.location = at;
        EXPECT_FALSE(host.IsPlaying()) << "the end page is seen at its address " << at;
    }
    // The written movie stands in the same folder as the end page, so only the file name tells the
    // two addresses apart.
    player.location = values[1];
    EXPECT_TRUE(host.IsPlaying()) << "the movie's own address is not the end";
}

// The platform's teardown closes a host still playing (the game was asked to quit during the
// movie) while the game window and the renderer are there; its owner deletes it later.
TEST_F(FlashTest, TeardownClosesAHostStillPlaying) {
    UseFakePlayer();
    AddFile("movies/clip.swf");
    auto host = std::make_unique<TFlashHost>("movies/clip.swf");
    ASSERT_TRUE(host->Start(false, false, false));
    // Does at once what the destructor would do, while the manager and the renderer can still take
    // the two black frames.
    TFlashHost::CloseAll();
    EXPECT_FALSE(host->IsActive());
    EXPECT_FALSE(gbFlashPlaying);
    EXPECT_FALSE(manager->GetDrawingDisabled());
    EXPECT_EQ(player.closed, 1);
    EXPECT_EQ(renderer.frames, 2);
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
    // The destructor finds the host already closed: the player is not closed a second time and no
    // more frames are drawn.
    host.reset();
    EXPECT_EQ(player.closed, 1);
    EXPECT_EQ(renderer.frames, 2);
}

// A start removes the private folders a killed run left: its own kind only, of processes gone,
// never through a link.
TEST_F(FlashTest, StartRemovesTheFoldersOfRunsThatAreGone) {
    pid_t gone = fork();
    // _Exit leaves the child at once, without running the exit handlers or writing out the buffers
    // it copied from the test.
    if (gone == 0) std::_Exit(0);
    // Until it is waited for, an ended child still holds its process number and could be taken for
    // a running one.
    waitpid(gone, nullptr, 0);
    // The parent of the test is a running process other than the test itself.
    std::string const dead = std::to_string(gone), alive = std::to_string(getppid());
    std::filesystem::path const base = temp.path(), outside = disk.path();
    std::ofstream(outside / "kept.txt") << "not the host's";
    // Only the first of these may go. The second belongs to a running process, the third ends in
    // three characters instead of six, and the fourth has another prefix.
    for (std::string const& name : {"qmflash-" + dead + "-abcdef", "qmflash-" + alive + "-abcdef",
                                    "qmflash-" + dead + "-abc", "other-" + dead + "-abcdef"}) {
        std::filesystem::create_directory(base / name);
        std::ofstream(base / name / "loader.swf") << "x";
    }
    // The name fits in every part, "linked" having six letters, so nothing but its being a link
    // keeps it.
    std::filesystem::create_directory_symlink(outside, base / ("qmflash-" + dead + "-linked"));
    qmRemoveAbandonedFlashFolders();
    std::set<std::string> left;
    for (auto const& entry : std::filesystem::directory_iterator(base)) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"qmflash-" + alive + "-abcdef", "qmflash-" + dead + "-abc",
                                           "other-" + dead + "-abcdef", "qmflash-" + dead + "-linked"}));
    EXPECT_TRUE(std::filesystem::exists(outside / "kept.txt"));
    // A new folder carries the number of the process that made it, which is what lets a later
    // start tell whether its owner is gone.
    std::string const made = qmMakeFlashFolder();
    EXPECT_EQ(std::filesystem::path(made).filename().string().rfind("qmflash-" + std::to_string(getpid()) + "-", 0), 0u);
    // This removes an empty folder only, and nothing has been written into it yet.
    std::filesystem::remove(made);
}
