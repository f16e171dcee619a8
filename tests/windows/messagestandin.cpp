// A stand-in for the window message record, behind the window system's message functions,
// until the message class is part of the library.
#include "windowmessage.h"
#include "windowstyle.h"

namespace {
struct TTestMessage {
    int type;
    str name;
    TWindow* target;
};
TTestMessage* AsTest(TMessage const* m) { return reinterpret_cast<TTestMessage*>(const_cast<TMessage*>(m)); }
}  // namespace

int gLiveTestMessages = 0;

TMessage* NewWindowMessage(int type, str const& name) {
    ++gLiveTestMessages;
    return reinterpret_cast<TMessage*>(new TTestMessage{type, name, nullptr});
}
int GetMessageType(TMessage const* m) { return AsTest(m)->type; }
str GetMessageName(TMessage const* m) { return AsTest(m)->name; }
TWindow* GetMessageTarget(TMessage const* m) { return AsTest(m)->target; }
void SetMessageTarget(TMessage* m, TWindow* target) { AsTest(m)->target = target; }
void DeleteWindowMessage(TMessage* m) {
    if (!m) return;
    --gLiveTestMessages;
    delete AsTest(m);
}
TMessage* UnwrapWindowMessage(TMessage* m) { return m; }

// Styles read Lua tables; without the Lua layer every tag takes its default.
double TWindowStyle::GetNumber(str const&, double d) const { return d; }
int TWindowStyle::GetInt(str const&, int d) const { return d; }
str TWindowStyle::GetString(str const&, str const& d) const { return d; }
bool TWindowStyle::GetBool(str const&, bool d) const { return d; }
TColor TWindowStyle::GetColor(str const&, TColor const& d) const { return d; }
TLuaTable* TWindowStyle::GetTable(str const&) { return nullptr; }
TLuaFunction* TWindowStyle::GetFunction(str const&) const { return nullptr; }
