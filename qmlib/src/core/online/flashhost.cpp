// TFlashHost: the movie host's portable part. The player draws the movie; the host owns the
// temporary files, the page, the movie flags and the window manager's drawing-disabled flag.
#include "online/flashhost.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <list>
#include <set>
#include <string>

#include "foundation/debug.h"
#include "events/eventtranslator.h"
#include "files/file.h"
#include "online/flashfolder.h"
#include "online/flashhostdata.h"
#include "online/flashloader.h"
#include "online/swfheader.h"
#include "graphics/framerenderer.h"
#include "foundation/platformbase.h"
#include "files/stringtable.h"
#include "windows/windowmanager.h"

namespace {

char const kRecordSeparator[] = "@@~~@@~~";
char const kBlankPage[] = "<html><body style=\"margin: 0px\" bgcolor='#000000'></body></html>";
char const kPageStart[] =
    "<html><body style=\"margin: 0px\" bgcolor='#000000'><object name=\"flash\" "
    "data=\"$filename\" border=\"0\" width=\"$width\" height=\"$height\" loop=\"$loop\" >";

void SetDrawingDisabled(bool disabled) {
    if (TWindowManager* manager = TWindowManager::GetInstance()) manager->SetDrawingDisabled(disabled);
}

// The system pointer only: the game's own cursor stays as the game set it.
void ShowSystemCursor(bool show) {
    if (TPlatformBase* platform = TPlatformBase::GetInstance()) platform->ShowSystemCursor(show);
}

// The hosts alive now, so that the platform's teardown can close them while it still can. Never
// destroyed: a host held by a static object may go after every other static.
std::set<TFlashHostData*>& LiveHosts() {
    static auto* hosts = new std::set<TFlashHostData*>;
    return *hosts;
}

// A page variable is read through one decoding of its escapes: each escape of the address but the
// blank's and "+"'s (which the player takes back as they are) is escaped once more, so that the
// player reads the address itself.
std::string AsPageVariable(str const& url) {
    std::string value;
    for (char const* c = url.c_str(); *c; ++c) {
        value += *c;
        if (*c == '%' && std::strncmp(c, "%20", 3) != 0 && std::strncmp(c, "%2B", 3) != 0) value += "25";
    }
    return value;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The address with its escapes ("%" and two hexadecimal digits) turned back into bytes.
std::string Unescaped(std::string const& address) {
    std::string plain;
    for (size_t i = 0; i < address.size(); ++i) {
        int high = i + 2 < address.size() && address[i] == '%' ? HexDigit(address[i + 1]) : -1;
        int low = high >= 0 ? HexDigit(address[i + 2]) : -1;
        if (low < 0) {
            plain += address[i];
            continue;
        }
        plain += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return plain;
}

// How long the movie lasts when played through the loader, whose frame rate sets the pace of the
// movie it loads; 0 when its frames are not known.
unsigned MovieLengthMs(TSwfHeader const& header, char const* file) {
    return header.frameCount * 1000u / qmFlashLoaderFrameRate(file);
}

// Replaces the first occurrence only, as the page template holds each field once.
void ReplaceFirst(std::string& text, char const* field, std::string const& value) {
    size_t at = text.find(field);
    if (at != std::string::npos) text.replace(at, std::strlen(field), value);
}

// The movie's path on disk when its resource is a plain file; empty when it lives in an archive
// or in memory.
std::string MoviePathOnDisk(str const& file) {
    std::string location = TFile::TranslateResource(file, true).c_str();
    std::error_code error;
    if (location.empty() || !std::filesystem::is_regular_file(location, error)) return std::string();
    return std::filesystem::absolute(location, error).string();
}

bool ReadResource(str const& file, std::string& bytes) {
    TFile in;
    if (!in.Open(file, kFileRead)) return false;
    bytes.resize(in.Size());
    bool read = bytes.empty() || in.Read(bytes.data(), bytes.size()) == bytes.size();
    in.Close();
    return read;
}

// A new file (mode 0600) in the folder holding the bytes; its path, or empty when it could not
// be made.
str WriteTempFile(std::string const& folder, std::string const& fileName, std::string const& bytes) {
    std::string name = (folder.empty() ? std::string("/tmp/qmflash") : folder + "/") + fileName;
    int fd = folder.empty() ? -1 : open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "unable to open tmp file %s\n", name.c_str());
        return str();
    }
    bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    if (!written) WriteDbg("TFlashHost: could not write all of %s", name.c_str());
    return str(name.c_str());
}

void RemoveFile(str& path) {
    if (!path.empty()) unlink(path.c_str());
    path = str();
}

void DrawBlackFrame() {
    TFrameRenderer* renderer = TFrameRenderer::Get();
    if (!renderer->BeginDraw(false)) return;
    renderer->FillRect(TURect(0, 0, 800, 600), TColor(0, 0, 0, 1));
    renderer->EndDraw(true);
}

}  // namespace

// --- TFlashHostData ---

TFlashHostData::TFlashHostData(str const& file) : mFile(file) {
    mValid = TFile::Exists(file);
    if (!mValid) {
        WriteDbg("TFlashHost: movie %s not found", file.c_str());
        return;
    }
    std::string bytes;
    mValid = CheckMovie(file, bytes);
    if (!mValid) return;
    mPlayer = qmCreateFlashPlayer();
    mValid = mPlayer != nullptr && LocateMovie(file, bytes);
    if (!mValid) {
        mPlayer.reset();
        return;
    }
    ShowSystemCursor(true);
    mValid = mPlayer->Open();
    if (!mValid) {
        mPlayer.reset();
        return;
    }
    gbFlashPlaying = true;
    mMovieURL = TFlashHost::AsFileURL(str(mMoviePath.c_str()));
    LiveHosts().insert(this);
}

TFlashHostData::~TFlashHostData() {
    LiveHosts().erase(this);
    Close();
}

void TFlashHostData::Close() {
    if (mValid) RestoreGameWindow();
    mValid = false;
    RemoveTempFiles();
    RemoveFile(mMovieCopy);
    RemovePrivateFolder();
}

void TFlashHostData::CloseAll() {
    for (TFlashHostData* host : LiveHosts()) host->Close();
    LiveHosts().clear();
}

// A movie file the player cannot show (empty, cut, no movie at all) would leave the page black
// for as long as one waits: it is not played. Its frames give the time it may take.
bool TFlashHostData::CheckMovie(str const& file, std::string& bytes) {
    if (!ReadResource(file, bytes)) {
        WriteDbg("TFlashHost: movie %s cannot be read", file.c_str());
        return false;
    }
    TSwfHeader header = TSwfHeader::Read(bytes);
    if (!header.whole) {
        WriteDbg("TFlashHost: movie %s is not played: %s", file.c_str(), header.problem.c_str());
        return false;
    }
    mLengthMs = MovieLengthMs(header, file.c_str());
    return true;
}

// The web view reads the movie as a file: one in an archive is written into the private folder
// first. Without a file of its own the page would never end, so the host is then not valid.
bool TFlashHostData::LocateMovie(str const& file, std::string const& bytes) {
    mMoviePath = MoviePathOnDisk(file);
    if (!mMoviePath.empty()) return true;
    std::string name = std::filesystem::path(file.c_str()).filename().string();
    mMovieCopy = WriteTempFile(PrivateFolder(), name.empty() ? "movie.swf" : name, bytes);
    mMoviePath = mMovieCopy.c_str();
    if (mMoviePath.empty()) WriteDbg("TFlashHost: movie %s has no file the player can read", file.c_str());
    return !mMoviePath.empty();
}

std::string const& TFlashHostData::PrivateFolder() {
    if (mFolder.empty()) mFolder = qmMakeFlashFolder();
    return mFolder;
}

void TFlashHostData::RemovePrivateFolder() {
    if (mFolder.empty()) return;
    if (rmdir(mFolder.c_str()) != 0) WriteDbg("TFlashHost: cannot remove %s: %s", mFolder.c_str(), std::strerror(errno));
    mFolder.clear();
}

void TFlashHostData::RestoreGameWindow() {
    SetDrawingDisabled(false);
    ShowSystemCursor(false);
    DrawBlackFrame();
    DrawBlackFrame();
    mPlayer->Close();
    gbFlashPlaying = false;
}

bool TFlashHostData::Start(bool loop, bool passStrings, bool allowInput) {
    if (!mValid) return false;
    mLoop = loop;
    mPassStrings = passStrings;
    mAllowInput = allowInput;
    mEnded = false;
    WriteTempFiles(mFile);
    unsigned width = 800, height = 600;
    bool fullscreen = false;
    if (TPlatformBase* platform = TPlatformBase::GetInstance()) platform->GetDisplay(&width, &height, &fullscreen);
    SetDrawingDisabled(true);
    mPlayer->LoadPage(BuildPage(width, height), PageAddress());
    mWatch.Start(TPlatformBase::Timer(), mLoop ? 0 : mLengthMs);
    return true;
}

// The web view lets a page go only to file addresses in its own folder, and the movie ends by
// going to the end page: the page stands in the private folder beside it, named as the movie.
// The movie itself is read where it is.
str TFlashHostData::PageAddress() const {
    if (mFolder.empty()) return mMovieURL;
    std::string name = std::filesystem::path(mMoviePath).filename().string();
    return TFlashHost::AsFileURL(str((mFolder + "/" + name).c_str()));
}

// A second Start replaces the files of the first, which would otherwise stay behind.
void TFlashHostData::WriteTempFiles(str const& file) {
    RemoveTempFiles();
    std::string const& folder = PrivateFolder();
    mSwfFile = WriteTempFile(folder, "loader.swf", qmFlashLoaderMovie(file.c_str()));
    std::string strings;
    if (mPassStrings) {
        TPlatformBase* platform = TPlatformBase::GetInstance();
        TStringTable* table = platform ? platform->GetStringTable() : nullptr;
        if (table) strings = TFlashHost::BuildFlashStrings(*table).c_str();
    }
    mStringsFile = WriteTempFile(folder, "strings.txt", strings);
    mEndPageFile = WriteTempFile(folder, "end.html", std::string(kBlankPage) + "\n");
}

void TFlashHostData::RemoveTempFiles() {
    RemoveFile(mSwfFile);
    RemoveFile(mStringsFile);
    RemoveFile(mEndPageFile);
}

str TFlashHostData::BuildPage(unsigned width, unsigned height) const {
    std::string page = kPageStart;
    ReplaceFirst(page, "$filename", TFlashHost::AsFileURL(mSwfFile).c_str());
    ReplaceFirst(page, "$width", std::to_string(width));
    ReplaceFirst(page, "$height", std::to_string(height));
    ReplaceFirst(page, "$loop", mLoop ? "true" : "false");
    page += "<PARAM NAME=\"flashvars\" VALUE=";
    page += "\"strings=";
    page += AsPageVariable(TFlashHost::AsFileURL(mStringsFile));
    page += "&swf=";
    page += AsPageVariable(mMovieURL);
    page += "&endurl=";
    page += AsPageVariable(TFlashHost::AsFileURL(mEndPageFile));
    page += "\">";
    page += "</object></body></html>";
    return str(page.c_str());
}

// The page's address holds the end page's path escaped, as the view writes it (a blank as "%20",
// a "+" as it is), so it is compared unescaped. The page loaded with a base address shows as
// "applewebdata" on some players before the movie has navigated anywhere; that location never
// means the end.
bool TFlashHostData::IsAtEndPage() const {
    std::string const location = Unescaped(mLastLocation.c_str());
    return location.find(mEndPageFile.c_str()) != std::string::npos && location.find("applewebdata") == std::string::npos;
}

// A movie that cannot play (its player failed, or showed nothing or no end in time) ends with
// one line saying why, so the game goes on as after a movie.
bool TFlashHostData::IsPlaying() {
    if (!mValid || mEnded) return false;
    mLastLocation = mPlayer->GetLocation();
    std::string why = mPlayer->GetFailure().c_str();
    if (why.empty()) why = mWatch.Check(TPlatformBase::Timer(), mPlayer->IsShowing());
    if (!why.empty()) {
        WriteDbg("TFlashHost: movie %s ends: %s", mFile.c_str(), why.c_str());
        mEnded = true;
        return false;
    }
    if (IsAtEndPage()) return false;
    ShowSystemCursor(true);
    mPlayer->Refresh();
    return true;
}

// --- TFlashHost ---

TFlashHost::TFlashHost(char const* file) : mFile(file ? file : ""), mData(new TFlashHostData(mFile)) {}

TFlashHost::~TFlashHost() { delete mData; }

bool TFlashHost::Start(bool loop, bool translate, bool allowInput) {
    return mData->Start(loop, translate, allowInput);
}

bool TFlashHost::IsPlaying() { return mData->IsPlaying(); }

void TFlashHost::Stop() {
    if (mData->mValid) SetDrawingDisabled(false);
}

char const* TFlashHost::GetFile() const { return mFile.c_str(); }
bool TFlashHost::IsActive() const { return mData->mValid; }
str TFlashHost::GetLoaderFile() const { return mData->mSwfFile; }
str TFlashHost::GetStringsFile() const { return mData->mStringsFile; }
str TFlashHost::GetEndPageFile() const { return mData->mEndPageFile; }
str TFlashHost::GetLastLocation() const { return mData->mLastLocation; }

// Every byte but the unreserved characters of an address and "/" is escaped: a blank is "%20",
// "+" is "%2B", and "#", "&", "%" and the like cannot end or split the address either.
str TFlashHost::AsFileURL(str const& path) {
    static char const kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (char const* c = path.c_str(); *c; ++c) {
        unsigned char const byte = static_cast<unsigned char>(*c);
        bool const plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                           std::strchr("-._~/", byte) != nullptr;
        if (plain) {
            url += *c;
        } else {
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 15];
        }
    }
    return str(url.c_str());
}

void TFlashHost::CloseAll() { TFlashHostData::CloseAll(); }

// Labels beginning with "FLASH_" are passed without that prefix; the "flash<n>_<n>" labels whole.
str TFlashHost::BuildFlashStrings(TStringTable& table) {
    std::list<str> labels;
    table.GetFlashStrings(labels);
    std::string records;
    for (str const& label : labels) {
        bool whole = std::strncmp(label.c_str(), "flash", 5) == 0;
        records += whole ? label.c_str() : label.c_str() + std::min<size_t>(6, label.length());
        records += kRecordSeparator;
        records += table.GetString(label).c_str();
        records += kRecordSeparator;
    }
    return str(records.c_str());
}
