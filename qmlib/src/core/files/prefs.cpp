// TPrefs: the value sets, their typed accessors and the enciphered chunk file.
//
// The file is a sequence of little-endian chunks (4-byte tag, 32-bit length, payload): "IKEY"
// opens the section of an install key, "USER" names the list index the following "KVPR"
// (key-value record) chunks fill. Payloads are enciphered except those of tags beginning "U".
#include "files/prefs.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "foundation/debug.h"
#include "files/file.h"
#include "foundation/platformbase.h"
#include "files/prefsdata.h"

namespace {
using TBytes = std::vector<unsigned char>;

constexpr char kInstallFile[] = "install.txt";
constexpr char kDefaultInstallKey[] = "unknown";
constexpr unsigned int kChunkHeader = 8;
constexpr unsigned int kMaxKeyLength = 0xfffe;  // a key and its NUL must fit 16 bits
constexpr int kMaxAsideNames = 100;

void putU16(TBytes* out, unsigned int v) {
    out->push_back(static_cast<unsigned char>(v));
    out->push_back(static_cast<unsigned char>(v >> 8));
}

void putU32(TBytes* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<unsigned char>(v >> (8 * i)));
}

unsigned int getU16(unsigned char const* p) { return p[0] | p[1] << 8; }

uint32_t getU32(unsigned char const* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

unsigned int encipheredLength(unsigned int n) { return (n & ~7u) + 8; }

str textOf(TBytes const& bytes) {
    if (bytes.empty()) return str();
    char const* p = reinterpret_cast<char const*>(bytes.data());
    return str(p, strnlen(p, bytes.size()));
}

// Reads the chunks of a file held in memory, deciphering their payloads.
class TChunkReader {
public:
    enum EResult { kChunk, kEnd, kDamaged };

    TChunkReader(TBytes const& file, TEncrypt& cipher) : mFile(file), mCipher(cipher) {}

    EResult Next(str* tag, TBytes* payload) {
        size_t left = mFile.size() - mPos;
        if (left == 0) return kEnd;
        if (left < kChunkHeader) return kDamaged;
        unsigned char const* p = mFile.data() + mPos;
        *tag = str(reinterpret_cast<char const*>(p), 4);
        uint32_t length = getU32(p + 4);
        if (length == 0 || length > TPrefs::kMaxChunkLength || length > left - kChunkHeader)
            return kDamaged;
        mPos += kChunkHeader + length;
        if ((*tag)[0] == 'U') {
            payload->assign(p + kChunkHeader, p + kChunkHeader + length);
            return kChunk;
        }
        unsigned int need = mCipher.DecryptBinary(p + kChunkHeader, length, nullptr, 0, false);
        if (need == 0) return kDamaged;
        payload->resize(need);
        mCipher.DecryptBinary(p + kChunkHeader, length, payload->data(), need, false);
        return kChunk;
    }

private:
    TBytes const& mFile;
    TEncrypt& mCipher;
    size_t mPos = 0;
};

class TChunkWriter {
public:
    explicit TChunkWriter(TEncrypt& cipher) : mCipher(cipher) {}

    void Plain(char const* tag, TBytes const& payload) {
        Header(tag, payload.size());
        mOut.insert(mOut.end(), payload.begin(), payload.end());
    }

    void Enciphered(char const* tag, TBytes const& payload) {
        unsigned int need = mCipher.EncryptBinary(payload.data(), payload.size(), nullptr, 0, false);
        Header(tag, need);
        size_t at = mOut.size();
        mOut.resize(at + need);
        mCipher.EncryptBinary(payload.data(), payload.size(), mOut.data() + at, need, false);
    }

    TBytes const& Bytes() const { return mOut; }

private:
    void Header(char const* tag, size_t length) {
        mOut.insert(mOut.end(), tag, tag + 4);
        putU32(&mOut, static_cast<uint32_t>(length));
    }

    TEncrypt& mCipher;
    TBytes mOut;
};

// A record holds a key length of at least 1 and that many key bytes, the last a NUL.
bool isKeyValueRecord(TBytes const& payload) {
    if (payload.size() < 2) return false;
    unsigned int keyLength = getU16(payload.data());
    return keyLength > 0 && payload.size() >= keyLength + 2u && payload[keyLength + 1] == 0;
}

TBytes keyValueRecord(str const& key, TBytes const& value) {
    TBytes record;
    putU16(&record, key.length() + 1);
    record.insert(record.end(), key.c_str(), key.c_str() + key.length() + 1);
    record.insert(record.end(), value.begin(), value.end());
    return record;
}

// The disk path of a "user:" name, or empty.
std::filesystem::path diskPath(str const& name) {
    str location = TFile::TranslateResource(name, false);
    return location.empty() ? std::filesystem::path() : std::filesystem::path(location.c_str());
}

bool fileIsThere(str const& name) {
    std::error_code error;
    auto path = diskPath(name);
    return !path.empty() && std::filesystem::exists(path, error);
}
}  // namespace

// --- value sets ---

bool TPrefs::TPrefsData::ReadWholeFile(str const& name, eFileMode mode, TBytes* out) {
    TFile file;
    if (!file.Open(name, mode)) return false;
    out->resize(file.Size());
    out->resize(file.Read(out->data(), out->size()));
    return true;
}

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
    if (static_cast<int>(list.size()) <= user + 1) list.resize(user + 2);
    return &list[user + 1];
}

void TPrefs::TPrefsData::ChooseInstallKey() {
    installKey = TPlatformBase::GetConfig(TPlatformBase::kInstallKey, kDefaultInstallKey);
    if (installKey.empty()) installKey = kDefaultInstallKey;
    TBytes text;
    if (TFile::Exists(kInstallFile) && ReadWholeFile(kInstallFile, kFileReadText, &text)) {
        if (text.empty())
            installFileEmpty = true;
        else
            installKey = textOf(text);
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

TPrefs::~TPrefs() = default;

str TPrefs::GetInstallKey() const { return mData->installKey; }

std::vector<unsigned char> TPrefs::ToVec(str const& text) {
    return std::vector<unsigned char>(text.c_str(), text.c_str() + text.length() + 1);
}

str TPrefs::GetStr(str key, str defaultValue, int user) {
    TPrefsData::TValueSet* set = mData->Find(user);
    if (!set) return defaultValue;
    auto value = set->find(key);
    return value == set->end() ? defaultValue : textOf(value->second);
}

int TPrefs::GetInt(str key, int defaultValue, int user) {
    return GetStr(key, str::getFormatted("%d", defaultValue), user).to_int();
}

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
    unsigned int record = 2 + key.length() + 1 + length;
    if (key.length() > kMaxKeyLength || record < length || encipheredLength(record) > kMaxChunkLength) {
        WriteDbg("TPrefs: value '%s' of %u bytes is too large to store", key.c_str(), length);
        return;
    }
    TPrefsData::TValueSet* set = mData->Make(user);
    if (!set) return;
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
    if (static_cast<size_t>(user) + 1 < list.size()) list.erase(list.begin() + user + 1);
}

// --- loading ---

void TPrefs::LoadPrefs() {
    mData->ChooseInstallKey();
    TBytes file;
    if (!mData->ReadWholeFile(mData->fileName, kFileRead, &file)) {
        if (fileIsThere(mData->fileName)) {
            WriteDbg("TPrefs: %s exists but cannot be read; it is kept aside at the next save",
                     mData->fileName.c_str());
            mData->damaged = true;
        }
        return;
    }
    if (file.size() >= 2 && file[0] == '<' && file[1] == '>') {
        LoadXMLPrefs();
        SavePrefs();
        return;
    }

    TChunkReader reader(file, mData->cipher);
    str tag, section;
    TBytes payload;
    TChunkReader::EResult result = reader.Next(&tag, &payload);
    if (result == TChunkReader::kEnd) return;
    bool whole = false;
    if (result == TChunkReader::kChunk && tag == "IKEY") {
        section = textOf(payload);
        section.downcase();
        if (mData->installFileEmpty) mData->installKey = section;
        unsigned int index = 0;
        while (!whole) {
            result = reader.Next(&tag, &payload);
            if (result != TChunkReader::kChunk) {
                whole = result == TChunkReader::kEnd;
                break;
            }
            TPrefsData::TUserList& list = mData->installs[section];
            if (tag == "USER") {
                if (payload.size() < 2 || getU16(payload.data()) > kMaxListIndex) break;
                index = getU16(payload.data());
                if (list.size() <= index) list.resize(index + 1);
            } else if (tag == "KVPR") {
                if (!isKeyValueRecord(payload)) break;
                unsigned int keyLength = getU16(payload.data());
                TBytes key(payload.begin() + 2, payload.begin() + 2 + keyLength);
                if (list.size() <= index) list.resize(index + 1);
                list[index][textOf(key)] = TBytes(payload.begin() + 2 + keyLength, payload.end());
            } else if (tag == "IKEY") {
                section = textOf(payload);
                section.downcase();
            } else {
                break;
            }
        }
    }
    mData->Current();
    if (!whole) {
        WriteDbg("TPrefs: %s is damaged; what was read before the damage is kept, and the file "
                 "is moved aside at the next save", mData->fileName.c_str());
        mData->damaged = true;
    }
}

// --- saving ---

namespace {
// Renames a damaged file to a free name beside it, so that saving never destroys it.
bool moveAside(str const& name) {
    std::error_code error;
    auto path = diskPath(name);
    if (path.empty() || !std::filesystem::exists(path, error)) return true;
    for (int i = 0; i < kMaxAsideNames; ++i) {
        auto aside = path;
        aside += i == 0 ? std::string(".damaged") : ".damaged" + std::to_string(i);
        if (std::filesystem::exists(aside, error)) continue;
        std::filesystem::rename(path, aside, error);
        if (error) break;
        WriteDbg("TPrefs: the damaged %s was kept as %s", name.c_str(), aside.c_str());
        return true;
    }
    WriteDbg("TPrefs: the damaged %s could not be moved aside; not saving over it", name.c_str());
    return false;
}
}  // namespace

void TPrefs::SavePrefs() {
    if (!mData->saveAllowed) return;
    TChunkWriter writer(mData->cipher);
    writer.Enciphered("IKEY", ToVec(mData->installKey));
    for (auto const& [installKey, list] : mData->installs) {
        writer.Enciphered("IKEY", ToVec(installKey));
        for (size_t index = 0; index < list.size(); ++index) {
            TBytes user;
            putU16(&user, static_cast<unsigned int>(index));
            writer.Plain("USER", user);
            for (auto const& [key, value] : list[index]) writer.Enciphered("KVPR", keyValueRecord(key, value));
        }
    }

    if (mData->damaged) {
        if (!moveAside(mData->fileName)) return;
        mData->damaged = false;
    }
    TFile file;
    if (!file.Open(mData->fileName, kFileWrite)) {
        WriteDbg("TPrefs: cannot open %s for writing", mData->fileName.c_str());
        return;
    }
    TBytes const& bytes = writer.Bytes();
    if (file.Write(bytes.data(), bytes.size()) != bytes.size())
        WriteDbg("TPrefs: writing %s failed; the previous file is left as it was", mData->fileName.c_str());
    file.Close();
}
