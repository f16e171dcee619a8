// The hiscore server protocol: form POSTs for the category list ("tables"), a score list
// ("get"), a score submission ("submit") and a medal submission ("medals"), submissions carried
// as enciphered Base64 XML; replies are XML documents under a "hiscore" element.
#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/debug.h"
#include "foundation/platformbase.h"
#include "online/qmhiscores.h"
#include "online/qmhiscoresdata.h"
#include "files/xmlnode.h"
#include "files/xmlwholedocument.h"

namespace {
// Turns hiscore calls into web requests and their replies back into tables, categories and status
// codes. A request method fills the shared mHttp between BeginRequest and SendRequest, which also
// notes the request kind. The caller then polls GetServerRequestStatus, which uses that kind to
// choose the parser once the transfer is done. Submissions also leave pointers to the score table
// and medals awaiting confirmation, and SubmissionStatus marks them after a good reply. As the
// kind, reply text and pending pointers exist once, requests must run one after another.
constexpr char kProtocolVersion[] = "1.0";
constexpr char kNumScores[] = "500";
constexpr char kDeclaration[] = "<?xml version=\"1.0\"?>\n";
constexpr char kUnableToConnect[] = "Unable to connect to server. Please try again later.";
// This text and kMissingType are searched for in the raw reply, so they have to match the server's
// wording exactly.
constexpr char kInvalidAccount[] = "hiscore.error.invalidUsernameOrPassword";
constexpr char kMissingType[] = "Missing required parameter: type";
constexpr char kBadModeMessage[] = "Score request failed because game mode is not valid";
constexpr char kNoCategoriesMessage[] =
    "Score request failed because no category information has been received yet";

// The payload enciphered, as Base64 text.
str Encode(TEncrypt& cipher, str const& payload) {
    // The first call, without a buffer, asks for the size needed; the second writes the text. A
    // size of zero yields an empty string.
    unsigned int need = cipher.EncryptBinary(payload.c_str(), payload.length(), nullptr, 0, true);
    if (need == 0) return str();
    std::vector<char> text(need, '\0');
    cipher.EncryptBinary(payload.c_str(), payload.length(), text.data(), need, true);
    // The buffer starts zero-filled and strnlen stops at the first zero, so neither a counted
    // terminator nor an unused tail gets into the string.
    return str(text.data(), strnlen(text.data(), text.size()));
}

// Cuts the text from the first end tag on and appends the insert and the end tag.
str InsertBeforeEnd(str const& text, char const* endTag, str const& insert) {
    // Because the end tag is put back, inserts can be chained. With "]" as the tag, "[a]" plus "b"
    // gives "[ab]", and adding "c" to that gives "[abc]". Anything after the first end tag is
    // dropped.
    unsigned int at = text.find(str(endTag));
    str head = at == str::npos ? text : text.substr(0, static_cast<int>(at));
    return head + insert + endTag;
}

bool Contains(str const& text, char const* needle) { return text.find(str(needle)) != str::npos; }
}  // namespace

void FillInErrorMessage(char* buffer, int size, str text, str defaultText) {
    if (!buffer || size < 1) return;
    // The mixed conditional yields a temporary string, and binding it to a const reference keeps
    // it alive to the end of the function.
    str const& chosen = !text.empty() ? text : !defaultText.empty() ? defaultText : str(kUnableToConnect);
    size_t n = std::min<size_t>(chosen.length(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, chosen.c_str(), n);
    buffer[n] = '\0';
}

// --- starting requests ---

void TQmHiscores::BeginRequest() {
    // Every request passes through here first, as Init sets the address before arguments are
    // added.
    TQmHiscoresData& d = *mData;
    d.mHttp.Init(d.mServerAddress.c_str(), true, nullptr);
    d.mHttp.AddArg("lang", d.mLanguage.c_str());
    d.mHttp.AddArg("ver", kProtocolVersion);
}

void TQmHiscores::SendRequest(int kind) {
    mData->mHttp.DoRequest(0);
    // The parser is chosen by this value, not by the content of the reply, so it must agree with
    // the action that was sent.
    mData->mRequestKind = kind;
}

void TQmHiscores::SendSubmission(char const* action, char const* field, str const& payload) {
    TQmHiscoresData& d = *mData;
    BeginRequest();
    d.mHttp.AddArg("game", d.mGameHandle.c_str());
    d.mHttp.AddArg("action", action);
    // The temporary from Encode lives until the end of this statement, so its c_str() is valid for
    // the duration of AddArg.
    d.mHttp.AddArg(field, Encode(*d.mCipher, payload).c_str());
    SendRequest(TQmHiscoresData::kSubmission);
}

void TQmHiscores::RequestCategoryInformation() {
    TQmHiscoresData& d = *mData;
    BeginRequest();
    d.mHttp.AddArg("action", "tables");
    d.mHttp.AddArg("game", d.mGameHandle.c_str());
    SendRequest(TQmHiscoresData::kCategoryList);
}

void TQmHiscores::RequestScores(int category) {
    TQmHiscoresData& d = *mData;
    BeginRequest();
    d.mHttp.AddArg("action", "get");
    d.mHttp.AddArg("game", d.mGameHandle.c_str());
    d.mHttp.AddArg("type", d.mGameMode.c_str());
    // A category index outside the list, such as -1, sends the request without a "table" argument.
    // With three categories, 0 to 2 send the matching server table id.
    if (category >= 0 && category < static_cast<int>(d.mCategories.size()))
        d.mHttp.AddArg("table", d.mCategories[static_cast<size_t>(category)].first.c_str());
    d.mHttp.AddArg("numScores", kNumScores);
    if (!d.mOnlineUserName.empty()) d.mHttp.AddArg("username", d.mOnlineUserName.c_str());
    SendRequest(TQmHiscoresData::kScoreList);
}

// Sends one score of the current player and mode, with medals if asked. When there is no score to
// send, it falls back to a medal request, or returns false if medals were not asked for or none
// can be sent. The pending pointers are set here for SubmissionStatus to act on.
bool TQmHiscores::SubmitDataToServer(char const* userName, char const* password, bool remember,
                                     bool withMedals) {
    TQmHiscoresData& d = *mData;
    d.mPendingMedals = nullptr;
    // This points into mLocalTables, so the mode's table must not be replaced while the request
    // runs. RecordScore respects this by adding rows to an existing table.
    d.mPendingTable = CurrentTable();
    int best = d.mPendingTable ? d.mPendingTable->FindName(d.mPlayerName, true) : -1;
    if (best < 0) {
        TQmMedalsTable* medals = withMedals ? CurrentMedals() : nullptr;
        if (!medals || medals->SendableCount() == 0) return false;
        d.mPendingMedals = medals;
        bool started = SubmitMedalsToServer(medals->GenerateServerString(true).c_str(), userName,
                                            password, remember);
        if (!started) d.mPendingMedals = nullptr;
        return started;
    }

    TQmHiscoreRow const& row = d.mPendingTable->Row(best);
    str user = userName ? userName : "";
    str secret = password ? password : "";
    // An empty password means an anonymous submission: no password attribute, no online name kept,
    // no medals attached and no account remembered.
    bool anonymous = secret.empty();
    TXmlNode score("score");
    // The GUID is what later links a row of the fetched list to this local score in
    // GetUserGlobalScore.
    score.SetAttribute("guid", row.mGuid.c_str());
    score.SetAttribute("name", user.c_str());
    if (!anonymous) score.SetAttribute("password", secret.c_str());
    score.SetAttribute("type", d.mGameMode.c_str());
    if (!d.mGameHandle.empty()) score.SetAttribute("game", d.mGameHandle.c_str());
    score.SetAttribute("score", row.mScore);
    if (!row.mGameData.empty()) score.SetAttribute("data", row.mGameData.c_str());
    if (!row.mVersion.empty()) score.SetAttribute("ver", row.mVersion.c_str());
    str payload = str(kDeclaration) + score.AsString();
    // Server data goes in as markup and is not escaped, so whoever passes it to LogScore must
    // supply complete XML elements.
    if (!row.mServerData.empty()) payload = InsertBeforeEnd(payload, "</score>", row.mServerData);

    d.mOnlineUserName = anonymous ? str() : user;
    if (withMedals && !anonymous) {
        if (TQmMedalsTable* medals = CurrentMedals()) {
            str elements = medals->GenerateServerString(false);
            if (!elements.empty()) {
                // The previous insert restored the end tag, so the medals land after the server
                // data inside the same "score" element.
                payload = InsertBeforeEnd(payload, "</score>", elements);
                // Set only when medals really are in the payload; otherwise a good reply to the
                // score alone would mark them as submitted.
                d.mPendingMedals = medals;
            }
        }
    }

    SendSubmission("submit", "score", payload);
    // For an anonymous submission the flag passed is false, which erases any account stored for
    // this player.
    UpdateRememberedAccount(user, secret, remember && !anonymous);
    return true;
}

// Sends ready-made medal elements under a named account. It leaves mPendingMedals alone: the
// caller sets it beforehand and clears it when this returns false.
bool TQmHiscores::SubmitMedalsToServer(char const* medalElements, char const* userName,
                                       char const* password, bool remember) {
    TQmHiscoresData& d = *mData;
    if (!SafeString(str(userName))) {
        WriteDbg("ERROR -------- ERROR -------- Invalid User name %s", userName);
        return false;
    }
    if (!medalElements || !userName || !password) return false;
    TXmlNode medals("medals");
    medals.SetAttribute("name", userName);
    medals.SetAttribute("password", password);
    if (!d.mGameHandle.empty()) medals.SetAttribute("game", d.mGameHandle.c_str());
    str payload = InsertBeforeEnd(str(kDeclaration) + medals.AsString(), "</medals>", medalElements);
    d.mOnlineUserName = userName;

    SendSubmission("medals", "medals", payload);
    UpdateRememberedAccount(userName, password, remember);
    return true;
}

// --- categories ---

int TQmHiscores::GetCategoryCount() { return static_cast<int>(mData->mCategories.size()); }

// The index is the one RequestScores takes, so a name shown from here can be turned straight into
// a request. A long name is cut to size - 1 bytes.
bool TQmHiscores::GetCategoryName(int i, char* buffer, unsigned size) {
    auto const& categories = mData->mCategories;
    if (!buffer || size == 0 || i < 0 || i >= static_cast<int>(categories.size())) return false;
    str const& name = categories[static_cast<size_t>(i)].second;
    size_t n = std::min<size_t>(name.length(), size - 1);
    std::memcpy(buffer, name.c_str(), n);
    buffer[n] = '\0';
    return true;
}

// --- replies ---

bool TQmHiscores::ParseReturnForErrors(TXmlNode& document, TXmlNode** root) {
    // Shared first step of the reply parsers. True means a "hiscore" element without a "message"
    // or "protocolError" child. On failure mErrorText holds the text to show, or stays empty so
    // that FillInErrorMessage falls back to a default. The root points into the caller's document,
    // which must outlive its use.
    TQmHiscoresData& d = *mData;
    d.mErrorText = str();
    // A reply cut short can still hold a "hiscore" element: it fails like any unreadable one.
    bool whole = IsWholeXmlDocument(d.mReplyText.c_str(), d.mReplyText.length());
    if (whole) document.ParseString(d.mReplyText.c_str(), d.mReplyText.length());
    *root = whole ? document.GetChild("hiscore") : nullptr;
    if (!*root) {
        if (!whole) WriteDbg("HiScore reply is not a whole XML document (%u bytes)", d.mReplyText.length());
        WriteDbg("HiScore XML parsing error!");
        return false;
    }
    bool good = true;
    if (TXmlNode* message = (*root)->GetChild("message")) {
        d.mErrorText = message->GetContent();
        WriteDbg("HiScore User Message: %s", d.mErrorText.c_str());
        good = false;
    }
    if (TXmlNode* protocolError = (*root)->GetChild("protocolError")) {
        str text = protocolError->GetContent();
        WriteDbg("HiScore Protocol Error: %s", text.c_str());
        // Without the verbose setting a protocol error is logged but not shown. When the reply has
        // both elements, the user message is kept unless verbose mode replaces it.
        if (TPlatformBase::GetConfig(kVerboseKey, str()) == "1" && !text.empty()) d.mErrorText = text;
        good = false;
    }
    return good;
}

bool TQmHiscores::ParseCategoryData() {
    TQmHiscoresData& d = *mData;
    // The old list goes before the reply is checked, so a failed reply leaves no categories, and
    // RequestScores then sends no "table" argument.
    d.mCategories.clear();
    TXmlNode document;
    TXmlNode* root = nullptr;
    if (!ParseReturnForErrors(document, &root)) return false;
    TXmlNode* tables = root->GetChild("tables");
    if (!tables) return false;
    tables->ResetChildren();
    str name;
    TXmlNode* child = nullptr;
    while (tables->GetNextChild(&name, &child))
        if (name == "table")
            d.mCategories.emplace_back(child->GetAttribute("table"), child->GetAttribute("name"));
    return true;
}

bool TQmHiscores::ParseScoreData() {
    TQmHiscoresData& d = *mData;
    // Clearing the rows and the account index together keeps the index from pointing into an
    // earlier list. After a failed reply GetUserGlobalScore finds an empty table and returns
    // false.
    d.mServerTable.Clear();
    d.mAccountRow = -1;
    TXmlNode document;
    TXmlNode* root = nullptr;
    if (!ParseReturnForErrors(document, &root)) return false;
    TXmlNode* scores = root->GetChild("scores");
    if (!scores) {
        WriteDbg("HiScores parsed incorrectly");
        return false;
    }
    scores->ResetChildren();
    str name;
    TXmlNode* child = nullptr;
    while (scores->GetNextChild(&name, &child)) {
        if (name != "score") continue;
        TQmHiscoreRow row;
        row.mName = child->GetAttribute("name");
        row.mGameData = child->GetAttribute("data");
        row.mServerData = child->GetAttribute("serverData");
        row.mVersion = child->GetAttribute("ver");
        row.mGuid = child->GetAttribute("guid");
        row.mAnonymous = child->GetAttribute("anonymous") == "true";
        row.mScore = child->GetAttribute("score").to_int();
        row.mRank = child->GetAttribute("rank").to_int();
        row.mSubmitted = false;
        // The index is taken before the row is appended, when the row count equals the position it
        // will get: with two rows stored, a flagged third gives 2. The first flagged row wins.
        if (d.mAccountRow < 0 && child->GetAttribute("account") == "true")
            d.mAccountRow = d.mServerTable.GetRowCount();
        d.mServerTable.Append(row);
    }
    return true;
}

// Settles a submission: on success it marks what was sent and saves, on failure it fills in the
// message.
int TQmHiscores::SubmissionStatus(char* message, unsigned size, bool* accepted) {
    TQmHiscoresData& d = *mData;
    TXmlNode document;
    TXmlNode* root = nullptr;
    if (!ParseReturnForErrors(document, &root)) {
        FillInErrorMessage(message, static_cast<int>(size), d.mErrorText, d.mDefaultError);
        // The server refused the name or password, so the stored account is dropped and
        // GetRememberedUserInfo stops offering it.
        if (Contains(d.mReplyText, kInvalidAccount)) d.mAccounts.erase(d.mPlayerName);
        return kRequestFailed;
    }
    // A "medals" element identifies the reply to a medal request. No score was sent, so the rows
    // stay as they are and accepted is false.
    if (root->GetChild("medals")) {
        if (accepted) *accepted = false;
    } else {
        if (d.mPendingTable) {
            for (int i = 0; i < d.mPendingTable->GetRowCount(); ++i) {
                TQmHiscoreRow& row = d.mPendingTable->Row(i);
                // Marking covers the player's lesser scores too: after 900 is sent, a stored 700
                // is no longer offered as unsubmitted. Local-only rows are left out.
                if (row.mName == d.mPlayerName && !row.mLocalOnly) row.mSubmitted = true;
            }
        }
        SavePreferences();
        // The request can succeed without the score being accepted; the "score" element in the
        // reply tells the two apart.
        if (accepted) *accepted = root->GetChild("score") != nullptr;
    }
    if (d.mPendingMedals) {
        d.mPendingMedals->MarkAsSubmitted();
        // Cleared so that a further poll of the same reply does not mark the medals again.
        d.mPendingMedals = nullptr;
        SavePreferences();
    }
    return kRequestDone;
}

// Meant to be called repeatedly until it stops returning kRequestPending. The message is written
// only on failure, and accepted only by a submission that succeeded.
int TQmHiscores::GetServerRequestStatus(char* message, unsigned size, bool* accepted) {
    TQmHiscoresData& d = *mData;
    int status = d.mHttp.GetStatus();
    if (status == TSimpleHttp::kRunning) return kRequestPending;
    if (status != TSimpleHttp::kDone) {
        // The transfer itself failed, so there is no reply to parse and the message is the default
        // one.
        FillInErrorMessage(message, static_cast<int>(size), str(), d.mDefaultError);
        return kRequestFailed;
    }
    char const* contents = d.mHttp.GetContents();
    // Missing contents become an empty text, which the parsers then handle as an unreadable reply.
    d.mReplyText = contents ? contents : "";
    switch (d.mRequestKind) {
        case TQmHiscoresData::kScoreList:
            if (ParseScoreData()) return kRequestDone;
            // These two causes replace whatever text the reply gave. The mode check comes first,
            // so an invalid mode is reported even when no categories have been received.
            if (Contains(d.mReplyText, kMissingType))
                d.mErrorText = kBadModeMessage;
            else if (d.mCategories.empty())
                d.mErrorText = kNoCategoriesMessage;
            FillInErrorMessage(message, static_cast<int>(size), d.mErrorText, d.mDefaultError);
            return kRequestFailed;
        case TQmHiscoresData::kCategoryList:
            if (ParseCategoryData()) return kRequestDone;
            FillInErrorMessage(message, static_cast<int>(size), d.mErrorText, d.mDefaultError);
            return kRequestFailed;
        case TQmHiscoresData::kSubmission:
            return SubmissionStatus(message, size, accepted);
        default:
            return kRequestDone;
    }
}
