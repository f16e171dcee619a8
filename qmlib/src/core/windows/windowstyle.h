// TWindowStyle: the typed reader of a window description table. A tag the description does not
// set is taken from the current default style (the Lua global gCurrentDefaultStyle) and from
// that style's chain of "parent" styles, so a dialog sets fonts, colours and sounds once.
#pragma once

#include "foundation/str.h"
#include "foundation/vecmath.h"

class TLuaTable;
class TLuaFunction;

class TWindowStyle {
public:
    // The style reads the table but does not own it.
    explicit TWindowStyle(TLuaTable* table) : mTable(table) {}
    virtual ~TWindowStyle() = default;

    double GetNumber(str const& tag, double defaultValue) const;
    int GetInt(str const& tag, int defaultValue) const;
    str GetString(str const& tag, str const& defaultValue) const;
    bool GetBool(str const& tag, bool defaultValue) const;
    TColor GetColor(str const& tag, TColor const& defaultValue) const;
    // New handles on the value, owned by the caller; null when the tag is not found.
    TLuaTable* GetTable(str const& tag);
    TLuaFunction* GetFunction(str const& tag) const;

    TLuaTable* GetLuaTable() const { return mTable; }

private:
    TLuaTable* mTable;
};
