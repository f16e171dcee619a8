// The generations of a saved file and the side file of their checksums.
//
// The side file is text: the line "qmsums 1", one line "<size> <hash>" per file (hexadecimal,
// 64-bit FNV-1a, newest first), then "end <hash of the lines above>".
#include "files/savegenerations.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "files/file.h"
#include "files/userfolderlock.h"
#include "foundation/debug.h"

namespace {
constexpr char kHeader[] = "qmsums 1\n";
// The hard link that becomes the previous generation is made under this name first.
constexpr char kLinkSuffix[] = ".link";

unsigned long long fnv1a(unsigned char const* p, size_t n) {
    unsigned long long hash = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < n; ++i) hash = (hash ^ p[i]) * 0x100000001b3ull;
    return hash;
}

std::filesystem::path diskPath(str const& name) {
    str location = TFile::TranslateResource(name, false);
    return location.empty() ? std::filesystem::path() : std::filesystem::path(location.c_str());
}

std::string sumLine(unsigned long long size, unsigned long long hash) {
    char line[48];
    snprintf(line, sizeof line, "%llx %016llx\n", size, hash);
    return line;
}
}  // namespace

TSaveGenerations::TSaveGenerations(str resourceName) : mName(resourceName), mSumName(resourceName + ".sum") {
    ReadSums();
}

void TSaveGenerations::RemoveLeftoverTemporaries() const {
    TFile::RemoveLeftoverTemporaries(mName);
    TFile::RemoveLeftoverTemporaries(mSumName);
    auto link = diskPath(PreviousName());
    if (!TUserFolderLock::IsHeld() || link.empty()) return;
    link += kLinkSuffix;
    std::error_code error;
    if (std::filesystem::remove(link, error))
        WriteDbg("TSaveGenerations: removed %s, left by a save that did not finish", link.c_str());
}

bool TSaveGenerations::ReadWholeFile(str const& name, TBytes* out) {
    TFile file;
    if (!file.Open(name, kFileRead)) return false;
    out->resize(file.Size());
    out->resize(file.Read(out->data(), out->size()));
    return true;
}

bool TSaveGenerations::IsThere(str const& name) {
    std::error_code error;
    auto path = diskPath(name);
    return !path.empty() && std::filesystem::exists(path, error);
}

TSaveGenerations::TSum TSaveGenerations::SumOf(TBytes const& bytes) {
    return {bytes.size(), fnv1a(bytes.data(), bytes.size())};
}

void TSaveGenerations::ReadSums() {
    TBytes bytes;
    if (!IsThere(mSumName) || !ReadWholeFile(mSumName, &bytes)) return;
    std::string text(bytes.begin(), bytes.end());
    size_t end = text.rfind("end ");
    unsigned long long stored = 0;
    std::vector<TSum> sums;
    bool whole = text.compare(0, sizeof kHeader - 1, kHeader) == 0 && end != std::string::npos &&
                 sscanf(text.c_str() + end, "end %llx", &stored) == 1 &&
                 fnv1a(bytes.data(), end) == stored;
    for (size_t at = sizeof kHeader - 1; whole && at < end;) {
        TSum sum;
        int used = 0;
        if (sscanf(text.c_str() + at, "%llx %llx\n%n", &sum.size, &sum.hash, &used) != 2 || used == 0) {
            whole = false;
            break;
        }
        sums.push_back(sum);
        at += used;
    }
    if (!whole) {
        WriteDbg("TSaveGenerations: %s is damaged; %s is read without its checksums", mSumName.c_str(),
                 mName.c_str());
        return;
    }
    mHaveSums = true;
    mSums = sums;
}

bool TSaveGenerations::Lists(TBytes const& bytes, size_t from) const {
    if (!mHaveSums) return true;
    TSum sum = SumOf(bytes);
    for (size_t i = from; i < mSums.size() && i < from + 2; ++i)
        if (mSums[i] == sum) return true;
    return false;
}

bool TSaveGenerations::WriteSums(std::vector<TSum> const& sums) {
    std::string text = kHeader;
    for (TSum const& sum : sums) text += sumLine(sum.size, sum.hash);
    char end[32];
    snprintf(end, sizeof end, "end %016llx\n", fnv1a(reinterpret_cast<unsigned char const*>(text.data()), text.size()));
    text += end;
    TFile file;
    if (!file.Open(mSumName, kFileWrite)) return false;
    bool written = file.Write(text.data(), text.size()) == text.size();
    file.Close();
    // A write that fails leaves the old side file: only reading it back tells.
    TBytes back;
    return written && ReadWholeFile(mSumName, &back) && std::string(back.begin(), back.end()) == text;
}

// The current file becomes the previous generation by a hard link renamed over it, so at every
// moment both names hold a whole file.
void TSaveGenerations::KeepCurrentAsPrevious() {
    auto current = diskPath(mName);
    auto previous = diskPath(PreviousName());
    std::error_code error;
    if (current.empty() || previous.empty() || !std::filesystem::exists(current, error)) return;
    auto link = previous;
    link += kLinkSuffix;
    std::filesystem::remove(link, error);
    std::filesystem::create_hard_link(current, link, error);
    if (error) std::filesystem::copy_file(current, link, error);
    if (!error) std::filesystem::rename(link, previous, error);
    if (error) {
        std::filesystem::remove(link, error);
        WriteDbg("TSaveGenerations: %s could not be kept as %s", mName.c_str(), PreviousName().c_str());
    }
}

// The list is taken from the disk, not from the last save's list: a save killed before its
// rename leaves the file older than the newest checksum listed. The newest comes first, then
// the vouched file under each name as it is now (the file, then the previous generation).
// A file on disk that is empty or not vouched for (damage no reader set aside) never becomes
// the previous generation: the last good one stays until a good file replaces it.
bool TSaveGenerations::PrepareSave(TBytes const& bytes) {
    std::vector<TSum> sums{SumOf(bytes)};
    auto listOnDisk = [&](str const& name, size_t from) {
        TBytes file;
        if (!IsThere(name) || !ReadWholeFile(name, &file) || file.empty() || !Lists(file, from)) return false;
        sums.push_back(SumOf(file));
        return true;
    };
    bool currentIsGood = listOnDisk(mName, 0);
    listOnDisk(PreviousName(), 1);
    if (!WriteSums(sums)) {
        WriteDbg("TSaveGenerations: %s could not be written; %s is not saved", mSumName.c_str(), mName.c_str());
        return false;
    }
    mSums = sums;
    mHaveSums = true;
    if (currentIsGood) KeepCurrentAsPrevious();
    return true;
}
