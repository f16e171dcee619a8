// The particle system with its script: descriptions, spawning, stepping, data sources and the
// compiler's output.
#include <algorithm>
#include <cmath>

#include "files/file.h"
#include "graphics/texture.h"
#include "particletest.h"

namespace {

// A data source of a fixed value, as an owner's emitter position would be.
struct TFixedSource : TParticleFunction {
    // Its length sets both the reported size and the number of floats pushed, so the two agree. It
    // must stay below 256 floats, because both are narrowed to unsigned char.
    TValues value;
    explicit TFixedSource(TValues v) : value(std::move(v)) {}
    unsigned char GetReturnSize(int, unsigned char const*) override { return static_cast<unsigned char>(value.size()); }
    bool Process(TParticleState&, TParticleMachineState& machine) override {
        // The result of Push is passed on, so a push the machine refuses also makes this source
        // fail.
        return machine.Push(value.data(), static_cast<unsigned char>(value.size()));
    }
};

TEST_F(ParticleSystemTest, FreshSystemHasTheRendererMembersAndNoSlots) {
    EXPECT_EQ(system->GetFloatsPerParticle(), 10);
    // The two results are a member's first float and its width: pColor fills floats 5 to 8 and
    // pFrame float 9. That makes the 10 floats checked above, so the first member a script
    // allocates starts at index 10, which is why later tests read p[10].
    EXPECT_EQ(Eval("table.concat({GetParticleMemberParts(pColor)}, ',')"), "5,4");
    EXPECT_EQ(Eval("table.concat({GetParticleMemberParts(pFrame)}, ',')"), "9,1");
    EXPECT_EQ(system->GetCollection()->GetSlotCount(), 0);
}

TEST_F(ParticleSystemTest, CreatingWithoutSlotsOwesNothing) {
    system->CreateParticles(5);
    EXPECT_EQ(system->GetParticleCount(), 0u);
    system->SetNumParticles(10);
    // If the 5 particles asked for before there were slots had been carried over, this call would
    // give 6 instead of 1.
    system->CreateParticles(1);
    EXPECT_EQ(system->GetParticleCount(), 1u);
}

TEST_F(ParticleSystemTest, ParticlesBeyondTheFreeSlotsAreDropped) {
    system->SetNumParticles(3);
    system->CreateParticles(5);
    EXPECT_EQ(system->GetParticleCount(), 3u);
    // Of the 5 asked for, 3 find a slot, yet the accumulator ends at 1 and not 2: one more than
    // the number placed has been charged.
    EXPECT_FLOAT_EQ(system->GetSpawnAccumulator(), 1);
}

TEST_F(ParticleSystemTest, FractionsSpawnFirstAndAreOwedBack) {
    system->SetNumParticles(20);
    std::vector<unsigned> counts;
    // A positive balance spawns a whole particle and is charged 1 for it. The first 0.5 spawns and
    // leaves -0.5, the second brings the balance to 0 and spawns nothing, and the third spawns
    // again: counts 1, 1, 2.
    for (float n : {0.5f, 0.5f, 0.5f}) {
        system->CreateParticles(n);
        counts.push_back(system->GetParticleCount());
    }
    EXPECT_EQ(counts, (std::vector<unsigned>{1, 1, 2}));
    // Init clears the balance but keeps the two live particles. From 0, the request for 2.5 spawns
    // three and leaves -0.5, giving five in all; with the old -0.5 carried over it would have
    // spawned two.
    ASSERT_TRUE(system->Init(""));
    system->CreateParticles(2.5f);
    EXPECT_EQ(system->GetParticleCount(), 5u);
    EXPECT_FLOAT_EQ(system->GetSpawnAccumulator(), -0.5f);
}

TEST_F(ParticleSystemTest, SpawnProgramWritesMembersOverThePrototype) {
    ASSERT_TRUE(system->Init("SetNumParticles(4) pScale:Init(2) pColor:Init(Color(1, 0, 0, 1))"));
    system->CreateParticles(1);
    TValues p = Particle();
    // Float 4 is the scale the script set to 2 and floats 5 to 8 are its red. The others,
    // including the 0 and -1 at indexes 2 and 3, come from the prototype because no statement
    // wrote them.
    EXPECT_EQ(p, (TValues{0, 0, 0, -1, 2, 1, 0, 0, 1, 0}));
}

TEST_F(ParticleSystemTest, NewParticlesGoToTheFrontAndAnExpiredSpawnStaysLiveUntilTheNextStep) {
    ASSERT_TRUE(system->Init(
        "pId = Allocate(1) SetNumParticles(4) count = 0 "
        "function Create() end pId:Init(fAge() + 7) Init(fExpire(fLess(0, 1)))"));
    system->CreateParticles(2);
    EXPECT_EQ(system->GetParticleCount(), 2u);
    // The expire statement is a per-step statement: the first step removes both.
    system->ProcessParticles(16);
    EXPECT_EQ(system->GetParticleCount(), 0u);
    // Three instructions compute fAge() + 7 and three more store it in pId. The expire statement
    // adds nothing here although it is written with Init, because it belongs to the step program.
    EXPECT_EQ(system->GetSpawnProgram().size(), 6u);
}

TEST_F(ParticleSystemTest, StepProgramMovesByVelocityAndFadesAlpha) {
    // pAge is allocated before the velocity and so takes index 10. The order of the Anim
    // statements matters too: pAge is advanced before the fade reads it, so the colour of a step
    // uses the age including that step.
    ASSERT_TRUE(system->Init(
        "pAge = Allocate(1) RequireVelocity() SetNumParticles(4) "
        "pVelocity:Init(Vec2(100, -50)) "
        "pAge:Anim(pAge + fAge()) "
        "pPosition:Anim(pPosition + fTimeScale(pVelocity)) "
        "pColor:Anim(fAlpha(pColor, fFade(pAge, 1, 500, 0)))"));
    system->CreateParticles(1);
    // Ten steps of 25 ms make 250 ms. The velocity is per second, so 100 gives 25 and -50 gives
    // -12.5. The fade runs from 1 at age 0 to 0 at age 500 and is therefore at 0.5.
    for (int i = 0; i < 10; ++i) system->ProcessParticles(25);
    TValues p = Particle();
    EXPECT_FLOAT_EQ(p[0], 25);
    EXPECT_FLOAT_EQ(p[1], -12.5f);
    EXPECT_FLOAT_EQ(p[10], 250);
    EXPECT_FLOAT_EQ(p[8], 0.5f);
    // The age is now 750, past the end of the fade at 500. Alpha has to stay at 0 and not run on
    // to -0.5.
    for (int i = 0; i < 20; ++i) system->ProcessParticles(25);
    EXPECT_FLOAT_EQ(Particle()[8], 0);
}

TEST_F(ParticleSystemTest, ExpressionsOfTheLanguage) {
    // pOut is allocated first so that its four floats start at index 10. pUp and pVelocity get
    // unequal components, so a swapped or misread component shows up in the results.
    ASSERT_TRUE(system->Init(
        "pOut = Allocate(4) SetNumParticles(2) pUp:Init(Vec2(3, 4)) pVelocity = Allocate(2) "
        "pVelocity:Init(Vec2(1, -2))"));
    struct TCase {
        char const* expression;
        TValues expected;
    } const cases[] = {
        {"-pVelocity", {-1, 2}},
        {"Value(3)", {3}},
        {"Value(pScale)", {1}},
        {"pUp[2]", {4}},
        {"Vec2(4, 5) * 2", {8, 10}},
        {"fGreater(pScale, 0.5)", {1}},
        {"fGreaterEqual(pScale, 2)", {0}},
        {"(pUp - Vec2(1, 1)) / 2", {1, 1.5f}},
        {"(pUp + Vec2(1, 1))[2]", {5}},
        {"fDistance(pUp, Vec2(0, 0))", {5}},
    };
    for (auto const& c : cases) {
        // Run adds a statement to the spawn program that Init built, so the values given to pUp
        // and pVelocity are still there to read. Statements from earlier cases remain in front;
        // the newest one writes pOut last and decides the result.
        ASSERT_TRUE(Run(std::string("pOut:Init(") + c.expression + ")")) << c.expression;
        system->GetCollection()->InitNumParticles(0, 0, nullptr);
        system->SetNumParticles(2);
        system->CreateParticles(1);
        TValues p = Particle();
        // Just the floats that the case expects are compared, since a narrower result does not
        // fill all four floats of pOut.
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_FLOAT_EQ(p[10 + i], c.expected[i]) << c.expression;
    }
    // Indexing a vector of plain numbers yields a number at once, and like the language's other
    // indexes it counts from 1.
    EXPECT_EQ(Eval("Vec2(4, 5)[2]"), "5");
}

TEST_F(ParticleSystemTest, CompilerOutputForConstantsMembersAndNodes) {
    struct TCase {
        char const* value;
        char const* size;  // CompileParam's results, joined
        size_t instructions;
    } const cases[] = {
        {"3", "1", 1},       {"{1, 2}", "2", 1},          {"{1, 2, 3, 4, 5}", "", 0},
        {"nil", "0", 0},     {"pColor", "4", 1},          {"{pScale}", "1", 2},
        {"pUp + 1", "2", 3}, {"CreateValue('add', {n = 3, 1, 2})", "1", 3},
    };
    for (auto const& c : cases) {
        // The pending program is not emptied between cases, so each case is measured by how much
        // it grows. The row of five numbers and nil add nothing, and the node with n = 3 but two
        // operands adds those two and the operation.
        size_t before = system->GetPendingProgram().size();
        EXPECT_EQ(Eval(std::string("table.concat({CompileParam(") + c.value + ")}, ',')"), c.size) << c.value;
        EXPECT_EQ(system->GetPendingProgram().size() - before, c.instructions) << c.value;
    }
    auto const& pending = system->GetPendingProgram();
    // Counting the cases up to here, 3 takes slot 0, {1, 2} slot 1, pColor slot 2, and {pScale}
    // slots 3 and 4. Slot 4 is thus the instruction that builds a vector from the one value pushed
    // before it, hence its count of 1.
    EXPECT_STREQ(pending[0].mOperation->GetTypeName(), "TParticleFunction");
    EXPECT_STREQ(pending[4].mOperation->GetTypeName(), "FVec");
    EXPECT_EQ(pending[4].mCount, 1);
}

TEST_F(ParticleSystemTest, WideNodesTakeTheirSizesFromThePoolWhichWraps) {
    // One node is compiled repeatedly. Each compilation takes five new pool entries, one per
    // argument, rather than reusing those of the round before: 5, 10 and so on up to 255 in round
    // 51.
    Run("node = CreateValue('fFade', {1, 2, 3, 4, 5})");
    for (int i = 1; i <= 51; ++i) {
        Run("CompileParam(node)");
        EXPECT_EQ(system->GetArgumentPoolIndex(), (i * 5) % 256);
    }
    EXPECT_EQ(system->GetPendingProgram().back().mCount, 5);
}

TEST_F(ParticleSystemTest, UnknownOperationAlertsAndItsStatementIsDropped) {
    Run("pScale:Anim(CreateValue('fNoSuch', {1}))");
    EXPECT_EQ(Eval("alerts[1]"), "Type not found: fNoSuch");
    // The failed statement must leave neither a stored program nor pending instructions, or the
    // next statement compiled would begin with its remains.
    EXPECT_TRUE(system->GetStepProgram().empty());
    EXPECT_TRUE(system->GetPendingProgram().empty());
    // A name that would break Lua source is only text.
    Run("CompileParam(CreateValue(\"x'); Done(); --\", {}))");
    // Had the name been pasted into Lua source, its quote would have ended the string and Done()
    // would have run.
    EXPECT_FALSE(system->IsDone());
    EXPECT_EQ(Eval("alerts[2]"), "Type not found: x'); Done(); --");
    Run("pScale:Anim(3)");
    // One instruction for the constant and three to store it: the failures before have left
    // nothing in front of them.
    EXPECT_EQ(system->GetStepProgram().size(), 4u);
}

TEST_F(ParticleSystemTest, FailingInstructionStopsOnlyThisRunOfTheProgram) {
    ASSERT_TRUE(system->Init(
        "pA = Allocate(1) pB = Allocate(1) SetNumParticles(2) "
        "pA:Anim(pA + 1) "
        "pB:Anim(CreateValue('mul', {1, Vec2(1, 1)})) "
        "pA:Anim(pA + 10)"));
    system->CreateParticles(1);
    system->ProcessParticles(16);
    system->ProcessParticles(16);
    // The pB statement fails in both steps, so the one after it is never reached. The first
    // statement still runs each time and pA ends at 2; 22 would mean that the program had gone on
    // after the failure.
    EXPECT_FLOAT_EQ(Particle()[10], 2);
    EXPECT_EQ(system->GetParticleCount(), 1u);
}

TEST_F(ParticleSystemTest, DataSourcesAreNumberedFromMinusOneAndReadByMembersAndIndex) {
    TFixedSource locus({30, 40}), up({0, -1});
    // Source numbers count downwards, so the second one registered gets -2.
    EXPECT_EQ(system->RegisterDataSource("dLocus", &locus), -1);
    EXPECT_EQ(system->RegisterDataSource("dUp", &up), -2);
    ASSERT_TRUE(system->Init("pY = Allocate(1) SetNumParticles(2) pPosition:Init(dLocus) pY:Init(dLocus[2])"));
    system->CreateParticles(1);
    TValues p = Particle();
    EXPECT_FLOAT_EQ(p[0], 30);
    EXPECT_FLOAT_EQ(p[1], 40);
    EXPECT_FLOAT_EQ(p[10], 40);

    // dLocus has two floats and indexes start at 1, so 3 is the first one past its end. One live
    // particle and one step give one recorded failure.
    Run("pY:Anim(dLocus[3])");
    system->ProcessParticles(16);
    ASSERT_EQ(failures.failures.size(), 1u);
    EXPECT_EQ(failures.failures[0], "Out of range parameter index [3] when indexing dLocus");

    // A new script starts the numbering again: dUp, which was -2, becomes -1. The alert recorder
    // has to be installed again because it lived in the old script.
    system->NewScript();
    RecordAlerts();
    EXPECT_EQ(system->RegisterDataSource("dUp", &up), -1);
}

TEST_F(ParticleSystemTest, IndexOfAMissingDataSourceFails) {
    // No source is registered here, so -3 refers to nothing. The particle is still created, pY
    // keeps its 0 and the failure is recorded once.
    ASSERT_TRUE(system->Init("pY = Allocate(1) SetNumParticles(2) pY:Init(CreateValue('index', {-3, 1}))"));
    system->CreateParticles(1);
    EXPECT_FLOAT_EQ(Particle()[10], 0);
    EXPECT_EQ(failures.failures.size(), 1u);
}

TEST_F(ParticleSystemTest, SetNumParticlesDiscardsLiveParticles) {
    system->SetNumParticles(4);
    system->CreateParticles(3);
    // Asking for the same number again is not a shortcut: the slots are rebuilt, all four are free
    // and the three live particles are gone.
    system->SetNumParticles(4);
    EXPECT_EQ(system->GetParticleCount(), 0u);
    EXPECT_EQ(system->GetCollection()->GetFree().size(), 4u);
}

TEST_F(ParticleSystemTest, MemberAllocatedAfterTheSlotsIsNeverWrittenPastTheSlot) {
    // The order is the point here. The slots are laid out with 10 floats per row before pLate
    // exists, so floats 10 to 13 of a particle would lie in the next row, or past the block for
    // the last one.
    ASSERT_TRUE(system->Init("SetNumParticles(3) pLate = Allocate(4) pLate:Init(Color(9, 9, 9, 9))"));
    system->CreateParticles(3);
    EXPECT_EQ(system->GetParticleCount(), 3u);
    // The rows lie one after the other from the lowest one: nothing spilled into a neighbour.
    TParticleCollection const& slots = *system->GetCollection();
    // The live list holds pointers to rows in no promised order, so the lowest one is searched
    // for. It marks the start of the block because all three slots are live, as checked above.
    float const* first = *std::min_element(slots.GetLive().begin(), slots.GetLive().end());
    int const floats = slots.GetSlotCount() * slots.GetRowFloats();
    // Three rows of 10 floats: allocating pLate has not widened the rows.
    EXPECT_EQ(floats, 30);
    for (int i = 0; i < floats; ++i) EXPECT_NE(first[i], 9) << i;
}

TEST_F(ParticleSystemTest, DeepExpressionsStopAtTheStackInsteadOfOverrunningIt) {
    // 300 nested operands: more values than the machine's 255 slots.
    std::string list = "CreateValue('fPick', {";
    for (int i = 0; i < 300; ++i) list += "1,";
    list += "1})";
    ASSERT_TRUE(system->Init(("SetNumParticles(2) pScale:Init(" + list + ")").c_str()));
    system->CreateParticles(1);
    // The particle is created even though its scale expression cannot be carried out, as with
    // other failures in a spawn program.
    EXPECT_EQ(system->GetParticleCount(), 1u);
}

TEST_F(ParticleSystemTest, UpdateRunsTheScriptsUpdateWithSecondsThenTheStep) {
    // Create is defined because Spawn needs it. Update gets seconds while the generator is given
    // milliseconds, hence s * 1000. At 100 per second the steps reach 12, 22 and 32 ms, which is
    // 1.2, 2.2 and 3.2 particles due, so each step spawns one.
    ASSERT_TRUE(system->Init(
        "SetNumParticles(8) seen = '' gen = NewParticleGenerator() "
        "function Create() end "
        "function Update(s) seen = seen .. string.format('%.6f;', s) Spawn(gen(100, s * 1000)) end"));
    // The six decimals in seen would hide a float's rounding error, so a wrapper records the
    // argument with 17 digits and then calls the script's own Update.
    Run("exact = '' local update = Update function Update(s) exact = exact .. string.format('%.17g;', s) update(s) end");
    system->Update(12);
    system->Update(10);
    system->Update(10);
    EXPECT_EQ(Eval("seen"), "0.012000;0.010000;0.010000;");
    // The number the text "Update(0.012000);" passes, not the float 0.012000000104...
    EXPECT_EQ(Eval("exact"), "0.012;0.01;0.01;");
    EXPECT_EQ(system->GetParticleCount(), 3u);
}

TEST_F(ParticleSystemTest, MissingOrFailingUpdateIsReportedEachStepAndTheParticlesGoOn) {
    struct TCase {
        char const* update;
        char const* alert;
    } const cases[] = {
        {"Update = nil", "[string \"Update(0.016000);\"]:1: attempt to call global 'Update' (a nil value)"},
        // A C function is called by the text itself: error places its message there.
        {"Update = error", "[string \"Update(0.016000);\"]:1: 0.016"},
        {"function Update(s) error('bad ' .. s, 0) end", "bad 0.016"},
        {"function Update() local t t.x = 1 end",
         "[string \"function Update() local t t.x = 1 end\"]:1: attempt to index local 't' (a nil value)"},
    };
    // Each case gets a new script, so an Update from the case before cannot answer for it. In the
    // third case the level 0 given to error keeps Lua from adding a position, which leaves the
    // bare message.
    for (auto const& c : cases) {
        system->NewScript();
        ASSERT_TRUE(system->Init("SetNumParticles(2) pPosition:Anim(pPosition + Vec2(1, 0))"));
        // The recorders are set up after Init and in the new state, with empty tables, so the
        // alerts counted below come from the two updates alone.
        ASSERT_TRUE(Run("alerts, reports = {}, {} _ALERT = function(m) table.insert(alerts, m) return m end "
                        "LuaErrorMessage = function(t) table.insert(reports, t) end"));
        Run(c.update);
        system->CreateParticles(1);
        system->Update(16);
        system->Update(16);
        std::string alert = c.alert;
        EXPECT_EQ(Eval("table.concat(alerts, '|')"), alert + "|" + alert) << c.update;
        // The second report is checked, which shows that the error is reported again and not just
        // the first time.
        EXPECT_EQ(Eval("reports[2]"), "Lua Error: " + alert + "\n\twhen running") << c.update;
        // The step program moves x by 1 in each update, so 2 proves that both steps ran after the
        // script error.
        EXPECT_EQ(Particle()[0], 2) << c.update;
    }
}

TEST_F(ParticleSystemTest, GeneratorsAndTimeouts) {
    // 50 per second over 16 ms is 0.8 particles. The running totals 0.8, 1.6 and 2.4 have whole
    // parts 0, 1 and 2, and each call returns the increase.
    EXPECT_EQ(Eval("(function() local g = NewParticleGenerator() local t = {} "
                   "for i = 1, 3 do t[i] = g(50, 16) end return table.concat(t, ',') end)()"),
              "0,1,1");
    EXPECT_EQ(Eval("(function() local g = NewParticleGenerator() local t = 0 "
                   "for i = 1, 10 do t = t + g(100, 10) end return t end)()"),
              "10");
    // A rate of zero has to give 0 each time instead of failing on a division.
    EXPECT_EQ(Eval("(function() local g = NewParticleGenerator() return g(0, 16) .. g(0, 16) end)()"), "00");
    // The calls add up to 0.5, 1.0, 1.5 and 2.0. The call that takes the total past 1 still
    // answers false; the one after it is the first to answer true.
    EXPECT_EQ(Eval("(function() local t = NewTimeout(1) local r = {} "
                   "for i = 1, 4 do r[i] = tostring(t(0.5)) end return table.concat(r, ',') end)()"),
              "false,false,false,true");
    // The slider returns the value passed in and the colour picker returns four values, so
    // descriptions that use them still get usable numbers.
    EXPECT_EQ(Eval("GUI_Slider(0.3)"), "0.3");
    EXPECT_EQ(Eval("select('#', GUI_ColorPick(1, 2, 3, 4))"), "4");
}

TEST_F(ParticleSystemTest, RendererOptionsTexturesAndDone) {
    ASSERT_TRUE(system->Init("SetBlendMode(kBlendAdditiveAlpha) SetRendererOption3('x', 1, 2, 3)"));
    Run("Done()");
    // The blend mode travels as a renderer option too, so two options arrive. The three-value form
    // fills the fourth value with 0.
    ASSERT_EQ(renderer.options.size(), 2u);
    EXPECT_EQ(renderer.options[0], "blendmode");
    EXPECT_EQ(renderer.lastOption[2], 3);
    EXPECT_EQ(renderer.lastOption[3], 0);
    EXPECT_TRUE(system->IsDone());
    // Done is a state of the current description: loading another one clears it.
    ASSERT_TRUE(system->Init("SetNumParticles(1)"));
    EXPECT_FALSE(system->IsDone());
}

TEST_F(ParticleSystemTest, DrawOnlyWithLiveParticles) {
    system->SetNumParticles(5);
    // There are five slots but no live particle, so the renderer must not be called at all.
    system->Draw(TVec3(1, 2, 0));
    EXPECT_EQ(renderer.draws, 0);
    system->CreateParticles(2);
    system->Draw(TVec3(1, 2, 0));
    EXPECT_EQ(renderer.draws, 1);
    EXPECT_EQ(renderer.drawnParticles, 2u);
    // The renderer is given the slot count as well as the live count, 5 and 2 here.
    EXPECT_EQ(renderer.drawnSlots, 5);
    EXPECT_EQ(renderer.drawnOpacity, 1.0f);
}

TEST_F(ParticleSystemTest, LuaErrorsInTheDescriptionAreReportedAndTheSystemGoesOn) {
    // A Lua error does not make Init return false, and statements before the error keep their
    // effect: the two slots exist. A missing description file, by contrast, does make it fail.
    EXPECT_TRUE(system->Init("SetNumParticles(2) error('broken')"));
    EXPECT_EQ(system->GetCollection()->GetSlotCount(), 2);
    EXPECT_TRUE(system->Init("Spawn(1)"));  // no Create: a Lua error
    // In Lua the < operator can yield just true or false, never an expression node; comparisons
    // meant for particles are written with functions such as fLess and fGreater.
    EXPECT_TRUE(system->Init("pScale:Init(pScale < Value(1))"));
    system->Update(16);
}

// Description files and their folder.
class ParticleFileTest : public ParticleSystemTest {
protected:
    void Add(std::string const& name, std::string const& text) {
        // The text is kept in the map so that the bytes handed to TFile live as long as the
        // fixture. A std::map does not move its elements when others are added, so earlier
        // pointers stay good.
        std::string& kept = files[name];
        kept = text;
        TFile::AddMemoryFile(name.c_str(), kept.data(), static_cast<unsigned>(kept.size()));
    }
    void TearDown() override {
        // Each name is registered again with no data before the map goes away, so that TFile is
        // not left with pointers into it. The texture finder is static and would otherwise carry
        // over into later tests.
        for (auto const& f : files) TFile::AddMemoryFile(f.first.c_str(), nullptr, 0);
        TLuaParticleSystem::SetTextureFinder(nullptr);
        ParticleSystemTest::TearDown();
    }
    std::map<std::string, std::string> files;
    // Finder is a plain function without an object, so its record has to be static. It therefore
    // outlives a test and must be cleared before lookups are compared.
    static inline std::vector<std::string> sLookedUp;
    static std::shared_ptr<TTexture> Finder(str const& name) {
        sLookedUp.push_back(name.c_str());
        return name == "fx/a/p.png" ? std::make_shared<TTexture>() : nullptr;
    }
};

TEST_F(ParticleFileTest, DescriptionFileRemembersItsFolderForTextures) {
    Add("fx/a/b.lua", "SetNumParticles(3) SetTexture('p.png')");
    sLookedUp.clear();
    TLuaParticleSystem::SetTextureFinder(&Finder);
    ASSERT_TRUE(system->Init("fx/a/b.lua"));
    EXPECT_EQ(system->GetFolder(), "fx/a/");
    EXPECT_EQ(system->GetCollection()->GetSlotCount(), 3);
    // The name is tried as written first, and then with the description's folder in front.
    // GetFolder keeps the trailing slash, so joining the two gives fx/a/p.png.
    EXPECT_EQ(sLookedUp, (std::vector<std::string>{"p.png", "fx/a/p.png"}));
    EXPECT_TRUE(renderer.texture);
}

TEST_F(ParticleFileTest, MissingDescriptionFileFailsAndKeepsTheSystem) {
    system->SetNumParticles(2);
    EXPECT_FALSE(system->Init("fx/none.lua"));
    // The failed load leaves the two slots set up before it untouched.
    EXPECT_EQ(system->GetCollection()->GetSlotCount(), 2);
}

TEST_F(ParticleFileTest, TextureNotFoundKeepsTheRenderersTexture) {
    TLuaParticleSystem::SetTextureFinder(&Finder);
    system->SetTexture("gone.png");
    EXPECT_FALSE(renderer.texture);
}

// Several systems in one Lua state.
class SharedScriptTest : public ::testing::Test {
protected:
    // The setting must be in place before the systems are constructed, so the tests create them in
    // their bodies. It is global, and TearDown switches it off for other tests.
    void SetUp() override { TPlatform::SetConfig("lpsonescript", "1"); }
    void TearDown() override { TPlatform::SetConfig("lpsonescript", "0"); }
    TRecordingRenderer renderer;
};

TEST_F(SharedScriptTest, SystemsShareOneStateWithUpdateFunctionsOfTheirOwn) {
    // The counter is shared by all systems of the process and depends on the tests run before, so
    // the indexes are checked relative to its present value.
    int firstIndex = TLuaParticleSystem::gUpdateCount;
    auto a = std::make_unique<TLuaParticleSystem>(&renderer);
    auto b = std::make_unique<TLuaParticleSystem>(&renderer);
    EXPECT_EQ(a->GetUpdateIndex(), firstIndex);
    EXPECT_EQ(b->GetUpdateIndex(), firstIndex + 1);
    EXPECT_EQ(a->GetScript(), b->GetScript());
    TScript* script = a->GetScript();
    ASSERT_TRUE(a->Init("SetNumParticles(4) function Create() end function Update(s) calls = (calls or '') .. 'a' Spawn(1) end"));
    // b has no Update of its own: it keeps the one loaded before it.
    ASSERT_TRUE(b->Init("SetNumParticles(4)"));
    // b steps first, using a's Update. Both calls append to the same global, giving "aa", while
    // Spawn must add its particle to whichever system is stepping.
    b->Update(16);
    a->Update(16);
    script->DoLuaString("return calls", -1, 1);
    EXPECT_EQ(std::string(script->PopString().c_str()), "aa");
    // CreateParticles is bound to the system that steps.
    EXPECT_EQ(a->GetParticleCount(), 1u);
    EXPECT_EQ(b->GetParticleCount(), 1u);
    a.reset();
    // Destroying a system removes its numbered Update function from the shared state. The script
    // pointer taken from a is still usable because b keeps the state alive.
    script->DoLuaString(str::getFormatted("return tostring(Update%d)", firstIndex), -1, 1);
    EXPECT_EQ(std::string(script->PopString().c_str()), "nil");
    // Globals bound to the destroyed system are harmless until the next system binds them.
    b->Update(16);
    EXPECT_EQ(b->GetParticleCount(), 2u);
    b.reset();
    // The last system to go takes the shared state with it.
    EXPECT_EQ(TLuaParticleSystem::gScript, nullptr);
}

}  // namespace
