// TQmHiscores: construction, properties, local scores, medals and remembered accounts.
#include "online/qmhiscores.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "foundation/debug.h"
#include "foundation/machineid.h"
#include "foundation/platformbase.h"
#include "files/qmfile.h"
#include "online/qmhiscoresdata.h"
#include "files/xmlnode.h"

// Keeps the local side of the hiscore service: recording scores and medals, answering queries
// about them, and handing submissions to the server part. State sits in one TQmHiscoresData, where
// score tables are keyed by game mode, medals and remembered accounts by player name. SetProperty
// chooses the current mode and player, so it has to run before the calls that record or query for
// them. New scores and medals go into these maps and are followed by SavePreferences. The server's
// score list shares that state, and GetUserGlobalScore ties its rows to local ones through their
// GUIDs.
char const* const TQmHiscores::kServerAddressKey = "hiscoreserver";
char const* const TQmHiscores::kDefaultServerAddress = "https://hiscores.quillmark.example/go/hiscore";
char const* const TQmHiscores::kVerboseKey = "hiscoreverbose";

namespace {
constexpr char kSettingsFile[] = "::hiscore.xml";
constexpr char kServerOverrideFile[] = "::hiscoreserver.txt";
constexpr int kServerLineSize = 512;

// The fallback is an empty string, so callers detect an absent setting with empty().
str ConfigValue(char const* key) { return TPlatformBase::GetConfig(key, str()); }

// Copies at most size - 1 bytes and terminates; nothing without a buffer or a size.
void CopyOut(char* buffer, unsigned size, str const& text) {
    // The zero test must come first: size is unsigned, and size - 1 would wrap to a huge count.
    if (!buffer || size == 0) return;
    // With a size of 8 and a text of 10 bytes, n is 7 and the terminator lands in the last byte,
    // index 7.
    size_t n = std::min<size_t>(text.length(), size - 1);
    std::memcpy(buffer, text.c_str(), n);
    buffer[n] = '\0';
}

bool StartsWithNoCase(str const& text, char const* prefix) {
    return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

str TrimLine(char const* line) {
    str text(line);
    // The end is trimmed first and bounds the second loop, so a blank line gives an empty string.
    // For two spaces, "ab", a space and a line feed, end drops from 6 to 4, start rises to 2, and
    // substr(2, 2) gives "ab".
    unsigned int end = text.length();
    while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r' || text[end - 1] == ' ' ||
                       text[end - 1] == '\t'))
        --end;
    unsigned int start = 0;
    while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
    return text.substr(start, static_cast<int>(end - start));
}
}  // namespace

TQmHiscoreTable* GetCurrentLocalTable(std::map<str, std::unique_ptr<TQmHiscoreTable>>& tables,
                                      char const* modeName) {
    // find is used because operator[] would add a null entry for a mode that has no scores yet.
    auto found = tables.find(str(modeName));
    return found == tables.end() ? nullptr : found->second.get();
}

// --- construction and properties ---

TQmHiscores::TQmHiscores(bool persistent) {
    str key = ConfigValue(TPlatformBase::kEncryptionKey);
    if (key.empty()) WriteDbg("ERROR: No encryption key set before TQmHiscores construction!");
    mData = std::make_unique<TQmHiscoresData>();
    TQmHiscoresData& d = *mData;
    d.mKeyText = key;
    d.mCipher = std::make_unique<TEncrypt>(key);
    d.mPersistent = persistent;
    d.mServerAddress = TPlatformBase::GetConfig(kServerAddressKey, kDefaultServerAddress);
    d.mGameHandle = ConfigValue(TPlatformBase::kQMGameHandle);
    // The game name stands in for a missing handle, since the handle is what names the game in
    // server requests.
    if (d.mGameHandle.empty()) d.mGameHandle = ConfigValue(TPlatformBase::kGameName);
    d.mVersion = ConfigValue(TPlatformBase::kGameVersion);
    // The order matters. The key, cipher and persistence flag are in place before the preferences
    // load. The settings file follows, so a language given there has the last word, and the
    // override comes after the configured address that it replaces.
    LoadPreferences();
    ReadSettingsFile();
    ApplyServerOverride();
}

TQmHiscores::~TQmHiscores() = default;

str TQmHiscores::GetServerAddress() const { return mData->mServerAddress; }

void TQmHiscores::ReadSettingsFile() {
    TQmHiscoresData& d = *mData;
    // Both values are reset before the early returns, so a missing or unparsable settings file
    // leaves the language open to SetProperty and no default error text.
    d.mLanguageFixed = false;
    d.mDefaultError = str();
    TXmlNode document;
    if (!TFile::Exists(kSettingsFile) || !document.ParseFile(kSettingsFile)) return;
    TXmlNode* settings = document.GetChild("hiscore");
    if (!settings) return;
    if (TXmlNode* language = settings->GetChild("language")) {
        d.mLanguage = language->GetContent();
        // From here on SetProperty ignores kLanguage, even when the element is empty.
        d.mLanguageFixed = true;
    }
    if (TXmlNode* defaultError = settings->GetChild("defaulterror"))
        d.mDefaultError = defaultError->GetContent();
}

// A debug aid: the first line of "hiscoreserver.txt" replaces the server address. Only an
// http: or https: address is taken, so the file cannot point the requests anywhere else.
void TQmHiscores::ApplyServerOverride() {
    if (!TFile::Exists(kServerOverrideFile)) return;
    TFile* file = qm_open(kServerOverrideFile, kFileReadText);
    if (!file) return;
    char line[kServerLineSize];
    bool read = qm_gets(file, line, sizeof line) != nullptr;
    // The file is closed before the read result is tested, so the early return does not leave it
    // open.
    qm_close(file);
    if (!read) return;
    str address = TrimLine(line);
    if (!StartsWithNoCase(address, "http://") && !StartsWithNoCase(address, "https://")) {
        WriteDbg("HiScores: hiscoreserver.txt does not hold an http: or https: address; ignored");
        return;
    }
    mData->mServerAddress = address;
    WriteDbg("HiScores: the server address is taken from hiscoreserver.txt");
}

void TQmHiscores::SetProperty(EProperty which, str value) {
    TQmHiscoresData& d = *mData;
    switch (which) {
        case kLanguage:
            if (!d.mLanguageFixed) d.mLanguage = value;
            break;
        case kPlayerName:
            d.mPlayerName = value;
            // The online name belonged to the previous player. Left in place, it would be sent
            // with the next score list request and used by GetUserGlobalScore to look for the new
            // player's row.
            d.mOnlineUserName = str();
            break;
        case kGameMode:
            d.mGameMode = value;
            break;
    }
}

// Null until a score has been recorded or loaded for the current mode; callers must test for it.
// RecordScore is what creates the table.
TQmHiscoreTable* TQmHiscores::CurrentTable() {
    return GetCurrentLocalTable(mData->mLocalTables, mData->mGameMode.c_str());
}

TQmMedalsTable* TQmHiscores::CurrentMedals() {
    auto found = mData->mMedals.find(mData->mPlayerName);
    return found == mData->mMedals.end() ? nullptr : found->second.get();
}

// --- local scores ---

void TQmHiscores::LogScore(int score, bool keepBest, char const* gameData, char const* serverData) {
    // The server data is stored with the row and later placed inside the "score" element by
    // SubmitDataToServer; KeepScore stores a row without any.
    RecordScore(score, keepBest, gameData, serverData);
}

void TQmHiscores::KeepScore(int score, bool keepBest, char const* gameData) {
    RecordScore(score, keepBest, gameData, nullptr);
}

// Builds a fresh, unsubmitted row for the current player and mode, then inserts it. With keepBest
// the player keeps the better of the old and new scores; without it the row is added beside the
// earlier ones.
void TQmHiscores::RecordScore(int score, bool keepBest, char const* gameData,
                              char const* serverData) {
    TQmHiscoresData& d = *mData;
    TQmHiscoreRow row;
    row.mScore = score;
    row.mName = d.mPlayerName;
    row.mGameData = gameData ? gameData : "";
    row.mServerData = serverData ? serverData : "";
    row.mVersion = d.mVersion;
    row.mAnonymous = true;
    row.mSubmitted = false;
    row.mGuid = qmGenerateGUIDStr();

    TQmHiscoreTable* table = CurrentTable();
    if (!table) {
        auto created = std::make_unique<TQmHiscoreTable>(d.mGameMode);
        // The row goes in before the table is moved into the map, because created is null
        // afterwards.
        created->Insert(row);
        d.mLocalTables[d.mGameMode] = std::move(created);
        SavePreferences();
        return;
    }
    if (keepBest) {
        int old = table->FindName(d.mPlayerName);
        // A tie keeps the old row: with 900 stored, a new 900 or 850 changes nothing in the table,
        // while 950 replaces it.
        if (old >= 0 && table->Row(old).mScore >= score) {
            SavePreferences();
            return;
        }
        if (old >= 0) {
            // The replacement inherits the old GUID, so it keeps the identity under which the
            // earlier score may have been sent. It must be copied before RemoveRow, after which
            // the index no longer names this row. The new row still counts as unsubmitted.
            row.mGuid = table->Row(old).mGuid;
            table->RemoveRow(old);
        }
    }
    table->Insert(row);
    SavePreferences();
}

int TQmHiscores::GetScoreCount(bool local) {
    if (!local) return mData->mServerTable.GetRowCount();
    TQmHiscoreTable* table = CurrentTable();
    return table ? table->GetRowCount() : 0;
}

// Copies out one row of the local or the server table. Null output pointers are skipped, and a
// false return leaves the outputs untouched.
bool TQmHiscores::GetScore(bool local, int i, int* rank, char* name, unsigned nameSize,
                           bool* anonymous, int* score, char* gameData, unsigned gameDataSize) {
    TQmHiscoreTable* table = local ? CurrentTable() : &mData->mServerTable;
    if (!table || !table->HasRow(i)) return false;
    TQmHiscoreRow const& row = table->Row(i);
    if (rank) *rank = row.mRank;
    CopyOut(name, nameSize, row.mName);
    if (anonymous) *anonymous = row.mAnonymous;
    if (score) *score = row.mScore;
    CopyOut(gameData, gameDataSize, row.mGameData);
    return true;
}

// Returns the first row of the player that qualifies, so the answer is the best one only while the
// local table stays ordered from high to low. kServerListRow is answered from the fetched list
// instead.
bool TQmHiscores::GetUserBestScore(EUserScore which, int* score, int* rank, char* gameData,
                                   unsigned size) {
    if (which == kServerListRow) return GetUserGlobalScore(score, rank, gameData, size);
    if (which != kBestUnsubmitted && which != kBestLocal) return false;
    TQmHiscoreTable* table = CurrentTable();
    if (!table) return false;
    for (int i = 0; i < table->GetRowCount(); ++i) {
        TQmHiscoreRow const& row = table->Row(i);
        if (row.mName != mData->mPlayerName) continue;
        // Rows already sent and rows marked local-only are passed over for kBestUnsubmitted;
        // kBestLocal accepts them.
        if (which == kBestUnsubmitted && (row.mSubmitted || row.mLocalOnly)) continue;
        if (score) *score = row.mScore;
        if (rank) *rank = row.mRank;
        CopyOut(gameData, size, row.mGameData);
        return true;
    }
    return false;
}

// Looks for the player's row in the last fetched list. A row the server flagged as the account's
// own wins; otherwise a row must carry the expected name and share a GUID with a local score,
// since a name alone could belong to someone else.
bool TQmHiscores::GetUserGlobalScore(int* score, int* rank, char* gameData, unsigned size) {
    TQmHiscoresData& d = *mData;
    TQmHiscoreTable const& server = d.mServerTable;
    if (server.GetRowCount() == 0) return false;
    auto answer = [&](TQmHiscoreRow const& row) {
        if (rank) *rank = row.mRank;
        if (score) *score = row.mScore;
        CopyOut(gameData, size, row.mGameData);
        return true;
    };
    if (server.HasRow(d.mAccountRow)) return answer(server.Row(d.mAccountRow));

    str name = d.mPlayerName;
    // The name to look for is the remembered account, else the name of the last submission, else
    // the player name.
    auto account = d.mAccounts.find(d.mPlayerName);
    if (account != d.mAccounts.end())
        name = account->second->mAccount;
    else if (!d.mOnlineUserName.empty())
        name = d.mOnlineUserName;

    TQmHiscoreTable* local = CurrentTable();
    if (!local) return false;
    for (int s = 0; s < server.GetRowCount(); ++s) {
        TQmHiscoreRow const& row = server.Row(s);
        if (row.mName != name || row.mGuid.empty()) continue;
        for (int l = 0; l < local->GetRowCount(); ++l) {
            TQmHiscoreRow const& mine = local->Row(l);
            if (mine.mGuid == row.mGuid) return answer(row);
            // Local scores run from high to low, and a shared GUID is expected at the same score
            // or higher. For a server row of 500 and local rows 800, 500 and 300, the search ends
            // at 300 and moves on to the next server row.
            if (mine.mScore < row.mScore) break;
        }
    }
    return false;
}

// --- medals ---

void TQmHiscores::KeepMedal(char const* name, EMedalType type, str gameData) {
    TQmHiscoresData& d = *mData;
    TQmMedalsTable* medals = CurrentMedals();
    if (!medals) {
        auto created = std::make_unique<TQmMedalsTable>();
        // The raw pointer stays valid after the move, because moving a unique_ptr does not move
        // the table it owns.
        medals = created.get();
        d.mMedals[d.mPlayerName] = std::move(created);
    }
    str medalName = name ? name : "";
    str typeText = type == kMedalPerGame ? "game" : "type";
    for (TQmMedal const& medal : medals->mMedals) {
        if (medal.mName != medalName || medal.mType != typeText) continue;
        // A per-game medal is a duplicate whatever mode it was first earned in; a per-mode medal
        // only within the same mode. Earned in modes A and B, a per-mode medal is stored twice and
        // a per-game one once, with mode A. The game data of a duplicate is dropped.
        if (type == kMedalPerGame || medal.mMode == d.mGameMode) return;
    }
    medals->mMedals.push_back(TQmMedal{medalName, typeText, d.mGameMode, gameData, false});
    SavePreferences();
}

int TQmHiscores::GetNumMedalsEarned() {
    TQmMedalsTable* medals = CurrentMedals();
    return medals ? static_cast<int>(medals->mMedals.size()) : 0;
}

// Counts medals that are neither submitted nor local-only, so the figure can be lower than
// GetNumMedalsEarned.
int TQmHiscores::GetNumMedalsToSubmit() {
    TQmMedalsTable* medals = CurrentMedals();
    if (!medals) return 0;
    return static_cast<int>(std::count_if(medals->mMedals.begin(), medals->mMedals.end(),
                                          [](TQmMedal const& m) { return !m.mSubmitted && !m.mLocalOnly; }));
}

bool TQmHiscores::GetEarnedMedalInfo(int i, str* name, EMedalType* type, str* mode, str* gameData) {
    TQmMedalsTable* medals = CurrentMedals();
    if (!medals || i < 0 || i >= static_cast<int>(medals->mMedals.size())) return false;
    TQmMedal const& medal = medals->mMedals[static_cast<size_t>(i)];
    if (name) *name = medal.mName;
    // Any stored type text other than "game" reads back as a per-mode medal.
    if (type) *type = medal.mType == "game" ? kMedalPerGame : kMedalPerMode;
    if (mode) *mode = medal.mMode;
    if (gameData) *gameData = medal.mGameData;
    return true;
}

// --- accounts and submissions ---

bool TQmHiscores::GetRememberedUserInfo(str* account, str* password) {
    // The lookup is by player profile name, which can differ from the online account name it
    // returns.
    auto found = mData->mAccounts.find(mData->mPlayerName);
    if (found == mData->mAccounts.end()) return false;
    if (account) *account = found->second->mAccount;
    if (password) *password = found->second->mPassword;
    return true;
}

// Keeps one account per player profile. Declining to remember also erases an account stored
// earlier. This changes the map in memory; writing it out is left to SavePreferences.
void TQmHiscores::UpdateRememberedAccount(str const& userName, str const& password, bool remember) {
    TQmHiscoresData& d = *mData;
    if (!remember) {
        d.mAccounts.erase(d.mPlayerName);
        return;
    }
    auto& entry = d.mAccounts[d.mPlayerName];
    // operator[] leaves a null pointer for a new player, so the entry needs an object before its
    // fields are set.
    if (!entry) entry = std::make_unique<TQmHiscoreUserInfo>();
    entry->mPlayer = d.mPlayerName;
    entry->mAccount = userName;
    entry->mPassword = password;
}

// Checks the name, then picks the request by mode bits. Mode 3 holds both bits and takes the score
// branch with medals added; mode 2 sends medals alone. True means a request was started, and its
// outcome comes from GetServerRequestStatus.
bool TQmHiscores::SubmitData(str userName, str password, bool remember, ESubmitMode mode) {
    if (!SafeString(userName)) {
        WriteDbg("ERROR -------- ERROR -------- Invalid User name %s", userName.c_str());
        return false;
    }
    if (mode & kSubmitScore)
        return SubmitDataToServer(userName.c_str(), password.c_str(), remember,
                                  (mode & kSubmitMedals) != 0);
    if (mode & kSubmitMedals) {
        TQmMedalsTable* medals = CurrentMedals();
        if (!medals || medals->SendableCount() == 0) return false;
        // SubmissionStatus marks this table's medals once a good reply arrives. If nothing was
        // started the pointer is cleared again, or a later reply would mark medals that were not
        // sent.
        mData->mPendingMedals = medals;
        bool started = SubmitMedalsToServer(medals->GenerateServerString(true).c_str(),
                                            userName.c_str(), password.c_str(), remember);
        if (!started) mData->mPendingMedals = nullptr;
        return started;
    }
    return false;
}
