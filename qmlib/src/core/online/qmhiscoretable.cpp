// Score tables kept in descending order with shared ranks, and the medal list's server text.
#include "online/qmhiscoretable.h"

#include <algorithm>

// Keeps score rows sorted with shared ranks and turns a medal list into XML elements. Insert finds
// a row's place by linear search, cuts the table through Limit and then renumbers it, so both the
// search and the ranks rely on rows already being in descending order. Rows and medals marked
// local only stay in their lists, but FindName can skip them and the medal methods leave them out.
int TQmHiscoreTable::FindName(str const& name, bool sendableOnly) const {
    for (int i = 0; i < GetRowCount(); ++i) {
        TQmHiscoreRow const& row = mRows[static_cast<size_t>(i)];
        if (row.mName == name && !(sendableOnly && row.mLocalOnly)) return i;
    }
    return -1;
}

// An index out of range is ignored. The remaining rows keep their old ranks until RecomputeRanks
// or the next Insert.
void TQmHiscoreTable::RemoveRow(int i) {
    if (HasRow(i)) mRows.erase(mRows.begin() + i);
}

void TQmHiscoreTable::Insert(TQmHiscoreRow const& row) {
    size_t position = 0;
    while (position < mRows.size() && mRows[position].mScore >= row.mScore) ++position;
    // A full table grows to 501 rows for a moment and Limit drops the last one; position 500 is
    // refused outright.
    if (position < static_cast<size_t>(kMaxRows)) {
        mRows.insert(mRows.begin() + static_cast<long>(position), row);
        Limit();
    }
    RecomputeRanks();
}

void TQmHiscoreTable::Limit() {
    if (mRows.size() > static_cast<size_t>(kMaxRows)) mRows.resize(kMaxRows);
}

void TQmHiscoreTable::RecomputeRanks() {
    for (size_t i = 0; i < mRows.size(); ++i) {
        // The previous row's rank was set earlier in this same pass, so a run of ties passes one
        // rank along.
        bool tied = i > 0 && mRows[i].mScore == mRows[i - 1].mScore;
        mRows[i].mRank = tied ? mRows[i - 1].mRank : static_cast<int>(i) + 1;
    }
}

void TQmMedalsTable::MarkAsSubmitted() {
    for (TQmMedal& medal : mMedals)
        if (!medal.mLocalOnly) medal.mSubmitted = true;
}

int TQmMedalsTable::SendableCount() const {
    return static_cast<int>(std::count_if(mMedals.begin(), mMedals.end(),
                                          [](TQmMedal const& medal) { return !medal.mLocalOnly; }));
}

namespace {
// Names are the game's own texts; the four characters that would end the attribute or the
// element early are escaped so the element stays well-formed. Other texts pass unchanged.
str AttributeText(str const& text) {
    str out;
    for (unsigned int i = 0; i < text.length(); ++i) {
        switch (text[i]) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += text[i];
        }
    }
    return out;
}

// Only the value is escaped; the name goes out as it stands and must already be a valid attribute
// name.
void AddAttribute(str& out, char const* name, str const& value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += AttributeText(value);
    out += '"';
}
}  // namespace

str TQmMedalsTable::GenerateServerString(bool withType) const {
    str out;
    for (TQmMedal const& medal : mMedals) {
        if (medal.mLocalOnly) continue;
        out += "<medal";
        AddAttribute(out, "name", medal.mName);
        AddAttribute(out, "per", medal.mType);
        if (withType && medal.mType == "type") AddAttribute(out, "type", medal.mMode);
        out += "/>";
    }
    return out;
}
