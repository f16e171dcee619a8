// TSaveGenerations: the last good generation of a saved file and the checksums that vouch for
// it. Each save first records the new bytes' checksum in a side file ("name.sum", beside the
// checksums of the file and the previous generation now on disk), then keeps the file it
// replaces as "name.1", then writes the file. A file is vouched for when the side file lists
// its checksum, so damage that still reads (a changed value, a cut on a record boundary) is
// found; a save killed at any point leaves a file and a previous generation that are both
// listed. Without a side file (files of earlier builds) every file is vouched for.
#pragma once

#include <vector>

#include "foundation/str.h"

class TSaveGenerations {
public:
    using TBytes = std::vector<unsigned char>;

    explicit TSaveGenerations(str resourceName);

    str const& Name() const { return mName; }
    // The previous generation's resource name ("prefs.dat.1").
    str PreviousName() const { return mName + ".1"; }
    // Whether the bytes are ones a save left under that name: the file itself is the newest
    // save or, when that save was killed, the one before; the previous generation is one of
    // the two before the newest.
    bool Vouches(TBytes const& bytes) const { return Lists(bytes, 0); }
    bool VouchesPrevious(TBytes const& bytes) const { return Lists(bytes, 1); }
    // Whether a whole side file was read: only then can a file fail to be vouched for.
    bool HasChecksums() const { return mHaveSums; }
    // Records the checksum of the bytes about to be written and keeps the current file as the
    // previous generation. False when the side file could not be written; the caller then
    // does not write either, so that no file goes unlisted.
    bool PrepareSave(TBytes const& bytes);
    // Removes the temporary files that killed writes of the file and of its side file left
    // (only while this process holds the user folder's lock, as TFile's own).
    void RemoveLeftoverTemporaries() const;

    // Reads a whole resource; false when it cannot be opened.
    static bool ReadWholeFile(str const& name, TBytes* out);
    // Whether the file of that resource name is there on disk.
    static bool IsThere(str const& name);

private:
    struct TSum {
        unsigned long long size;
        unsigned long long hash;
        bool operator==(TSum const&) const = default;
    };
    static TSum SumOf(TBytes const& bytes);
    bool Lists(TBytes const& bytes, size_t from) const;
    void ReadSums();
    bool WriteSums(std::vector<TSum> const& sums);
    void KeepCurrentAsPrevious();

    str mName;
    str mSumName;
    bool mHaveSums = false;
    std::vector<TSum> mSums;  // newest first
};
