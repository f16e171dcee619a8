// TPrefs: the value sets, their typed accessors and writing the enciphered chunk file (read by
// prefsreader.cpp).
//
// The file is a sequence of little-endian chunks (4-byte tag, 32-bit length, payload): "IKEY"
// opens the section of an install key, "USER" names the list index the following "KVPR"
// (key-value record) chunks fill. Payloads are enciphered except those of tags beginning "U".
#include "files/prefs.h"

#include <cstring>

#include "foundation/debug.h"
#include "files/file.h"
#include "files/moveaside.h"
#include "foundation/platformbase.h"
#include "files/prefsdata.h"

namespace {
using TBytes = std::vector<unsigned char>;

constexpr char kInstallFile[] = "install.txt";
constexpr char kDefaultInstallKey[] = "unknown";
constexpr unsigned int kMaxKeyLength = 0xfffe;  // a key and its NUL must fit 16 bits

void putU16(TBytes* out, unsigned int v) {
    out->push_back(static_cast<unsigned char>(v));
    out->push_back(static_cast<unsigned char>(v >> 8));
}

void putU32(TBytes* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Whole 8-byte blocks with at least one byte of padding, so a payload that already fills its
// blocks gains another: 7 bytes become 8, and 8 become 16.
unsigned int encipheredLength(unsigned int n) { return (n & ~7u) + 8; }

class TChunkWriter {
public:
    explicit TChunkWriter(TEncrypt& cipher) : mCipher(cipher) {}

    void Plain(char const* tag, TBytes const& payload) {
        Header(tag, payload.size());
        mOut.insert(mOut.end(), payload.begin(), payload.end());
    }

    // The first call passes no buffer and only returns the stored size, which the header must hold
    // before the payload. The offset is taken after Header() has appended its 8 bytes, so the
    // second call writes directly behind them.
    void Enciphered(char const* tag, TBytes const& payload) {
        unsigned int need = mCipher.EncryptBinary(payload.data(), payload.size(), nullptr, 0, false);
        Header(tag, need);
        size_t at = mOut.size();
        mOut.resize(at + need);
        mCipher.EncryptBinary(payload.data(), payload.size(), mOut.data() + at, need, false);
    }

    TBytes const& Bytes() const { return mOut; }

private:
    // The tag must be exactly four characters, as its NUL is not written. The length counts the
    // payload as stored, without these 8 header bytes.
    void Header(char const* tag, size_t length) {
        mOut.insert(mOut.end(), tag, tag + 4);
        putU32(&mOut, static_cast<uint32_t>(length));
    }

    TEncrypt& mCipher;
    TBytes mOut;
};

// The value's length is not stored: it is whatever follows the key's NUL. Key "ab" with the value
// byte 7 gives 03 00 'a' 'b' 00 07.
TBytes keyValueRecord(str const& key, TBytes const& value) {
    TBytes record;
    putU16(&record, key.length() + 1);
    record.insert(record.end(), key.c_str(), key.c_str() + key.length() + 1);
    record.insert(record.end(), value.begin(), value.end());
    return record;
}

}  // namespace

// --- value sets ---

str TPrefs::TPrefsData::TextOf(TBytes const& bytes) {
    // A value stored through SetBinary need not contain a NUL, so the scan is bounded by the
    // value's size.
    if (bytes.empty()) return str();
    char const* p = reinterpret_cast<char const*>(bytes.data());
    return str(p, strnlen(p, bytes.size()));
}

// The flag is cleared first because ChooseInstallKey() only ever sets it. `damaged` is left alone:
// it describes the file on disk, not the values in memory.
void TPrefs::TPrefsData::Reset() {
    installs.clear();
    installFileEmpty = false;
    ChooseInstallKey();
}

void TPrefs::TPrefsData::SetDamagedFileAside() {
    damaged = true;
    if (saveAllowed && MoveDamagedFileAside(fileName, "TPrefs")) damaged = false;
}

bool TPrefs::TPrefsData::ReadWholeFile(str const& name, eFileMode mode, TBytes* out) {
    TFile file;
    if (!file.Open(name, mode)) return false;
    out->resize(file.Size());
    // Read may deliver fewer bytes than Size() announced; the second resize cuts off the unread
    // tail.
    out->resize(file.Read(out->data(), out->size()));
    return true;
}

bool TPrefs::TPrefsData::FileHolds(TBytes const& bytes) const {
    TBytes file;
    return ReadWholeFile(fileName, kFileRead, &file) && file == bytes && generations.Vouches(file);
}

// The pointer goes into the list's vector, so a later Make() that grows the list, or a
// DeleteUser(), can invalidate it.
TPrefs::TPrefsData::TValueSet* TPrefs::TPrefsData::Find(int user) {
    TUserList& list = Current();
    if (user < -1 || user + 1 >= static_cast<int>(list.size())) return nullptr;
    return &list[user + 1];
}

TPrefs::TPrefsData::TValueSet* TPrefs::TPrefsData::Make(int user) {
    if (user < -1 || user + 1 > static_cast<int>(kMaxListIndex)) {
        WriteDbg("TPrefs: user %d is out of range; the value is not stored", user);
        return nullptr;
    }
    TUserList& list = Current();
    // Entry 0 is the global set, so user 2 on an empty list needs four entries, 0 to 3. The
    // highest user accepted is 1023, at index 1024.
    if (static_cast<int>(list.size()) <= user + 1) list.resize(user + 2);
    return &list[user + 1];
}

// A non-empty "install.txt" wins over the configured key, and that over the default. An empty one
// only sets the flag, which lets LoadChunks() take the key from the file's first chunk. Current()
// comes last because it creates the section under the final, lower-cased key.
void TPrefs::TPrefsData::ChooseInstallKey() {
    installKey = TPlatformBase::GetConfig(TPlatformBase::kInstallKey, kDefaultInstallKey);
    if (installKey.empty()) installKey = kDefaultInstallKey;
    TBytes text;
    if (TFile::Exists(kInstallFile) && ReadWholeFile(kInstallFile, kFileReadText, &text)) {
        if (text.empty())
            installFileEmpty = true;
        else
            installKey = TextOf(text);
    }
    installKey.downcase();
    Current();
}

// --- construction and access ---

TPrefs::TPrefs(bool saveAllowed) {
    str key = TPlatformBase::GetConfig(TPlatformBase::kEncryptionKey, "");
    if (key.empty()) WriteDbg("ERROR: No encryption key set before TPrefs construction!");
    mData = std::make_unique<TPrefsData>(key, saveAllowed);
    LoadPrefs();
}

// Defined here because the unique_ptr needs the complete TPrefsData to destroy it.
TPrefs::~TPrefs() = default;

str TPrefs::GetInstallKey() const { return mData->installKey; }

std::vector<unsigned char> TPrefs::ToVec(str const& text) {
    return std::vector<unsigned char>(text.c_str(), text.c_str() + text.length() + 1);
}

str TPrefs::GetStr(str key, str defaultValue, int user) {
    TPrefsData::TValueSet* set = mData->Find(user);
    if (!set) return defaultValue;
    auto value = set->find(key);
    return value == set->end() ? defaultValue : TPrefsData::TextOf(value->second);
}

// The default is not formatted and read back: the game reads some values every frame.
int TPrefs::GetInt(str key, int defaultValue, int user) {
    TPrefsData::TValueSet* set = mData->Find(user);
    if (!set) return defaultValue;
    auto value = set->find(key);
    return value == set->end() ? defaultValue : TPrefsData::TextOf(value->second).to_int();
}

// With a 10-byte value and a 4-byte buffer this returns 10 and copies nothing. Values stored by
// SetStr count their NUL, so "abc" needs 4 bytes.
int TPrefs::GetBinary(str key, void* buffer, unsigned int size, int user) {
    TPrefsData::TValueSet* set = mData->Find(user);
    if (!set) return -1;
    auto value = set->find(key);
    if (value == set->end()) return -1;
    TBytes const& bytes = value->second;
    if (!buffer || size < bytes.size()) return static_cast<int>(bytes.size());
    if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
    return 0;
}

void TPrefs::SetStr(str key, str value, int user, bool save) {
    TBytes bytes = ToVec(value);
    SetBinary(key, bytes.data(), bytes.size(), user, save);
}

void TPrefs::SetInt(str key, int value, int user, bool save) {
    SetStr(key, str::getFormatted("%d", value), user, save);
}

void TPrefs::SetBinary(str key, void const* data, unsigned int length, int user, bool save) {
    // Two length bytes, the key, its NUL and the value. A sum that wraps comes out below `length`
    // and is refused. The largest record that fits is 0x3fffff bytes, enciphered to exactly
    // 0x400000.
    unsigned int record = 2 + key.length() + 1 + length;
    if (key.length() > kMaxKeyLength || record < length || encipheredLength(record) > kMaxChunkLength) {
        WriteDbg("TPrefs: value '%s' of %u bytes is too large to store", key.c_str(), length);
        return;
    }
    TPrefsData::TValueSet* set = mData->Make(user);
    if (!set) return;
    // Counted only once the value is certain to be stored, so a refused one leaves readers' kept
    // values valid.
    ++mChanges;
    // Null data stores an empty value, whatever the length says.
    auto const* bytes = static_cast<unsigned char const*>(data);
    (*set)[key] = TBytes(bytes, bytes + (bytes ? length : 0));
    if (save) SavePrefs();
}

int TPrefs::GetNumUsers() {
    size_t n = mData->Current().size();
    return n == 0 ? 0 : static_cast<int>(n - 1);
}

void TPrefs::DeleteUser(unsigned int user) {
    TPrefsData::TUserList& list = mData->Current();
    // Index 0 is out of reach, so the global set cannot be deleted here. Deleting user 1 of 0, 1,
    // 2 makes user 2 the new user 1.
    if (static_cast<size_t>(user) + 1 < list.size()) list.erase(list.begin() + user + 1);
    ++mChanges;
}

// --- saving ---

void TPrefs::SavePrefs() {
    if (!mData->saveAllowed) return;
    TChunkWriter writer(mData->cipher);
    // This extra chunk names the current key ahead of the sections, and the loop then writes that
    // key again with its values. The reader relies on the pair: if the key was opened just once,
    // its real section is the lost one.
    writer.Enciphered("IKEY", ToVec(mData->installKey));
    // Both maps iterate in key order, so an unchanged store gives the same bytes each time, as
    // FileHolds() needs.
    for (auto const& [installKey, list] : mData->installs) {
        writer.Enciphered("IKEY", ToVec(installKey));
        // Empty sets get their "USER" chunk too, which keeps the number of users across a reload.
        for (size_t index = 0; index < list.size(); ++index) {
            TBytes user;
            putU16(&user, static_cast<unsigned int>(index));
            writer.Plain("USER", user);
            for (auto const& [key, value] : list[index]) writer.Enciphered("KVPR", keyValueRecord(key, value));
        }
    }

    TBytes const& bytes = writer.Bytes();
    // The game sets values it already holds (the start re-selects the saved player): such a save
    // costs the disk three synced writes and keeps nothing new.
    if (!mData->damaged && mData->FileHolds(bytes)) return;
    // The flag is still set when an earlier move failed or was not tried. If the move fails now,
    // it stays set and the next save tries again.
    if (mData->damaged) {
        if (!MoveDamagedFileAside(mData->fileName, "TPrefs")) return;
        mData->damaged = false;
    }
    if (!mData->generations.PrepareSave(bytes)) return;
    TFile file;
    if (!file.Open(mData->fileName, kFileWrite)) {
        WriteDbg("TPrefs: cannot open %s for writing", mData->fileName.c_str());
        return;
    }
    if (file.Write(bytes.data(), bytes.size()) != bytes.size())
        WriteDbg("TPrefs: writing %s failed; the previous file is left as it was", mData->fileName.c_str());
    file.Close();
}
