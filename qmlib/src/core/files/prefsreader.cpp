// TPrefs: reading the chunk file. Damage costs only the damaged chunks: after a chunk that cannot
// be read, the reader looks for the next position where an "IKEY", "USER" or "KVPR" chunk reads
// and goes on from there. A lost "USER" chunk would let the values after it land on the previous
// set, so they are dropped until the next good "USER" (or "IKEY"); after bytes that cannot be
// told apart, everything is dropped until the next good "IKEY". The chunks after a lost "IKEY"
// are held apart: every save writes a section for the key its first chunk names, so when that
// key's section is the one lost, they are its own; otherwise they are dropped.
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "files/encrypt.h"
#include "files/file.h"
#include "files/moveaside.h"
#include "files/prefsdata.h"
#include "foundation/debug.h"

namespace {
using TBytes = std::vector<unsigned char>;

constexpr size_t kChunkHeader = 8;
constexpr size_t kTagLength = 4;
constexpr size_t kUserChunkSize = kChunkHeader + 2;
constexpr size_t kCipherBlock = 8;

enum EKind { kInstallChunk, kUserChunk, kValueChunk, kUnknownChunk };
constexpr char const* kTags[] = {"IKEY", "USER", "KVPR"};

unsigned int getU16(unsigned char const* p) { return p[0] | p[1] << 8; }

uint32_t getU32(unsigned char const* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

EKind exactKind(unsigned char const* tag) {
    for (int kind = kInstallChunk; kind < kUnknownChunk; ++kind)
        if (std::memcmp(tag, kTags[kind], kTagLength) == 0) return static_cast<EKind>(kind);
    return kUnknownChunk;
}

// The tag that at least three of the four bytes spell. The three tags differ in at least three
// places, so one damaged byte still names its tag and never another one.
EKind nearestKind(unsigned char const* tag) {
    for (int kind = kInstallChunk; kind < kUnknownChunk; ++kind) {
        int same = 0;
        for (size_t i = 0; i < kTagLength; ++i) same += tag[i] == kTags[kind][i];
        if (same >= 3) return static_cast<EKind>(kind);
    }
    return kUnknownChunk;
}

// A record holds a key length of at least 1 and that many key bytes, the last a NUL.
bool isKeyValueRecord(TBytes const& payload) {
    if (payload.size() < 2) return false;
    unsigned int keyLength = getU16(payload.data());
    return keyLength > 0 && payload.size() >= keyLength + 2u && payload[keyLength + 1] == 0;
}

struct TChunk {
    EKind kind = kUnknownChunk;
    TBytes payload;  // deciphered
    size_t size = 0;  // header and payload as stored
};

// Reads the chunks of a file held in memory, deciphering their payloads.
class TChunkReader {
public:
    TChunkReader(TBytes const& file, TEncrypt& cipher) : mFile(file), mCipher(cipher) {}

    size_t Size() const { return mFile.size(); }

    // The chunk at a position, false when none reads there: a tag other than the three, a
    // length of 0, above the limit or past the end, a "USER" payload other than an index the
    // reader accepts, or an enciphered payload that encryption cannot have produced or that
    // deciphers to nothing, and for "KVPR" a payload that is not a record.
    bool ReadAt(size_t at, TChunk* chunk) {
        if (mFile.size() - at < kChunkHeader) return false;
        unsigned char const* p = mFile.data() + at;
        EKind kind = exactKind(p);
        uint32_t length = getU32(p + kTagLength);
        if (kind == kUnknownChunk || length == 0 || length > TPrefs::kMaxChunkLength ||
            length > mFile.size() - at - kChunkHeader)
            return false;
        chunk->kind = kind;
        chunk->size = kChunkHeader + length;
        unsigned char const* body = p + kChunkHeader;
        if (kind == kUserChunk) {
            if (length != 2 || getU16(body) > TPrefs::kMaxListIndex) return false;
            chunk->payload.assign(body, body + 2);
            return true;
        }
        if (!Decipher(body, length, &chunk->payload)) return false;
        return kind != kValueChunk || isKeyValueRecord(chunk->payload);
    }

    // Whether a whole chunk reads inside the payload of the chunk at `at` of size bytes. Then
    // that chunk's length was damaged and took in the chunks after it: its payload still ends
    // in a padding encryption wrote, the last chunk's it took in.
    bool HoldsAChunk(size_t at, size_t size) {
        TChunk inner;
        for (size_t q = at + kChunkHeader; q + kChunkHeader <= at + size; ++q)
            if (exactKind(mFile.data() + q) != kUnknownChunk && ReadAt(q, &inner) &&
                q + inner.size <= at + size)
                return true;
        return false;
    }

    // The first position after from where a chunk reads, or the end of the file.
    size_t NextChunkAfter(size_t from) {
        TChunk chunk;
        for (size_t at = from; at + kChunkHeader <= mFile.size(); ++at)
            if (exactKind(mFile.data() + at) != kUnknownChunk && ReadAt(at, &chunk)) return at;
        return mFile.size();
    }

    // What the unreadable bytes from at to end held, as far as can be told: one chunk of a kind
    // when the damaged header still names its tag and the bytes have that chunk's size.
    EKind LostKind(size_t at, size_t end) const {
        size_t gap = end - at;
        if (gap < kChunkHeader) return kUnknownChunk;
        unsigned char const* p = mFile.data() + at;
        EKind kind = nearestKind(p);
        if (kind == kUnknownChunk) return kUnknownChunk;
        if (kChunkHeader + getU32(p + kTagLength) == gap) return kind;  // the tag was damaged
        if (exactKind(p) != kind) return kUnknownChunk;
        // The tag is whole, so the length or the payload was damaged.
        bool fits = kind == kUserChunk ? gap == kUserChunkSize
                                       : gap % kCipherBlock == 0 && gap > kChunkHeader;
        return fits ? kind : kUnknownChunk;
    }

    // Whether the payload of the unreadable bytes from at to end is stored byte for byte as the
    // given one (enciphering is deterministic: the same key text gives the same bytes).
    bool HoldsPayload(size_t at, size_t end, TBytes const& stored) const {
        return end - at == kChunkHeader + stored.size() &&
               std::equal(stored.begin(), stored.end(), mFile.begin() + at + kChunkHeader);
    }

private:
    TBytes Plain(unsigned char const* p, size_t length) {
        unsigned int need = mCipher.DecryptBinary(p, length, nullptr, 0, false);
        TBytes plain(need);
        if (need > 0) mCipher.DecryptBinary(p, length, plain.data(), need, false);
        return plain;
    }

    bool EnciphersTo(TBytes const& plain, unsigned char const* p, size_t length) {
        unsigned int need = mCipher.EncryptBinary(plain.data(), plain.size(), nullptr, 0, false);
        if (need != length) return false;
        TBytes again(need);
        mCipher.EncryptBinary(plain.data(), plain.size(), again.data(), need, false);
        return std::equal(again.begin(), again.end(), p);
    }

    // Encryption writes whole blocks, the last ending in its padding, so the last two blocks
    // alone tell whether the padding is one encryption wrote; only then is the whole payload
    // deciphered. This keeps a search through damaged bytes cheap.
    bool Decipher(unsigned char const* body, size_t length, TBytes* out) {
        if (length % kCipherBlock != 0) return false;
        size_t tail = std::min(length, 2 * kCipherBlock);
        TBytes lastBlocks = Plain(body + length - tail, tail);
        if (!EnciphersTo(lastBlocks, body + length - tail, tail)) return false;
        size_t padding = tail - lastBlocks.size();
        if (padding >= length) return false;  // deciphers to nothing
        out->resize(length - padding);
        return mCipher.DecryptBinary(body, length, out->data(), out->size(), false) == 0 &&
               mCipher.GetLastSize() == out->size();
    }

    TBytes const& mFile;
    TEncrypt& mCipher;
};
}  // namespace

// Puts the chunks that read into the installations, and decides which chunks after damage are
// dropped so that no value lands on another set.
class TPrefs::TPrefsData::TSectionLoader {
public:
    explicit TSectionLoader(TPrefsData& data) : mData(data) {}

    void Take(TChunk const& chunk) {
        switch (chunk.kind) {
            case kInstallChunk: OpenSection(TextOf(chunk.payload)); break;
            case kUserChunk: TakeUser(getU16(chunk.payload.data())); break;
            case kValueChunk: TakeValue(chunk.payload); break;
            default: break;
        }
    }

    // Damage that cost nothing, or only itself.
    void NoteDamage() { ++mDamagedParts; }

    void Lose(EKind kind) {
        NoteDamage();
        if (kind == kValueChunk) return;
        if (kind == kUserChunk)
            mSkip = std::max(mSkip, kSkipValues);
        else if (kind == kInstallChunk)
            OpenLostSection();
        else
            mSkip = kSkipSection;
    }

    // Ends the load: a single lost section goes to the key the first chunk named (the key of
    // the last save) when no other section of that key was read.
    void Finish(str lastSavedKey) {
        lastSavedKey.downcase();
        size_t lostWithChunks = std::count_if(mLost.begin(), mLost.end(), [](TLostSection const& lost) {
            return lost.chunks > 0;
        });
        bool adopt = lostWithChunks == 1 && !lastSavedKey.empty() && mOpenings[lastSavedKey] == 1 &&
                     mData.installs[lastSavedKey].empty();
        for (TLostSection& lost : mLost) {
            if (lost.chunks == 0) continue;
            if (adopt) {
                mData.installs[lastSavedKey] = std::move(lost.list);
                WriteDbg("TPrefs: a section whose key was damaged is taken as the one of \"%s\", saved last",
                         lastSavedKey.c_str());
            } else {
                mDropped += lost.chunks;
            }
        }
        mLost.clear();
    }

    int DamagedParts() const { return mDamagedParts; }
    int DroppedChunks() const { return mDropped; }

private:
    enum ESkip { kKeepAll, kSkipValues, kSkipSection };

    struct TLostSection {
        TUserList list;
        int chunks = 0;
    };

    void OpenSection(str key) {
        key.downcase();
        mSection = key;
        mData.installs[mSection];
        ++mOpenings[mSection];
        mInLostSection = false;
        mSkip = kKeepAll;
    }

    // Values before the section's first "USER" could belong to any set, so they are dropped.
    void OpenLostSection() {
        mLost.emplace_back();
        mInLostSection = true;
        mSkip = kSkipValues;
    }

    void CountTaken() {
        if (mInLostSection) ++mLost.back().chunks;
    }

    // Any index is the layout's: it sets the current set and extends the list to hold it.
    void TakeUser(unsigned int index) {
        if (mSkip == kSkipSection) {
            ++mDropped;
            return;
        }
        mIndex = index;
        mSkip = kKeepAll;
        List().resize(std::max<size_t>(List().size(), index + 1));
        CountTaken();
    }

    void TakeValue(TBytes const& record) {
        if (mSkip != kKeepAll) {
            ++mDropped;
            return;
        }
        unsigned int keyLength = getU16(record.data());
        TBytes key(record.begin() + 2, record.begin() + 2 + keyLength);
        TUserList& list = List();
        if (list.size() <= mIndex) list.resize(mIndex + 1);
        list[mIndex][TextOf(key)] = TBytes(record.begin() + 2 + keyLength, record.end());
        CountTaken();
    }

    TUserList& List() { return mInLostSection ? mLost.back().list : mData.installs[mSection]; }

    TPrefsData& mData;
    str mSection;
    bool mInLostSection = false;
    std::vector<TLostSection> mLost;
    std::map<str, int> mOpenings;  // how many "IKEY" chunks named each key
    ESkip mSkip = kSkipSection;  // nothing belongs anywhere before the first "IKEY"
    unsigned int mIndex = 0;
    int mDamagedParts = 0;
    int mDropped = 0;
};

void TPrefs::LoadPrefs() {
    TPrefsData& d = *mData;
    ++mChanges;
    d.generations = TSaveGenerations(d.fileName);
    d.Reset();
    if (d.saveAllowed) d.generations.RemoveLeftoverTemporaries();
    TBytes file;
    if (!d.ReadWholeFile(d.fileName, kFileRead, &file)) {
        if (TSaveGenerations::IsThere(d.fileName)) {
            WriteDbg("TPrefs: %s exists but cannot be read", d.fileName.c_str());
            d.SetDamagedFileAside();
        }
        LoadPreviousGeneration();
        return;
    }
    if (file.size() >= 2 && file[0] == '<' && file[1] == '>') {
        LoadXMLPrefs();
        SavePrefs();
        return;
    }
    // No save writes an empty file: without a side file to tell, one is a first start only
    // when there is no previous generation either.
    bool vouched = d.generations.Vouches(file) &&
                   !(file.empty() && TSaveGenerations::IsThere(d.generations.PreviousName()));
    int damage = d.LoadChunks(file);
    if (vouched && damage == 0) return;
    if (vouched)
        WriteDbg("TPrefs: %s is damaged: %d part(s) cannot be read", d.fileName.c_str(), damage);
    else
        WriteDbg("TPrefs: %s is damaged: it is not the file the last save wrote", d.fileName.c_str());
    d.SetDamagedFileAside();
    if (LoadPreviousGeneration()) return;
    // A rescued record can hold a changed value, so this is the last resort.
    d.Reset();
    damage = d.LoadChunks(file);
    WriteDbg("TPrefs: no earlier good generation of %s; kept what still reads (%d damaged part(s) "
             "skipped)", d.fileName.c_str(), damage);
    // What was kept becomes the new file at once, so that the next start finds it even when
    // this run saves nothing.
    SavePrefs();
}

bool TPrefs::LoadPreviousGeneration() {
    TPrefsData& d = *mData;
    str previous = d.generations.PreviousName();
    TBytes file;
    if (!TSaveGenerations::IsThere(previous) || !d.ReadWholeFile(previous, kFileRead, &file)) return false;
    d.Reset();
    if (d.generations.VouchesPrevious(file) && d.LoadChunks(file) == 0) {
        WriteDbg("TPrefs: loaded the previous generation %s instead of %s", previous.c_str(), d.fileName.c_str());
        return true;
    }
    WriteDbg("TPrefs: the previous generation %s is damaged too", previous.c_str());
    // Kept, as the file is: the next save would make the new file the previous generation.
    if (d.saveAllowed) MoveDamagedFileAside(previous, "TPrefs");
    d.Reset();
    return false;
}

int TPrefs::TPrefsData::LoadChunks(TBytes const& file) {
    TChunkReader reader(file, cipher);
    TSectionLoader loader(*this);
    TChunk chunk;
    TBytes firstKey;  // the payload of the first chunk, the install key of the last save
    str lastSavedKey;  // the same, deciphered
    size_t at = 0;
    while (at < reader.Size()) {
        if (reader.ReadAt(at, &chunk) && !reader.HoldsAChunk(at, chunk.size)) {
            if (at == 0 && chunk.kind == kInstallChunk) {
                firstKey.assign(file.begin() + kChunkHeader, file.begin() + chunk.size);
                lastSavedKey = TextOf(chunk.payload);
                if (installFileEmpty) {
                    installKey = TextOf(chunk.payload);
                    installKey.downcase();
                }
            }
            loader.Take(chunk);
            at += chunk.size;
            continue;
        }
        size_t next = reader.NextChunkAfter(at + 1);
        EKind lost = reader.LostKind(at, next);
        // The section of the key saved last has the first chunk's payload: a damaged header
        // in front of those bytes still opens that section.
        if (lost == kInstallChunk && !firstKey.empty() && reader.HoldsPayload(at, next, firstKey)) {
            reader.ReadAt(0, &chunk);
            loader.Take(chunk);
            loader.NoteDamage();
        } else {
            loader.Lose(lost);
        }
        at = next;
    }
    loader.Finish(lastSavedKey);
    Current();
    return loader.DamagedParts() + loader.DroppedChunks();
}
