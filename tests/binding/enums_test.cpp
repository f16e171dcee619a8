// The enum tables as scripts see them and the two name look-ups.
#include "bindingfixture.h"

namespace {

// Checks the enum tables by evaluating script expressions and reading the result from a global,
// then checks the C++ functions that turn a value into its name. The tables are plain globals that
// the fixture's state already holds, and adding one again builds a new table. The name look-ups
// need no Lua state, so their test runs without the fixture.
TEST_F(BindingTest, EnumTablesHoldTheirValues) {
    struct Case {
        char const* expression;
        double value;
    };
    Case const cases[] = {
        {"AFLAG.AFLAG_FIXED_HALO", 4},       {"AFLAG.AFLAG_NO_VOX", 512},
        {"AFLAG.AFLAG_ALWAYS_ACCEPT_CLICKS", 131072}, {"BAG.BAG_NONE", -1},
        {"BUBBLE.BUBBLE_AUTOVFLIP", 16},     {"CLAMP.CLAMP_SCREEN", 1},
        {"DEPTH.DEPTH_BY_POLY", -5},         {"DEPTH.DEPTH_FIXED", -4},
        {"DEPTH.DEPTH_OVER_HUD", -6},        {"ANCHOR.BOTTOM", 2},
        {"HALIGN.CENTER", 1},                {"BLENDMODE.BLENDMODE_MULTIPLY", 4},
        {"ZRKEY.ARROW_RIGHT", 5},            {"DIR.N", 1},
        {"DIR.NW", 8},                       {"MODE.DIALOG", 4},
        {"MOTION.SPECIAL", 2},               {"RESPONSE.INV_UNHANDLED", 3},
        {"RESUME.ON_CLICK", 4},              {"RESUME.ON_BGABORT", 21},
        {"kHAlignRight + kVAlignBottom", 10}, {"kHAlignCenter + kVAlignCenter", 5},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.expression);
        ASSERT_EQ(Run(std::string("v = ") + c.expression), "");
        EXPECT_EQ(Number("v"), c.value);
    }
    EXPECT_EQ(Run("n = 0 for k, v in pairs(RESUME) do n = n + 1 end"), "");
    EXPECT_EQ(Number("n"), 22);
    // The tables map names to values only, not values back to names. STARTMODE is absent until
    // AddSTARTMODEToLua is called.
    EXPECT_EQ(Run("assert(AFLAG[1] == nil and STARTMODE == nil)"), "");
    EXPECT_EQ(static_cast<int>(RESUME::ON_BGABORT), 21);
}

TEST_F(BindingTest, AddingAnEnumAgainReplacesItsTable) {
    // The old table is kept and its N spoiled, so the check can tell a new table from a refilled
    // one.
    ASSERT_EQ(Run("old = DIR DIR.N = 99"), "");
    AddDIRToLua(L);
    AddSTARTMODEToLua(L);
    EXPECT_EQ(Run("assert(DIR ~= old and DIR.N == 1 and STARTMODE.ACTIVITY == 4 and STARTMODE.RESUME == 3)"), "");
}

TEST(EnumNames, LookUpsHandleValuesOutsideTheirTables) {
    EXPECT_STREQ(DIR_NAME(DIR::NONE), "NONE");
    EXPECT_STREQ(DIR_NAME(DIR::NW), "NW");
    EXPECT_STREQ(DIR_NAME(static_cast<DIR>(9)), "BADDIR");
    EXPECT_STREQ(DIR_NAME(static_cast<DIR>(-1)), "BADDIR");
    EXPECT_STREQ(BAG_NAME(BAG_INV), "BAG_INV");
    EXPECT_STREQ(BAG_NAME(BAG_NONE), "BAG_NONE");
    // BAG_NAME gives null for an unknown value where DIR_NAME gives "BADDIR", so its result needs
    // a null check before it is printed.
    EXPECT_EQ(BAG_NAME(static_cast<BAG>(1)), nullptr);
}

}  // namespace
