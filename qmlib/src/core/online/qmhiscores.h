// TQmHiscores: everything the game knows about scores and medals. One local score table per
// game mode shared by every player profile, each player's medals and remembered online
// account (all kept in the encrypted "user:hiscore.dat"), the category list and the last score
// list fetched from the hiscore server, and the one server request in flight. Main thread only;
// nothing waits on the network: a request is started, then polled.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "online/qmhiscoretable.h"
#include "foundation/safestring.h"
#include "foundation/str.h"

class TSaveGenerations;
class TXmlNode;

class TQmHiscores {
public:
    enum EProperty { kLanguage = 0, kPlayerName = 1, kGameMode = 2 };
    enum EMedalType { kMedalPerGame = 0, kMedalPerMode = 1 };
    enum EUserScore { kBestUnsubmitted = 0, kServerListRow = 1, kBestLocal = 2 };
    enum ESubmitMode { kSubmitScore = 1, kSubmitMedals = 2, kSubmitScoreAndMedals = 3 };
    // GetServerRequestStatus results.
    enum ERequestStatus { kRequestDone = 0, kRequestPending = 1, kRequestFailed = 2 };

    // The setting holding the server address, and its value when the setting is absent.
    static char const* const kServerAddressKey;
    static char const* const kDefaultServerAddress;
    // "1" makes a reply's protocol error the message shown.
    static char const* const kVerboseKey;

    // Loads "user:hiscore.dat" and reads "hiscore.xml" and "hiscoreserver.txt" from the working
    // folder. Without persistence the hiscore file is never written.
    explicit TQmHiscores(bool persistent);
    ~TQmHiscores();
    TQmHiscores(TQmHiscores const&) = delete;
    TQmHiscores& operator=(TQmHiscores const&) = delete;

    void SetProperty(EProperty which, str value);

    // Local scores.
    void LogScore(int score, bool keepBest, char const* gameData = nullptr,
                  char const* serverData = nullptr);
    void KeepScore(int score, bool keepBest, char const* gameData = nullptr);
    void RecordScore(int score, bool keepBest, char const* gameData, char const* serverData);
    int GetScoreCount(bool local);
    bool GetScore(bool local, int i, int* rank, char* name, unsigned nameSize, bool* anonymous,
                  int* score, char* gameData, unsigned gameDataSize);
    bool GetUserBestScore(EUserScore which, int* score, int* rank, char* gameData, unsigned size);
    bool GetUserGlobalScore(int* score, int* rank, char* gameData, unsigned size);

    // Medals of the current player.
    void KeepMedal(char const* name, EMedalType type, str gameData);
    int GetNumMedalsEarned();
    int GetNumMedalsToSubmit();
    bool GetEarnedMedalInfo(int i, str* name, EMedalType* type, str* mode, str* gameData);

    // Accounts and server requests.
    bool GetRememberedUserInfo(str* account, str* password);
    bool SubmitData(str userName, str password, bool remember, ESubmitMode mode);
    bool SubmitDataToServer(char const* userName, char const* password, bool remember,
                            bool withMedals);
    bool SubmitMedalsToServer(char const* medalElements, char const* userName,
                              char const* password, bool remember);
    void RequestCategoryInformation();
    void RequestScores(int category);
    int GetCategoryCount();
    bool GetCategoryName(int i, char* buffer, unsigned size);
    // 1 while the request runs, 0 when done, 2 when it failed with the message copied.
    int GetServerRequestStatus(char* message, unsigned size, bool* accepted);

    // The hiscore file.
    void SavePreferences();
    void LoadPreferences();
    void ParseRememberedUserPreferences(char const* xml);
    void ParseSavedLocalScores(char const* xml);
    void ParseSavedMedals(char const* xml);

    str GetServerAddress() const;

private:
    struct TQmHiscoresData;

    // The file: a damaged one is set aside and the previous generation ("hiscore.dat.1") read
    // instead; only without a good one is what still reads of the damaged file kept.
    void TakeFileText(char const* text);
    bool LoadPreviousGeneration(TSaveGenerations const& generations);
    void SetDamagedFileAside();
    void RescueDamagedFile(std::vector<unsigned char> const& bytes);

    void ReadSettingsFile();
    void ApplyServerOverride();
    void UpdateRememberedAccount(str const& userName, str const& password, bool remember);
    void BeginRequest();
    void SendRequest(int kind);
    // Sends the payload, enciphered, as the argument `field` of a submission of that action.
    void SendSubmission(char const* action, char const* field, str const& payload);
    // Each parses the reply text; root receives the "hiscore" element when there is one.
    bool ParseReturnForErrors(TXmlNode& document, TXmlNode** root);
    bool ParseCategoryData();
    bool ParseScoreData();
    int SubmissionStatus(char* message, unsigned size, bool* accepted);
    TQmMedalsTable* CurrentMedals();
    TQmHiscoreTable* CurrentTable();

    std::unique_ptr<TQmHiscoresData> mData;
};

// The table of that name, or null.
TQmHiscoreTable* GetCurrentLocalTable(std::map<str, std::unique_ptr<TQmHiscoreTable>>& tables,
                                      char const* modeName);

// Copies text, else defaultText, else "Unable to connect to server. Please try again later.",
// at most size - 1 characters, always terminated.
void FillInErrorMessage(char* buffer, int size, str text, str defaultText);
