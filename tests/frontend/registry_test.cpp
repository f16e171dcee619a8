// The front end's window types, as window descriptions name them.
#include "frontendfixture.h"

#include <string>

#include "binding/zrclassreg.h"
#include "frontend/awardswindow.h"
#include "frontend/chooseplayer.h"
#include "frontend/choosescene.h"
#include "frontend/credits.h"
#include "frontend/customtextedit.h"
#include "frontend/hiscore.h"
#include "frontend/mainmenu.h"
#include "frontend/menuparty.h"
#include "frontend/options.h"
#include "frontend/rolloverwindow.h"
#include "frontend/serversubmit.h"

namespace {

// Checks a table of window type names against the script and the class registry. For each name the
// script must give the expected class id, the registry must hold exactly one matching entry or
// none, and the id must create a window of that class.
struct TypeCase {
    char const* name;
    intptr_t classId;
    bool inRegistry;  // an entry of the window-class registry, else added by the game's start-up
};

class FrontEndRegistryTest : public FrontEndTest {};

TEST_F(FrontEndRegistryTest, EveryScreenClassIsAWindowTypeUnderItsName) {
    // TextEdit and TCustomTextEdit lead to the same class id; only the second name is a registry
    // entry.
    for (TypeCase c : {TypeCase{"tMenuParty", tMenuParty::ClassId(), true}, TypeCase{"TMainMenu", TMainMenu::ClassId(), true},
                       TypeCase{"THiscore", THiscore::ClassId(), true}, TypeCase{"TCredits", TCredits::ClassId(), true},
                       TypeCase{"TChoosePlayer", TChoosePlayer::ClassId(), true},
                       TypeCase{"TCustomTextEdit", TCustomTextEdit::ClassId(), true},
                       TypeCase{"TOptions", TOptions::ClassId(), true}, TypeCase{"TChooseScene", TChooseScene::ClassId(), true},
                       TypeCase{"tAwardsWindow", tAwardsWindow::ClassId(), true},
                       TypeCase{"TextEdit", TCustomTextEdit::ClassId(), false},
                       TypeCase{"RolloverWindow", TRolloverWindow::ClassId(), false},
                       TypeCase{"SubmitWindow", TServerSubmit::ClassId(), false}}) {
        EXPECT_EQ(script->GetWindowType(c.name), c.classId) << c.name;
        int entries = 0;
        // An entry counts only if both name and id match, so the sum catches a class registered
        // twice as well as one under a wrong id.
        for (AutoRegEntry* e : ClassAutoReg()) entries += std::string(e->name) == c.name && e->createFn == c.classId;
        EXPECT_EQ(entries, c.inRegistry ? 1 : 0) << c.name;
        TWindow* made = TWindow::CreateFromId(c.classId);
        ASSERT_NE(made, nullptr) << c.name;
        EXPECT_TRUE(made->IsKindOf(c.classId)) << c.name;
        // The window was never given a parent, so the test deletes it itself.
        delete made;
    }
    EXPECT_EQ(Global("GetLuaServerSubmitSetupVars"), "function");
}

}  // namespace
