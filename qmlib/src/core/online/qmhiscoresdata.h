// The private state of TQmHiscores, shared by its service, file and server parts.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "files/encrypt.h"
#include "online/qmhiscores.h"
#include "online/simplehttp.h"

struct TQmHiscores::TQmHiscoresData {
    enum ERequestKind { kSubmission = 0, kScoreList = 1, kCategoryList = 2 };

    str mGameHandle;
    str mKeyText;
    str mLanguage = "en";
    str mVersion;
    str mPlayerName;
    str mGameMode;
    int mRequestKind = kSubmission;
    TSimpleHttp mHttp;
    std::vector<std::pair<str, str>> mCategories;  // server table id, display name
    str mServerAddress;
    str mErrorText;
    str mReplyText;
    str mOnlineUserName;
    TQmHiscoreTable mServerTable;
    int mAccountRow = -1;
    std::map<str, std::unique_ptr<TQmHiscoreTable>> mLocalTables;
    std::map<str, std::unique_ptr<TQmMedalsTable>> mMedals;
    std::map<str, std::unique_ptr<TQmHiscoreUserInfo>> mAccounts;
    TQmHiscoreTable* mPendingTable = nullptr;   // rows marked submitted by a good reply
    TQmMedalsTable* mPendingMedals = nullptr;   // medals marked submitted by a good reply
    bool mLanguageFixed = false;
    str mDefaultError;
    std::unique_ptr<TEncrypt> mCipher;
    bool mPersistent = false;
    // The file on disk could not be read; it is moved aside before it is written over.
    bool mFileDamaged = false;
};
