// TPrefs: the store of everything the game remembers between runs (settings, player profiles,
// saved games). Values are byte strings under text keys, kept in one global set and one set per
// user, for each installation (install key) side by side, all in one enciphered file,
// "user:prefs.dat". Users are numbered from 0; user -1 is the global set.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/str.h"

class TPrefs {
public:
    // Loads the file; with saveAllowed false nothing is ever written.
    explicit TPrefs(bool saveAllowed);
    ~TPrefs();
    TPrefs(TPrefs const&) = delete;
    TPrefs& operator=(TPrefs const&) = delete;

    // The stored text (up to its NUL), or the default when the user or the key does not exist.
    str GetStr(str key, str defaultValue, int user);
    int GetInt(str key, int defaultValue, int user);
    // -1 when the user or the key does not exist; the value's size when buffer is null or
    // smaller than the value; otherwise copies the value and returns 0.
    int GetBinary(str key, void* buffer, unsigned int size, int user);

    // Store a value, creating empty sets up to that user, and save the file when save is true.
    void SetStr(str key, str value, int user, bool save);
    void SetInt(str key, int value, int user, bool save);
    void SetBinary(str key, void const* data, unsigned int length, int user, bool save);

    int GetNumUsers();
    // Removes the user's set; later users move down by one. Does not save.
    void DeleteUser(unsigned int user);

    // Writes the whole store, keeping the file it replaces as "prefs.dat.1".
    void SavePrefs();
    // Reads the file; a damaged one is set aside and the previous generation read instead,
    // and only when that is missing or damaged too is what still reads of it kept.
    void LoadPrefs();
    void LoadXMLPrefs();

    // The current installation's key, lower-cased.
    str GetInstallKey() const;

    // Goes up with every call that can change what the getters return (a value set, a user
    // deleted, a file read); never 0. A reader that keeps a value read at one count may keep
    // returning it while the count is the same.
    uint64_t GetChangeCount() const { return mChanges; }

    // A string's bytes and its NUL.
    static std::vector<unsigned char> ToVec(str const& text);

    // The payload limit of one chunk: larger chunks cannot be read back.
    static constexpr unsigned int kMaxChunkLength = 0x400000;
    // The highest list index a reader accepts (index 0 is the global set, u + 1 user u).
    static constexpr unsigned int kMaxListIndex = 1024;

private:
    // Reads "prefs.dat.1" when it is whole; false (and an empty store) otherwise.
    bool LoadPreviousGeneration();
    struct TPrefsData;
    std::unique_ptr<TPrefsData> mData;
    uint64_t mChanges = 1;
};
