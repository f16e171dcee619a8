// The hiscore file "user:hiscore.dat": the XML text of every remembered account, local score
// table and medal list, enciphered with the service's cipher and followed by the enciphered
// checksum of the ciphertext (four bytes, each the XOR of every fourth ciphertext byte).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/debug.h"
#include "files/file.h"
#include "files/moveaside.h"
#include "files/qmfile.h"
#include "files/savegenerations.h"
#include "online/qmhiscores.h"
#include "online/qmhiscoresdata.h"
#include "files/xmlnode.h"
#include "files/xmlwholedocument.h"

namespace {
constexpr char kHiscoreFile[] = "user:hiscore.dat";
constexpr char kDeclaration[] = "<?xml version=\"1.0\"?>\n";
constexpr unsigned long kChecksumBlock = 8;

using TBytes = std::vector<unsigned char>;

TBytes Checksum(unsigned char const* bytes, unsigned long length) {
    TBytes sum(4, 0);
    for (unsigned long i = 0; i < length; ++i) sum[i % 4] ^= bytes[i];
    return sum;
}

TBytes Encipher(TEncrypt& cipher, void const* plain, unsigned int length) {
    TBytes out(cipher.EncryptBinary(plain, length, nullptr, 0, false));
    if (!out.empty()) cipher.EncryptBinary(plain, length, out.data(), static_cast<unsigned>(out.size()), false);
    return out;
}

// The plain bytes, or nothing when the data does not decipher.
TBytes Decipher(TEncrypt& cipher, unsigned char const* data, unsigned long length) {
    auto size = static_cast<unsigned int>(length);
    unsigned int need = cipher.DecryptBinary(data, size, nullptr, 0, false);
    if (need == 0) return {};
    TBytes out(need);
    if (cipher.DecryptBinary(data, size, out.data(), need, false) != 0) return {};
    out.resize(cipher.GetLastSize());
    return out;
}

// Every top-level element of that name in the text, in order.
template <typename Visit>
void ForEachElement(char const* xml, char const* wanted, Visit visit) {
    if (!xml) return;
    TXmlNode document;
    document.ParseString(xml, strlen(xml));
    document.ResetChildren();
    str name;
    TXmlNode* child = nullptr;
    while (document.GetNextChild(&name, &child))
        if (name == wanted) visit(*child);
}

void SetIfNotEmpty(TXmlNode* node, char const* name, str const& value) {
    if (!value.empty()) node->SetAttribute(name, value.c_str());
}

str HiscoreFileText(std::map<str, std::unique_ptr<TQmHiscoreUserInfo>> const& accounts,
                    std::map<str, std::unique_ptr<TQmHiscoreTable>> const& tables,
                    std::map<str, std::unique_ptr<TQmMedalsTable>> const& medals) {
    str text = kDeclaration;
    for (auto const& [player, account] : accounts) {
        TXmlNode user("user");
        user.SetAttribute("player", player.c_str());
        user.SetAttribute("name", account->mAccount.c_str());
        user.SetAttribute("pass", account->mPassword.c_str());
        text += user.AsString();
    }
    for (auto const& [mode, table] : tables) {
        TXmlNode score("score");
        score.SetAttribute("name", mode.c_str());
        for (int i = 0; i < table->GetRowCount(); ++i) {
            TQmHiscoreRow const& row = table->Row(i);
            TXmlNode* node = score.CreateChild("row");
            node->SetAttribute("rank", row.mRank);
            node->SetAttribute("score", row.mScore);
            node->SetAttribute("submit", row.mSubmitted ? 1 : 0);
            SetIfNotEmpty(node, "guid", row.mGuid);
            SetIfNotEmpty(node, "name", row.mName);
            SetIfNotEmpty(node, "gameData", row.mGameData);
            SetIfNotEmpty(node, "serverData", row.mServerData);
            SetIfNotEmpty(node, "version", row.mVersion);
            if (row.mLocalOnly) node->SetAttribute("localOnly", 1);
        }
        text += score.AsString();
    }
    for (auto const& [player, list] : medals) {
        TXmlNode node("medals");
        node.SetAttribute("user", player.c_str());
        for (TQmMedal const& medal : list->mMedals) {
            TXmlNode* child = node.CreateChild("medal");
            child->SetAttribute("medalname", medal.mName.c_str());
            child->SetAttribute("type", medal.mType.c_str());
            child->SetAttribute("mode", medal.mMode.c_str());
            child->SetAttribute("gameData", medal.mGameData.c_str());
            child->SetAttribute("submit", medal.mSubmitted ? 1 : 0);
            if (medal.mLocalOnly) child->SetAttribute("localOnly", 1);
        }
        text += node.AsString();
    }
    return text;
}
}  // namespace

void TQmHiscores::SavePreferences() {
    TQmHiscoresData& d = *mData;
    if (!d.mPersistent) return;
    if (d.mFileDamaged) {
        if (!MoveDamagedFileAside(kHiscoreFile, "HiScores")) return;
        d.mFileDamaged = false;
    }
    str text = HiscoreFileText(d.mAccounts, d.mLocalTables, d.mMedals);
    TBytes bytes = Encipher(*d.mCipher, text.c_str(), text.length() + 1);
    TBytes sum = Checksum(bytes.data(), bytes.size());
    TBytes sealed = Encipher(*d.mCipher, sum.data(), static_cast<unsigned>(sum.size()));
    bytes.insert(bytes.end(), sealed.begin(), sealed.end());
    if (!TSaveGenerations(kHiscoreFile).PrepareSave(bytes)) return;
    TFile* file = qm_open(kHiscoreFile, kFileWrite);
    if (!file) return;
    bool whole = qm_write(file, bytes.data(), bytes.size()) == bytes.size();
    qm_close(file);
    if (!whole) WriteDbg("HiScores: %s could not be written completely", kHiscoreFile);
}

namespace {
// The text of a hiscore file whose checksum matches, or nothing.
bool OpenSealed(TEncrypt& cipher, TBytes const& bytes, str* text) {
    if (bytes.size() <= kChecksumBlock) return false;
    unsigned long bodyLength = bytes.size() - kChecksumBlock;
    TBytes computed = Checksum(bytes.data(), bodyLength);
    TBytes stored = Decipher(cipher, bytes.data() + bodyLength, kChecksumBlock);
    if (stored.size() < 4 || std::memcmp(stored.data(), computed.data(), 4) != 0) return false;
    TBytes plain = Decipher(cipher, bytes.data(), bodyLength);
    if (plain.empty()) return false;
    char const* p = reinterpret_cast<char const*>(plain.data());
    *text = str(p, strnlen(p, plain.size()));
    return true;
}

// The length of the UTF-8 sequence a byte leads, 0 for a byte that leads none.
size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xc2) return 0;
    if (lead < 0xe0) return 2;
    if (lead < 0xf0) return 3;
    return lead < 0xf5 ? 4 : 0;
}

bool IsControl(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f; }

// A text the writer made is UTF-8 without control characters but tab, line feed and carriage
// return: marks the blocks that hold any other byte.
void MarkBlocksThatAreNoText(std::string const& text, std::vector<bool>* garbled) {
    auto mark = [&](size_t from, size_t to) {
        for (size_t block = from / kChecksumBlock; block <= to / kChecksumBlock; ++block) (*garbled)[block] = true;
    };
    for (size_t at = 0; at < text.size();) {
        auto lead = static_cast<unsigned char>(text[at]);
        size_t length = SequenceLength(lead);
        if (length == 0 || IsControl(lead)) {
            mark(at, at);
            ++at;
            continue;
        }
        size_t end = at + 1;
        while (end < at + length && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) ++end;
        if (end != at + length) mark(at, end - 1);
        at = end;
    }
}

// What still reads of a damaged file: every whole block deciphered on its own (a damaged byte
// garbles only its own block, as the cipher chains nothing), the text up to the NUL the writer
// ended it with, when the padding after it is whole, and which blocks cannot be the writer's.
struct TBlockText {
    std::string text;
    std::vector<bool> garbled;  // per block of 8 bytes of the text
};

TBlockText DecipherEveryBlock(TEncrypt& cipher, TBytes const& bytes) {
    unsigned char none = 0;
    TBytes padding = Encipher(cipher, &none, 0);  // one block of padding alone
    std::string plain;
    for (size_t at = 0; at + kChecksumBlock <= bytes.size(); at += kChecksumBlock) {
        TBytes pair(bytes.begin() + at, bytes.begin() + at + kChecksumBlock);
        pair.insert(pair.end(), padding.begin(), padding.end());
        TBytes block = Decipher(cipher, pair.data(), pair.size());
        block.resize(kChecksumBlock, 0);
        plain.append(block.begin(), block.end());
    }
    // The writer's end: a NUL, then n bytes of value n up to the end of a block (a whole block
    // of 8 when the NUL ends one). The checksum block follows.
    TBlockText out;
    out.text = plain;
    for (size_t nul = plain.find('\0'); nul != std::string::npos; nul = plain.find('\0', nul + 1)) {
        size_t n = kChecksumBlock - (nul + 1) % kChecksumBlock;
        if (nul + 1 + n > plain.size()) break;
        if (std::all_of(plain.begin() + nul + 1, plain.begin() + nul + 1 + n,
                        [n](char c) { return static_cast<unsigned char>(c) == n; })) {
            out.text.resize(nul);
            break;
        }
    }
    out.garbled.assign((out.text.size() + kChecksumBlock - 1) / kChecksumBlock, false);
    MarkBlocksThatAreNoText(out.text, &out.garbled);
    return out;
}

// The top-level elements of a file text, each on its own with where it starts: the writer
// starts each at the start of a line and ends it with its end tag on a line of its own, its
// children indented. An element without its end tag before the next one starts is left out.
std::vector<std::pair<size_t, std::string>> TopLevelElements(std::string const& text) {
    std::vector<size_t> starts;
    for (size_t at = text.find("\n<"); at != std::string::npos; at = text.find("\n<", at + 1))
        if (at + 2 < text.size() && text[at + 2] != '/') starts.push_back(at + 1);
    std::vector<std::pair<size_t, std::string>> elements;
    for (size_t i = 0; i < starts.size(); ++i) {
        size_t from = starts[i];
        size_t nameEnd = text.find_first_of(" \t\r\n/>", from + 1);
        std::string endTag = "\n</" + text.substr(from + 1, nameEnd - from - 1) + ">";
        size_t end = text.find(endTag, from);
        size_t next = i + 1 < starts.size() ? starts[i + 1] : text.size();
        if (nameEnd == std::string::npos || end == std::string::npos || end + endTag.size() > next) continue;
        end += endTag.size();
        if (end < text.size() && text[end] == '\n') ++end;
        elements.push_back({from, text.substr(from, end - from)});
    }
    return elements;
}

bool TouchesGarbledBlock(TBlockText const& rescued, size_t from, size_t length) {
    if (length == 0) return false;
    for (size_t block = from / kChecksumBlock; block <= (from + length - 1) / kChecksumBlock; ++block)
        if (block < rescued.garbled.size() && rescued.garbled[block]) return true;
    return false;
}
}  // namespace

void TQmHiscores::TakeFileText(char const* text) {
    ParseRememberedUserPreferences(text);
    ParseSavedLocalScores(text);
    ParseSavedMedals(text);
}

bool TQmHiscores::LoadPreviousGeneration(TSaveGenerations const& generations) {
    str previous = generations.PreviousName();
    TBytes bytes;
    str text;
    if (!TFile::Exists(previous) || !TSaveGenerations::ReadWholeFile(previous, &bytes)) return false;
    if (!generations.VouchesPrevious(bytes) || !OpenSealed(*mData->mCipher, bytes, &text)) {
        WriteDbg("HiScores: the previous generation %s is damaged too", previous.c_str());
        // Kept, as the file is: the next save would make the new file the previous generation.
        if (mData->mPersistent) MoveDamagedFileAside(previous, "HiScores");
        return false;
    }
    WriteDbg("HiScores: loaded the previous generation %s", previous.c_str());
    TakeFileText(text.c_str());
    return true;
}

void TQmHiscores::SetDamagedFileAside() {
    TQmHiscoresData& d = *mData;
    d.mFileDamaged = true;
    if (d.mPersistent && MoveDamagedFileAside(kHiscoreFile, "HiScores")) d.mFileDamaged = false;
}

void TQmHiscores::LoadPreferences() {
    TQmHiscoresData& d = *mData;
    TSaveGenerations generations(kHiscoreFile);
    if (d.mPersistent) generations.RemoveLeftoverTemporaries();
    if (!TFile::Exists(kHiscoreFile)) {
        LoadPreviousGeneration(generations);
        return;
    }
    TBytes bytes;
    if (!TSaveGenerations::ReadWholeFile(kHiscoreFile, &bytes)) {
        WriteDbg("HiScores: %s cannot be read", kHiscoreFile);
        SetDamagedFileAside();
        LoadPreviousGeneration(generations);
        return;
    }
    bool vouched = generations.Vouches(bytes);
    if (bytes.size() <= kChecksumBlock) {
        // A file this small holds nothing. With neither a side file nor an earlier generation
        // (a first start, or files of an earlier build) it is ignored without a word; otherwise
        // a save can tell that it was cut, and it is damage like any other.
        bool nothingToTell = generations.HasChecksums() ? vouched : !TFile::Exists(generations.PreviousName());
        if (nothingToTell) return;
        WriteDbg("HiScores: %s holds only %u byte(s), which no save wrote! Ignoring saved score data.",
                 kHiscoreFile, static_cast<unsigned>(bytes.size()));
    } else {
        str text;
        if (vouched && OpenSealed(*d.mCipher, bytes, &text)) {
            TakeFileText(text.c_str());
            return;
        }
        WriteDbg("HiScores: Checksum did not match! Ignoring saved score data.");
    }
    SetDamagedFileAside();
    if (LoadPreviousGeneration(generations)) return;
    RescueDamagedFile(bytes);
}

// The last resort, without a good earlier generation: every top-level element whose blocks all
// read as the writer's text and that parses whole. The checksum no longer vouches for what was
// kept (a garbled block can still read as text, and an edited file reads whole), so all of it
// stays local, never submitted. What was kept becomes the new file at once, so that the next
// start finds it even when this run saves nothing.
void TQmHiscores::RescueDamagedFile(std::vector<unsigned char> const& bytes) {
    TQmHiscoresData& d = *mData;
    TBlockText rescued = DecipherEveryBlock(*d.mCipher, bytes);
    auto elements = TopLevelElements(rescued.text);
    int kept = 0;
    for (auto const& [at, element] : elements) {
        std::string document = kDeclaration + element;
        if (TouchesGarbledBlock(rescued, at, element.size()) ||
            !IsWholeXmlDocument(document.c_str(), document.length()))
            continue;
        TakeFileText(document.c_str());
        ++kept;
    }
    for (auto& [mode, table] : d.mLocalTables)
        for (int i = 0; i < table->GetRowCount(); ++i) table->Row(i).mLocalOnly = true;
    for (auto& [player, list] : d.mMedals)
        for (TQmMedal& medal : list->mMedals) medal.mLocalOnly = true;
    WriteDbg("HiScores: no earlier good generation of %s; kept %d element(s) that still read, never "
             "to be submitted", kHiscoreFile, kept);
    SavePreferences();
}

void TQmHiscores::ParseRememberedUserPreferences(char const* xml) {
    ForEachElement(xml, "user", [this](TXmlNode& node) {
        auto account = std::make_unique<TQmHiscoreUserInfo>();
        account->mPlayer = node.GetAttribute("player");
        account->mAccount = node.GetAttribute("name");
        account->mPassword = node.GetAttribute("pass");
        str player = account->mPlayer;
        mData->mAccounts[player] = std::move(account);
    });
}

void TQmHiscores::ParseSavedLocalScores(char const* xml) {
    ForEachElement(xml, "score", [this](TXmlNode& node) {
        auto table = std::make_unique<TQmHiscoreTable>(node.GetAttribute("name"));
        node.ResetChildren();
        str name;
        TXmlNode* child = nullptr;
        while (node.GetNextChild(&name, &child)) {
            if (name != "row") continue;
            TQmHiscoreRow row;
            row.mRank = child->GetAttribute("rank").to_int();
            row.mScore = child->GetAttribute("score").to_int();
            row.mSubmitted = child->GetAttribute("submit").to_int() >= 1;
            row.mGuid = child->GetAttribute("guid");
            row.mName = child->GetAttribute("name");
            row.mGameData = child->GetAttribute("gameData");
            row.mServerData = child->GetAttribute("serverData");
            row.mVersion = child->GetAttribute("version");
            row.mLocalOnly = child->GetAttribute("localOnly").to_int() >= 1;
            row.mAnonymous = true;
            table->Append(row);
        }
        if (table->GetRowCount() == 0) return;
        if (table->GetRowCount() > TQmHiscoreTable::kMaxRows) {
            WriteDbg("HiScores: the saved table %s holds more than %d rows; the rest are dropped",
                     table->GetName().c_str(), TQmHiscoreTable::kMaxRows);
            table->Limit();
        }
        str mode = table->GetName();
        mData->mLocalTables[mode] = std::move(table);
    });
}

void TQmHiscores::ParseSavedMedals(char const* xml) {
    ForEachElement(xml, "medals", [this](TXmlNode& node) {
        str user = node.GetAttribute("user");
        if (user.empty()) return;
        auto list = std::make_unique<TQmMedalsTable>();
        node.ResetChildren();
        str name;
        TXmlNode* child = nullptr;
        while (node.GetNextChild(&name, &child)) {
            if (name != "medal") continue;
            list->mMedals.push_back(TQmMedal{child->GetAttribute("medalname"),
                                             child->GetAttribute("type"),
                                             child->GetAttribute("mode"),
                                             child->GetAttribute("gameData"),
                                             child->GetAttribute("submit").to_int() > 0,
                                             child->GetAttribute("localOnly").to_int() >= 1});
        }
        mData->mMedals[user] = std::move(list);
    });
}
