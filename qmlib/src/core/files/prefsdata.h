// The private data of TPrefs, shared by its chunk-file and legacy-file readers.
#pragma once

#include <map>
#include <vector>

#include "files/encrypt.h"
#include "files/filedata.h"
#include "files/prefs.h"
#include "files/savegenerations.h"

struct TPrefs::TPrefsData {
    using TBytes = std::vector<unsigned char>;
    using TValueSet = std::map<str, TBytes>;
    using TUserList = std::vector<TValueSet>;  // entry 0 the global set, u + 1 user u

    TPrefsData(str key, bool allowSave)
        : cipher(key), keyText(key), generations(fileName), saveAllowed(allowSave) {}

    TUserList& Current() { return installs[installKey]; }
    // The set of a user of the current installation, or null when it does not exist.
    TValueSet* Find(int user);
    // The set of a user, creating empty sets up to it; null for an index no reader accepts.
    TValueSet* Make(int user);
    // Reads a whole resource; false when it cannot be opened.
    static bool ReadWholeFile(str const& name, eFileMode mode, TBytes* out);
    // Reads "install.txt" into the install key (configured key otherwise), lower-cased.
    void ChooseInstallKey();
    // Empties the store and chooses the install key afresh, before a file is read.
    void Reset();
    // Reads the chunk file's bytes into the store; the number of damaged or dropped parts.
    int LoadChunks(TBytes const& file);
    // True when the file on disk is byte for byte what a save would write and its sums vouch for
    // it: writing it again would change nothing but make it its own previous generation.
    bool FileHolds(TBytes const& bytes) const;
    // Sets the damaged file aside now (when this store may write); else before the next save.
    void SetDamagedFileAside();
    // The text of stored bytes, up to their NUL.
    static str TextOf(TBytes const& bytes);

    // The chunk file's reader (prefsreader.cpp).
    class TSectionLoader;

    TEncrypt cipher;
    std::map<str, TUserList> installs;
    str keyText;
    str fileName = "user:prefs.dat";
    TSaveGenerations generations;
    str installKey;
    bool saveAllowed;
    bool installFileEmpty = false;  // "install.txt" exists but holds nothing
    bool damaged = false;           // the file on disk is damaged and still in its place
};
