// tTextSpec: defaults, the script keys that change it, the bubble choice and the outline markup.
#include "actors/textspec.h"

#include "binding/zrluabind.h"
#include "binding/zrluaobj.h"
#include "graphics/drawspec.h"
#include "text/textsprite.h"
#include "util/zrlog.h"

// Holds how an actor's speech looks and where it goes, and turns that into what the text sprite
// needs. Wipe sets the defaults, and ModifyFromLua lays a script table over the current values, so
// several tables can be applied one after another. Get builds a whole spec from a Lua argument in
// the same way. PickBubbleDef then chooses between the two bubbles by measuring the text, and
// OutlineDesc writes the outline tag.
void tTextSpec::Wipe() {
    for (int& side : m_box) side = 0;
    m_flags = 0;
    m_font = str();
    m_lineHeight = 0;
    m_linePadding = 0;
    m_color = TColor{0, 0, 0, 0};
    m_fixed = false;
    m_bubbleFlags = 0;
    m_bubbles[0] = {str("quest/shared/bubble_a_small"), {80, 47, 275, 119}, {170, 168}};
    m_bubbles[1] = {str("quest/shared/bubble_a"), {35, 27, 300, 115}, {170, 180}};
    m_mouthInActor = {0, -120};
    m_outlineColor = TColor{0, 0, 0, 0};
    m_outlineSize = 0;
    m_clamp = CLAMP_NONE;
    m_anchor = static_cast<int>(ANCHOR::CENTER);
    m_halign = static_cast<int>(HALIGN::CENTER);
    m_angle = 0;
}

void tTextSpec::ModifyFromLua(zrLuaTable& table) {
    // The size is taken before x or y changes the box, so that moving it keeps its size. A box of
    // 10, 10, 110, 60 given only x = 50 becomes 50, 10, 150, 60.
    int width = table.hasfield("w") ? table.getfield_as_integer("w") : Width();
    int height = table.hasfield("h") ? table.getfield_as_integer("h") : Height();
    if (table.hasfield("x")) m_box[0] = table.getfield_as_integer("x");
    if (table.hasfield("y")) m_box[1] = table.getfield_as_integer("y");
    m_box[2] = m_box[0] + width;
    m_box[3] = m_box[1] + height;
    // A full box is applied last and so overrides x, y, w and h from the same table.
    if (table.hasfield("box")) {
        TRect r = table.getfield_as_rect("box");
        m_box[0] = r.left;
        m_box[1] = r.top;
        m_box[2] = r.right;
        m_box[3] = r.bottom;
    }
    if (table.hasfield("mouth_in_actor")) m_mouthInActor = table.getfield_as_vector("mouth_in_actor");
    if (table.hasfield("clamp")) m_clamp = table.getfield_as_integer("clamp");
    if (table.hasfield("flags")) m_flags = static_cast<unsigned>(table.getfield_as_integer("flags"));
    if (table.hasfield("font")) m_font = table.getfield_as_string("font");
    if (table.hasfield("lineheight")) m_lineHeight = table.getfield_as_integer("lineheight");
    if (table.hasfield("linepadding")) m_linePadding = table.getfield_as_integer("linepadding");
    if (table.hasfield("fixed")) m_fixed = table.getfield_as_integer("fixed") != 0;
    if (table.hasfield("bubble")) m_bubbleFlags = GetBubbleField(table);
    for (int i = 0; i < 2; ++i) {
        // The keys are bubble_0 and bubble_1. Each field inside is optional, so a script can
        // change the picture and keep the box and mouth point.
        zrLuaTable* bubble = table.getfield_as_table(str::getFormatted("bubble_%d", i).c_str());
        if (!bubble) continue;
        if (bubble->hasfield("bubble_file")) m_bubbles[i].m_image = bubble->getfield_as_string("bubble_file");
        if (bubble->hasfield("bubble_mouth")) m_bubbles[i].m_mouth = bubble->getfield_as_vector("bubble_mouth");
        if (bubble->hasfield("bubble_box")) {
            TRect r = bubble->getfield_as_rect("bubble_box");
            m_bubbles[i].m_box[0] = r.left;
            m_bubbles[i].m_box[1] = r.top;
            m_bubbles[i].m_box[2] = r.right;
            m_bubbles[i].m_box[3] = r.bottom;
        }
        // The nested table object belongs to this loop and must be deleted on each round.
        delete bubble;
    }
    if (table.hasfield("anchor")) m_anchor = table.getfield_as_integer("anchor");
    if (table.hasfield("halign")) m_halign = table.getfield_as_integer("halign");
    if (table.hasfield("outline_color")) m_outlineColor = table.getfield_as_color("outline_color");
    if (table.hasfield("outline_size")) m_outlineSize = table.getfield_as_integer("outline_size");
    if (table.hasfield("color")) m_color = table.getfield_as_color("color");
    if (table.hasfield("angle")) m_angle = table.getfield_as_number("angle");
}

// Accepts a boolean or a number: true gives 1, false 0, and a number is used as it is. Other types
// are logged and give 0.
int tTextSpec::GetBubbleField(zrLuaTable& table) {
    table.getfield("bubble");
    lua_State* L = table.state();
    int value = 0;
    if (lua_isboolean(L, -1)) value = lua_toboolean(L, -1) ? 1 : 0;
    else if (lua_type(L, -1) == LUA_TNUMBER) value = zrLua(L).tointeger(-1);
    else LOGFAIL("bubble field was neither boolean or number\n");
    // Takes the field's value off again, so the Lua stack is left as it was found.
    lua_pop(L, 1);
    return value;
}

// Returns the first bubble whose box holds the text, so the order of m_bubbles matters. The
// default boxes are 195 x 72 and 265 x 88: text measuring 230 x 80 passes over the first and gets
// index 1. Text that fits neither gets 0, and a bubble with no picture or an empty box is not
// considered.
int tTextSpec::PickBubbleDef(str const& text) const {
    for (int i = 0; i < 2; ++i) {
        tBubble const& bubble = m_bubbles[i];
        if (bubble.m_image.empty()) continue;
        int w = bubble.m_box[2] - bubble.m_box[0];
        int h = bubble.m_box[3] - bubble.m_box[1];
        if (w <= 0 || h <= 0) continue;
        // A temporary sprite with the spec's own font, flags and line height does the measuring,
        // so its line breaks follow the bubble's width; it is dropped after the test.
        auto sprite = TTextSprite::Create(static_cast<unsigned>(w), static_cast<unsigned>(h), m_flags,
                                          m_font.c_str(), static_cast<unsigned>(m_lineHeight), m_color, 0);
        sprite->SetLinePadding(m_linePadding);
        sprite->SetText(text);
        TRect bounds = sprite->GetTextBounds(TDrawSpec());
        if (bounds.Width() <= w && bounds.Height() <= h) return i;
    }
    return 0;
}

// Gives an empty string when the outline size is 0 or less. A null color means the spec's own
// outline color; red 255, green 128, blue 0 is written as ff8000.
str tTextSpec::OutlineDesc(TColor const* color) const {
    if (m_outlineSize <= 0) return str();
    TColor32 c(color ? *color : m_outlineColor);
    return str::getFormatted("<outline color=\"%02x%02x%02x\" size=%d\\>", c.Red(), c.Green(), c.Blue(),
                             m_outlineSize);
}

tTextSpec Get(TypeWrapper<tTextSpec>, zrLua& L, int index) {
    tTextSpec spec;
    lua_State* s = L.state();
    // For anything but a table the caller gets a default spec and the failure is only logged, so
    // no Lua error is raised here.
    if (!lua_istable(s, index)) {
        LOGFAIL("LUA_GET(TRect) didn't get a table");
        return spec;
    }
    // A copy goes on top of the stack because the table wrapper is given no index.
    lua_pushvalue(s, index);
    zrLuaTable table(s, "spec");
    spec.ModifyFromLua(table);
    return spec;
}
