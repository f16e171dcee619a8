// The tables of the hiscore service: score rows and score tables (local per game mode, or the
// last list from the server), a player's medal list and a remembered online account.
#pragma once

#include <vector>

#include "foundation/str.h"

struct TQmHiscoreRow {
    int mRank = 0;  // 1-based; equal scores share a rank
    int mScore = 0;
    str mName;
    str mGameData;    // free text the game attaches
    str mServerData;  // an XML fragment sent inside a submission
    str mVersion;
    bool mAnonymous = true;
    bool mSubmitted = false;
    str mGuid;  // 32 lower-case hexadecimal digits
    // Kept from a damaged file: the player's own, never sent (its checksum no longer vouched
    // that the score is the one the game wrote).
    bool mLocalOnly = false;
};

// Rows in descending score order; a local table never holds more than kMaxRows.
class TQmHiscoreTable {
public:
    static constexpr int kMaxRows = 500;

    explicit TQmHiscoreTable(str name = str()) : mName(name) {}

    str const& GetName() const { return mName; }
    int GetRowCount() const { return static_cast<int>(mRows.size()); }
    TQmHiscoreRow& Row(int i) { return mRows[static_cast<size_t>(i)]; }
    TQmHiscoreRow const& Row(int i) const { return mRows[static_cast<size_t>(i)]; }
    bool HasRow(int i) const { return i >= 0 && i < GetRowCount(); }

    // Index of the first row with that name, or -1; with sendableOnly, of the first such row
    // that a submission may send.
    int FindName(str const& name, bool sendableOnly = false) const;
    void RemoveRow(int i);
    // Puts the row in front of the first row with a lower score, so equal scores keep the
    // older entry first; a row that would land beyond kMaxRows is dropped, and so are rows
    // pushed past it. Ranks are recomputed.
    void Insert(TQmHiscoreRow const& row);
    // Appends as read, ignoring the order; for reading files and replies.
    void Append(TQmHiscoreRow const& row) { mRows.push_back(row); }
    // Cuts the table to its first kMaxRows rows.
    void Limit();
    void Clear() { mRows.clear(); }
    // Equal scores share a rank; the next lower score takes its position (1, 2, 2, 4).
    void RecomputeRanks();

private:
    str mName;
    std::vector<TQmHiscoreRow> mRows;
};

struct TQmMedal {
    str mName;
    str mType;  // "game": earned once per game; "type": once per game mode
    str mMode;  // the game mode current when the medal was kept
    str mGameData;
    bool mSubmitted = false;
    bool mLocalOnly = false;  // kept from a damaged file, as a row's
};

// A player's medals in the order they were kept.
class TQmMedalsTable {
public:
    std::vector<TQmMedal> mMedals;

    void MarkAsSubmitted();
    // The medals that a submission may send: all but those kept from a damaged file.
    int SendableCount() const;
    // The medal elements of a submission: <medal name="..." per="..."/> for each sendable
    // medal, and a "type" attribute holding the mode for per-mode medals when withType is set.
    str GenerateServerString(bool withType) const;
};

// The online account a player asked the game to remember.
struct TQmHiscoreUserInfo {
    str mPlayer;
    str mAccount;
    str mPassword;
};
