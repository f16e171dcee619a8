// TFile: resource names, their translation to locations, the resource scan and the handle.
#include "files/file.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "foundation/debug.h"
#include "files/diskfile.h"
#include "files/flatfile.h"
#include "files/memoryfile.h"
#include "files/userfolderlock.h"
#include "foundation/platformbase.h"
#include "foundation/posixfiles.h"

std::map<str, str> TFile::mResourceMap;
std::set<str> TFile::mIgnoredFiles;
str TFile::mUserDir;
str TFile::mCommonDir;
str TFile::mDesktopDir;
bool TFile::mEarlyView = false;

namespace {

// The map and the exclusion list are filled on the main thread, but a worker that opens a
// "user:" name for the first time adds to the map.
std::recursive_mutex gFileSystemLock;
using TLock = std::lock_guard<std::recursive_mutex>;

constexpr unsigned long kMaxMaskFileSize = 100000;

// A temporary file of a write: the target's name, ".tmp" and six characters chosen by mkstemp.
constexpr char kTemporarySuffix[] = ".tmp";
constexpr size_t kTemporaryRandom = 6;

bool IsLeftoverTemporary(str const& name, str const& target) {
    str prefix = target + kTemporarySuffix;
    return name.length() == prefix.length() + kTemporaryRandom &&
           std::strncmp(name.c_str(), prefix.c_str(), prefix.length()) == 0;
}

bool StartsWith(str const& text, char const* prefix) {
    return strncmp(text.c_str(), prefix, strlen(prefix)) == 0;
}

// True when the ".." parts of a relative path climb above the folder it starts in. One pass
// over the text: a name of any length costs in proportion to its length.
bool LeavesRoot(str const& path) {
    long depth = 0;
    for (char const* part = path.c_str();; ++part) {
        char const* end = std::strchr(part, '/');
        size_t length = end ? static_cast<size_t>(end - part) : std::strlen(part);
        if (length == 2 && part[0] == '.' && part[1] == '.')
            --depth;
        else if (length > 0 && !(length == 1 && part[0] == '.'))
            ++depth;
        if (depth < 0)
            return true;
        if (!end)
            return false;
        part = end;
    }
}

bool RefuseEscape(str const& name, str const& rest, bool absoluteAllowed) {
    bool absolute = !rest.empty() && rest[0] == '/';
    if (!LeavesRoot(rest) && (absoluteAllowed || !absolute))
        return false;
    WriteDbg("TFile: refused %s, its path leaves its folder", name.c_str());
    return true;
}

// Makes every missing folder along a file's path; the last part is the file itself.
void MakeFoldersFor(str const& path) {
    for (unsigned int slash = path.find('/', 0, 1); slash != str::npos;
         slash = path.find('/', 0, slash + 1)) {
        qmMakeFolder(path.substr(0, slash));
    }
}

str ReadMaskFile(char const* fileName) {
    FILE* file = fopen(fileName, "r");
    if (!file)
        return str();
    str text;
    char chunk[4096];
    unsigned long total = 0;
    while (unsigned long got = fread(chunk, 1, sizeof chunk, file)) {
        total += got;
        if (total >= kMaxMaskFileSize) {
            text = str();
            break;
        }
        text += str(chunk, got);
    }
    fclose(file);
    return text;
}

}  // namespace

TFile::~TFile() {
    Close();
}

bool TFile::Open(str name, eFileMode mode) {
    Close();
    bool reading = mode < kFileWrite;
    str location = TranslateResource(name, reading);
    if (location.empty())
        return false;
    TFileData* data;
    if (location[0] == '@') {
        data = new TFlatFile;
    } else if (location[0] == '&') {
        data = new TMemoryFile;
    } else {
        if (!reading)
            MakeFoldersFor(location);
        data = new TDiskFileData;
    }
    if (!data->Open(location, mode)) {
        delete data;
        return false;
    }
    mData = data;
    return true;
}

void TFile::Close() {
    delete mData;
    mData = nullptr;
}

unsigned long TFile::Read(void* buffer, unsigned long count) {
    return mData ? mData->Read(buffer, count) : 0;
}

unsigned long TFile::Write(void const* buffer, unsigned long count) {
    return mData ? mData->Write(buffer, count) : 0;
}

int TFile::Seek(long offset, eFileSeek origin) {
    return mData ? mData->Seek(offset, origin) : -1;
}

long TFile::Tell() {
    return mData ? mData->Tell() : -1;
}

unsigned long TFile::Size() {
    return mData ? mData->Size() : 0;
}

bool TFile::AtEOF() {
    return mData ? mData->AtEOF() : true;
}

void TFile::Unget() {
    if (mData)
        mData->Unget();
}

str TFile::TranslateResource(str name, bool mustExist) {
    str key = name;
    key.downcase();
    TLock lock(gFileSystemLock);
    auto found = mResourceMap.find(key);
    if (found != mResourceMap.end() && !found->second.empty())
        return found->second;
    // The part after a prefix keeps the caller's spelling: file names on disk respect case.
    if (StartsWith(key, "::")) {
        // Relative to the working folder, and never outside it.
        str path = name.substr(2);
        if (RefuseEscape(name, path, false))
            return str();
        return qmCanRead(path) ? path : str();
    }
    if (mustExist && mIgnoredFiles.count(key))
        return str();
    if (StartsWith(key, "user:"))
        return TranslateRootedName(key, name.substr(5), mUserDir, mustExist);
    if (StartsWith(key, "common:"))
        return TranslateRootedName(key, name.substr(7), mCommonDir, mustExist);
    if (StartsWith(key, "desktop:"))
        return TranslateRootedName(key, name.substr(8), mDesktopDir, mustExist);
    if (StartsWith(key, "assets/") || StartsWith(key, "assets\\"))
        return TranslateResource(name.substr(7), false);
    return str();
}

str TFile::TranslateRootedName(str const& key, str const& rest, str const& root,
                               bool mustExist) {
    if (root.empty() || RefuseEscape(key, rest, true))
        return str();
    str path = root + "/" + rest;
    if (mustExist && !qmCanReadWrite(path))
        return str();
    mResourceMap[key] = path;
    return path;
}

str TFile::ResourceNameOfPath(str const& path) {
    // The common folder may lie inside the user folder, so it is tried first.
    std::pair<str const*, char const*> const roots[] = {
        {&mCommonDir, "common:"}, {&mDesktopDir, "desktop:"}, {&mUserDir, "user:"}};
    for (auto const& [root, prefix] : roots) {
        if (!root->empty() && StartsWith(path, (*root + "/").c_str()))
            return str(prefix) + path.substr(root->length() + 1);
    }
    return "::" + path;
}

bool TFile::Exists(str name) {
    str location = TranslateResource(name, true);
    if (location.empty())
        return false;
    if (location[0] == '@' || location[0] == '&')
        return true;
    return qmIsFile(location);
}

void TFile::RemoveLeftoverTemporaries(str name) {
    // Without the lock another copy of the game may be writing them right now.
    if (!TUserFolderLock::IsHeld()) return;
    str location = TranslateResource(name, false);
    unsigned int slash = location.find('/', str::kFindBackwards);
    if (slash == str::npos) return;
    str folder = location.substr(0, slash);
    str target = location.substr(slash + 1);
    for (TFolderEntry const& entry : qmListFolder(folder)) {
        if (entry.isFolder || !IsLeftoverTemporary(entry.name, target)) continue;
        qmRemoveFile(folder + "/" + entry.name);
        WriteDbg("TFile: removed %s, left by a write that did not finish", entry.name.c_str());
    }
}

void TFile::ScanForResources() {
    TPlatformBase::RegisterFiles();
    TLock lock(gFileSystemLock);
    str mask = ReadMaskFile(mEarlyView ? "earlyview.txt" : "final.txt");
    if (!mask.empty())
        InternalAddFileMask(mask.c_str(), true);
    ScanFolderForResources("assets", "");
    // Hosted inside another application, the game keeps no files of its own.
    if (TPlatformBase::GetConfig("activex", "") == "1")
        return;
    if (!mUserDir.empty())
        ScanFolderForResources(mUserDir, "user:");
    if (!mCommonDir.empty())
        ScanFolderForResources(mCommonDir, "common:");
}

void TFile::ScanFolderForResources(str folder, str prefix) {
    TLock lock(gFileSystemLock);
    // Archives first, so loose files found below take precedence over their entries.
    TFlatFile::InitFlatFiles(folder, mResourceMap);
    bool prefixed = !prefix.empty();
    str stem;
    if (prefixed) {
        stem = prefix == "." ? str() : prefix;
    } else {
        str lowerFolder = folder;
        lowerFolder.downcase();
        stem = StartsWith(lowerFolder, "assets") ? lowerFolder.substr(7) : lowerFolder;
        if (!stem.empty())
            stem += "/";
    }
    for (TFolderEntry const& entry : qmListFolder(folder)) {
        str lowerName = entry.name;
        lowerName.downcase();
        str resourceName = stem + lowerName;
        if (mIgnoredFiles.count(resourceName))
            continue;
        str path = folder + "/" + entry.name;
        if (!entry.isFolder)
            mResourceMap[resourceName] = path;
        else if (lowerName != ".svn")
            ScanFolderForResources(path, prefixed ? prefix + lowerName + "/" : str());
    }
}

bool TFile::InternalAddFileMask(char const* text, bool add) {
    bool clearedAll = false;
    str word;
    TLock lock(gFileSystemLock);
    for (char const* p = text;; ++p) {
        bool separator = *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\0';
        if (!separator) {
            word += *p;
        } else if (!word.empty()) {
            word.downcase();
            if (word == "-*") {
                mIgnoredFiles.clear();
                clearedAll = true;
            } else if (add) {
                mIgnoredFiles.insert(word);
            } else {
                mIgnoredFiles.erase(word);
            }
            word = str();
        }
        if (*p == '\0')
            break;
    }
    return clearedAll;
}

bool TFile::GetNextFile(str prefix, str* name, bool recursive) {
    prefix.downcase();
    str key = name->empty() ? prefix : *name;
    TLock lock(gFileSystemLock);
    for (auto it = mResourceMap.upper_bound(key); it != mResourceMap.end(); ++it) {
        str const& candidate = it->first;
        if (!StartsWith(candidate, prefix.c_str()))
            return false;
        // Without recursive, a name is skipped when a "/" follows past its first character
        // after the prefix (the separator of the prefix's own folder).
        if (!recursive && candidate.find('/', 0, prefix.length() + 1) != str::npos)
            continue;
        *name = candidate;
        return true;
    }
    return false;
}

void TFile::AddMemoryFile(str name, void* data, unsigned int size) {
    TLock lock(gFileSystemLock);
    TMemoryFile::AddFile(mResourceMap, name, data, size);
}

void TFile::ShutDownFileSystem() {
    TLock lock(gFileSystemLock);
    mResourceMap.clear();
    TFlatFile::CloseFlatFiles();
}
