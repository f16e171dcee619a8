// TStringTable: the texts shown to the player, looked up by label. Tables are spreadsheets saved
// as XML (one row per label: the label cell, then the text cell), plain or "ZXML" compressed, and
// are read by a fast scan of the rows rather than by the XML reader. Texts may hold numbered
// parameters (%1%), references to other labels (%label%) and "%%" for a percent sign.
#pragma once

#include <list>
#include <map>

#include "foundation/str.h"

class TStringTable {
public:
    TStringTable() = default;

    // Empties the table, then merges the file.
    bool LoadStringTable(str resourceName);
    // Adds the rows of a file; a label already present takes the new text. False when the file
    // cannot be opened or its compressed form cannot be unpacked.
    bool MergeStringTable(str resourceName);
    // Adds the rows of spreadsheet XML text held in memory (n bytes, plain text).
    void MergeRows(char const* text, unsigned long n);

    // The label's text with its % forms replaced, or "#####" when the label, a label it refers
    // to or a parameter it names is missing. Parameter values are inserted as they are.
    str GetString(str label, unsigned int count, str* params);
    str GetString(str label, str p1 = str(), str p2 = str(), str p3 = str(), str p4 = str(),
                  str p5 = str());

    // Appends the labels beginning with "FLASH_", or when there are none, the labels of the
    // form flash<n>_<n>.
    void GetFlashStrings(std::list<str>& out);

    bool Has(str const& label) const { return mEntries.count(label) != 0; }
    size_t Size() const { return mEntries.size(); }

    // When true, failed lookups write no debug line (the scenes' own tables).
    bool mQuiet = false;

private:
    bool Expand(str const& label, str const& text, unsigned int count, str const* params,
                str* out);
    bool Resolve(str const& reference, unsigned int count, str const* params, str* out);
    // A parameter value with its own "%%" and "%label%" forms resolved.
    str ParameterValue(str const& value) const;
    str Missing(str const& label);

    std::map<str, str> mEntries;
};

// The start-up load of the main table: "strings.xml", then every "user:" and then every
// "common:" file whose name begins with "string" and contains ".xml". True when "strings.xml"
// was loaded (the platform then switches label lookup on in the window manager).
bool LoadStartupStringTables(TStringTable& table);
