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

// Deciphers every whole block on its own, whatever the checksum and padding say: a damaged
// byte garbles only its own block. NUL bytes a garbled block holds become blanks, and the
// text ends at the last NUL, the one the writer put there.
std::string DecipherEveryBlock(TEncrypt& cipher, TBytes const& bytes) {
    unsigned char none = 0;
    TBytes padding = Encipher(cipher, &none, 0);  // one block of padding alone
    std::string text;
    size_t body = bytes.size() > kChecksumBlock ? bytes.size() - kChecksumBlock : 0;
    for (size_t at = 0; at + kChecksumBlock <= body; at += kChecksumBlock) {
        TBytes pair(bytes.begin() + at, bytes.begin() + at + kChecksumBlock);
        pair.insert(pair.end(), padding.begin(), padding.end());
        TBytes plain = Decipher(cipher, pair.data(), pair.size());
        text.append(plain.begin(), plain.end());
    }
    size_t end = text.rfind('\0');
    if (end != std::string::npos) text.resize(end);
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

// The top-level elements of a file text, each on its own: the writer starts each at the start
// of a line, its children indented.
std::vector<std::string> TopLevelElements(std::string const& text) {
    std::vector<std::string> elements;
    size_t at = text.find("\n<");
    while (at != std::string::npos) {
        size_t next = text.find("\n<", at + 1);
        elements.push_back(text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return elements;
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
    // A file this small holds nothing; only a save can tell that it was cut.
    if (bytes.size() <= kChecksumBlock && (vouched || bytes.empty())) return;
    str text;
    if (vouched && OpenSealed(*d.mCipher, bytes, &text)) {
        TakeFileText(text.c_str());
        return;
    }
    WriteDbg("HiScores: Checksum did not match! Ignoring saved score data.");
    SetDamagedFileAside();
    if (LoadPreviousGeneration(generations)) return;
    // The last resort, as a rescued element can hold a changed value.
    int kept = 0;
    for (std::string const& element : TopLevelElements(DecipherEveryBlock(*d.mCipher, bytes))) {
        std::string document = kDeclaration + element;
        if (!IsWholeXmlDocument(document.c_str(), document.length())) continue;
        TakeFileText(document.c_str());
        ++kept;
    }
    WriteDbg("HiScores: no earlier good generation of %s; kept %d element(s) that still read",
             kHiscoreFile, kept);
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
                                             child->GetAttribute("submit").to_int() > 0});
        }
        mData->mMedals[user] = std::move(list);
    });
}
