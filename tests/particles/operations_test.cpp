// The particle operations run one at a time on a machine: results, sizes and failures.
#include <cmath>

#include "particletest.h"

namespace {

// One row of the table below. The factory makes a fresh operation for the row, the operands are
// pushed in order as slots 0, 1 and so on, and result is ignored when succeeds is false.
struct TOperationCase {
    char const* name;
    TParticleFunctionFactory factory;
    std::vector<TValues> operands;
    bool succeeds;
    TValues result;  // empty: nothing pushed
};

class OperationCases : public ::testing::TestWithParam<TOperationCase> {};

TEST_P(OperationCases, PushTheirResultOrFail) {
    TOperationCase const& c = GetParam();
    std::unique_ptr<TParticleFunction> op(c.factory());
    // The elapsed time of 250 is shared by all rows: age pushes it as it is, and timescale turns 8
    // into 8 * 250 / 1000 = 2.
    TOperationRun run(nullptr, 250);
    ASSERT_EQ(run.Run(*op, c.operands), c.succeeds);
    if (!c.succeeds) return;
    // Run sets mBase back to 0 after pushing the operands, so a result lands in slot 0 over the
    // first operand and leaves mBase at 1. With nothing pushed, slot 0 still holds an operand and
    // must not be compared.
    if (c.result.empty()) {
        EXPECT_EQ(run.machine.mBase, 0);
        return;
    }
    EXPECT_EQ(run.machine.mBase, 1);
    TValues got = run.Result();
    ASSERT_EQ(got.size(), c.result.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], c.result[i]) << "component " << i;
}

// Each name becomes part of a test name, so it must be unique and made of letters, digits and
// underscores. The long fade rows read as time, value, duration, value, duration, value: from 0 to
// 10 in 100, then to 20 in another 100. Time 50 gives 5, 150 gives 15, and times outside hold the
// nearest end. vindex counts from 1, so index 2 of {5, 6} is 6. mul and div take a single float as
// second operand, and a comparison with NAN pushes 0.
INSTANTIATE_TEST_SUITE_P(
    Table, OperationCases,
    ::testing::Values(
        TOperationCase{"add", &FAddDynamicCreate, {{1, 2}, {10, 20}}, true, {11, 22}},
        TOperationCase{"add_three_operands_fails", &FAddDynamicCreate, {{1, 2}, {10}, {5}}, false, {}},
        TOperationCase{"sub", &FSubDynamicCreate, {{5, 6}, {1, 1}}, true, {4, 5}},
        TOperationCase{"mul_scales_every_component", &FMulDynamicCreate, {{1, 2}, {3}}, true, {3, 6}},
        TOperationCase{"mul_swapped_fails", &FMulDynamicCreate, {{3}, {1, 2}}, false, {}},
        TOperationCase{"div", &FDivDynamicCreate, {{4, 8}, {2}}, true, {2, 4}},
        TOperationCase{"unm", &FUnmDynamicCreate, {{1, -2}}, true, {-1, 2}},
        TOperationCase{"unm_two_operands_fails", &FUnmDynamicCreate, {{1}, {2}}, false, {}},
        TOperationCase{"timescale", &FTimeScaleDynamicCreate, {{0, 8}}, true, {0, 2}},
        TOperationCase{"age", &FAgeDynamicCreate, {}, true, {250}},
        TOperationCase{"expire_zero_keeps", &FExpireDynamicCreate, {{0}}, true, {0}},
        TOperationCase{"expire_two_floats_fails", &FExpireDynamicCreate, {{1, 1}}, false, {}},
        TOperationCase{"vec_of_singles", &FVecDynamicCreate, {{1}, {2}, {3}}, true, {1, 2, 3}},
        TOperationCase{"vec_without_operands_fails", &FVecDynamicCreate, {}, false, {}},
        TOperationCase{"vindex_second", &FVIndexDynamicCreate, {{5, 6}, {2}}, true, {6}},
        TOperationCase{"vindex_past_end_fails", &FVIndexDynamicCreate, {{5, 6}, {3}}, false, {}},
        TOperationCase{"vindex_zero_fails", &FVIndexDynamicCreate, {{5, 6}, {0}}, false, {}},
        TOperationCase{"less_true", &FLtDynamicCreate, {{1}, {2}}, true, {1}},
        TOperationCase{"less_equal_values", &FLtDynamicCreate, {{2}, {2}}, true, {0}},
        TOperationCase{"less_equal_true", &FLeDynamicCreate, {{2}, {2}}, true, {1}},
        TOperationCase{"less_of_not_a_number", &FLtDynamicCreate, {{NAN}, {2}}, true, {0}},
        TOperationCase{"less_of_vectors_fails", &FLtDynamicCreate, {{1, 1}, {2}}, false, {}},
        TOperationCase{"fade_first_segment", &FFadeDynamicCreate, {{50}, {0}, {100}, {10}, {100}, {20}}, true, {5}},
        TOperationCase{"fade_second_segment", &FFadeDynamicCreate, {{150}, {0}, {100}, {10}, {100}, {20}}, true, {15}},
        TOperationCase{"fade_holds_last", &FFadeDynamicCreate, {{250}, {0}, {100}, {10}, {100}, {20}}, true, {20}},
        TOperationCase{"fade_negative_time", &FFadeDynamicCreate, {{-5}, {0}, {100}, {10}, {100}, {20}}, true, {0}},
        TOperationCase{"fade_single_value", &FFadeDynamicCreate, {{70}, {3, 4}}, true, {3, 4}},
        TOperationCase{"fade_ending_in_duration_holds", &FFadeDynamicCreate, {{500}, {7}, {100}}, true, {7}},
        TOperationCase{"fade_without_values_fails", &FFadeDynamicCreate, {{5}}, false, {}},
        TOperationCase{"alpha_of_colour_is_next_operand", &FAlphaDynamicCreate, {{1, 0.5f, 0.25f, 1}, {0.5f}}, true,
                       {1, 0.5f, 0.25f, 0.5f}},
        TOperationCase{"alpha_of_rgb", &FAlphaDynamicCreate, {{1, 0.5f, 0.25f}, {0.5f}}, true, {1, 0.5f, 0.25f, 0.5f}},
        TOperationCase{"alpha_short_colour_fails", &FAlphaDynamicCreate, {{1, 1}, {0.5f}}, false, {}},
        TOperationCase{"distance", &FDistanceDynamicCreate, {{0, 0}, {3, 4}}, true, {5}},
        TOperationCase{"rotation_of_zero", &F2dRotationDynamicCreate, {{0}}, true, {1, 0}},
        TOperationCase{"rotation_without_operand_fails", &F2dRotationDynamicCreate, {}, false, {}},
        TOperationCase{"radius_wrong_second_fails", &F2dRadiusDynamicCreate, {{1}, {1}}, false, {}},
        TOperationCase{"range_needs_equal_sizes", &FRangeDynamicCreate, {{0, 0}, {1}}, false, {}},
        TOperationCase{"pick_without_operands_fails", &FPickDynamicCreate, {}, false, {}},
        TOperationCase{"debug_pushes_nothing", &FDebugDynamicCreate, {{1}}, true, {}},
        TOperationCase{"assign_pushes_nothing", &FAssignDynamicCreate, {{1}, {0}, {1}}, true, {}},
        TOperationCase{"assign_negative_base_fails", &FAssignDynamicCreate, {{1}, {-1}, {1}}, false, {}}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(ParticleOperations, ExpireClearsTheAliveFlag) {
    std::unique_ptr<TParticleFunction> op(FExpireDynamicCreate());
    TOperationRun run;
    // 0.5 is not zero, so it expires the particle, and the pushed result is a plain 1 and not the
    // operand. The expire_zero_keeps row covers the other case.
    ASSERT_TRUE(run.Run(*op, {{0.5f}}));
    EXPECT_FALSE(run.particle.mAlive);
    EXPECT_EQ(run.Result(), TValues{1});
}

TEST(ParticleOperations, AssignWritesOnlyTheValuesFloatsAndStaysInsideTheParticle) {
    std::unique_ptr<TParticleFunction> op(FAssignDynamicCreate());
    TOperationRun run;
    for (float& f : run.floats) f = -1;
    // The value 7 goes to float 5. The third operand, 4, does not widen the write: the value has
    // one float, so floats[6] keeps its -1.
    ASSERT_TRUE(run.Run(*op, {{7}, {5}, {4}}));
    EXPECT_EQ(run.floats[5], 7);
    EXPECT_EQ(run.floats[6], -1);

    // A value that runs past the particle's last float is cut there.
    TOperationRun clipped;
    clipped.particle.mFloatCount = 8;
    for (float& f : clipped.floats) f = -1;
    // Floats 6 and 7 take 1 and 2, while 3 and 4 would land on 8 and 9, past mFloatCount. The
    // array itself has 16 floats, so a stray write shows up in floats[8] instead of corrupting
    // memory.
    ASSERT_TRUE(clipped.Run(*op, {{1, 2, 3, 4}, {6}, {4}}));
    EXPECT_EQ(clipped.floats[6], 1);
    EXPECT_EQ(clipped.floats[7], 2);
    EXPECT_EQ(clipped.floats[8], -1);
}

TEST(ParticleOperations, IndexReadsMemberFloatsAndReportsOutOfRange) {
    TRecordingFailure failures;
    // The handler is a static pointer and now refers to a local object, so it has to be put back
    // before this function returns.
    TLuaParticleSystem::mFailureHandler = &failures;
    std::unique_ptr<TParticleFunction> op(FIndexDynamicCreate());
    TOperationRun run;
    run.particle.mFloatCount = 10;
    for (int i = 0; i < 16; ++i) run.floats[i] = static_cast<float>(i * 10);
    // The index counts from 1 within the member: float 5 + 4 - 1 = 8, which holds 80.
    ASSERT_TRUE(run.Run(*op, {{5}, {4}}));
    EXPECT_EQ(run.Result(), TValues{80});

    TOperationRun outside;
    outside.particle.mFloatCount = 10;
    // 5 + 6 - 1 = 10 is the first float past the count of 10, and further down 0 + 0 - 1 = -1 lies
    // before the first. The messages name the index operand, 6 or 0, and not the computed float.
    EXPECT_FALSE(outside.Run(*op, {{5}, {6}}));
    TOperationRun before;
    before.particle.mFloatCount = 10;
    EXPECT_FALSE(before.Run(*op, {{0}, {0}}));
    ASSERT_EQ(failures.failures.size(), 2u);
    EXPECT_EQ(failures.failures[0], "Out of range parameter index [6]");
    EXPECT_EQ(failures.failures[1], "Out of range parameter index [0]");
    TLuaParticleSystem::mFailureHandler = &TLuaParticleSystem::mDefaultFailureHandler;
}

TEST(ParticleOperations, NewIndexWritesInsideTheParticleOnly) {
    std::unique_ptr<TParticleFunction> op(FNewIndexDynamicCreate());
    TOperationRun run;
    run.particle.mFloatCount = 10;
    // The operands are base, index and value: float 5 + 2 - 1 = 6 gets the 9, which is also pushed
    // as the result.
    ASSERT_TRUE(run.Run(*op, {{5}, {2}, {9}}));
    EXPECT_EQ(run.floats[6], 9);
    EXPECT_EQ(run.Result(), TValues{9});
    TOperationRun outside;
    outside.particle.mFloatCount = 10;
    EXPECT_FALSE(outside.Run(*op, {{5}, {6}, {9}}));
    EXPECT_EQ(outside.floats[10], 0);
}

TEST(ParticleOperations, OpenAndClosedCyclesShareTheirCounterAcrossRuns) {
    std::unique_ptr<TParticleFunction> open(FOpenCycleDynamicCreate());
    std::unique_ptr<TParticleFunction> closed(FClosedCycleDynamicCreate());
    TValues openSeen, closedSeen;
    for (int i = 0; i < 11; ++i) {
        // The machine and the particle are new in each round while the two operations stay, so the
        // position in the cycle must be kept outside the machine and the particle.
        TOperationRun a, b;
        // Ten steps each. The open cycle moves by 1 / 10 and does not reach its end value, going
        // from 0.9 back to 0. The closed one moves by 9 / (10 - 1) = 1 and does reach 9 before it
        // starts over.
        ASSERT_TRUE(a.Run(*open, {{0}, {1}, {10}}));
        ASSERT_TRUE(b.Run(*closed, {{0}, {9}, {10}}));
        openSeen.push_back(a.Result()[0]);
        closedSeen.push_back(b.Result()[0]);
    }
    EXPECT_FLOAT_EQ(openSeen[1], 0.1f);
    EXPECT_FLOAT_EQ(openSeen[9], 0.9f);
    EXPECT_FLOAT_EQ(openSeen[10], 0);
    EXPECT_FLOAT_EQ(closedSeen[9], 9);
    EXPECT_FLOAT_EQ(closedSeen[10], 0);
}

TEST(ParticleOperations, DebugWritesEveryOperandsFloats) {
    TRecordingFailure failures;
    TLuaParticleSystem::mFailureHandler = &failures;
    std::unique_ptr<TParticleFunction> op(FDebugDynamicCreate());
    TOperationRun run;
    ASSERT_TRUE(run.Run(*op, {{1}, {2, 3}}));
    ASSERT_EQ(failures.statuses.size(), 1u);
    // There is one message for the whole call, with each operand in its own brackets, six decimals
    // and a space after each bracket, the last included.
    EXPECT_EQ(failures.statuses[0], "Particle Values: (1.000000) (2.000000,3.000000) ");
    TLuaParticleSystem::mFailureHandler = &TLuaParticleSystem::mDefaultFailureHandler;
}

TEST(ParticleOperations, RandomOperationsStayInTheirRanges) {
    std::unique_ptr<TParticleFunction> range(FRangeDynamicCreate());
    std::unique_ptr<TParticleFunction> radius(F2dRadiusDynamicCreate());
    std::unique_ptr<TParticleFunction> pick(FPickDynamicCreate());
    for (int i = 0; i < 50; ++i) {
        TOperationRun a, b, c;
        ASSERT_TRUE(a.Run(*range, {{1, 10}, {2, 20}}));
        EXPECT_GE(a.Result()[0], 1);
        EXPECT_LE(a.Result()[0], 2);
        EXPECT_GE(a.Result()[1], 10);
        EXPECT_LE(a.Result()[1], 20);
        ASSERT_TRUE(b.Run(*radius, {{3}}));
        // The point lies on the circle of radius 3 and not just inside it; the tolerance takes up
        // float rounding.
        EXPECT_NEAR(std::hypot(b.Result()[0], b.Result()[1]), 3, 1e-4);
        ASSERT_TRUE(c.Run(*pick, {{1}, {2, 2}}));
        TValues got = c.Result();
        EXPECT_TRUE(got == TValues{1} || (got == TValues{2, 2}));
    }
}

TEST(ParticleOperations, IdentityAndNames) {
    std::unique_ptr<TParticleFunction> closed(FClosedCycleDynamicCreate());
    EXPECT_STREQ(closed->GetTypeName(), "FClosedCycle");
    EXPECT_TRUE(closed->IsKindOf(FClosedCycle::ClassId()));
    EXPECT_TRUE(closed->IsKindOf(TParticleFunction::ClassId()));
    EXPECT_FALSE(closed->IsKindOf(FOpenCycle::ClassId()));
    EXPECT_EQ(TParticleFunctionDynamicCreate(), nullptr);
    // FPush has no type name of its own and reports that of its base class.
    FPush<TVec2> push(TVec2(1, 2));
    EXPECT_STREQ(push.GetTypeName(), "TParticleFunction");
}

TEST(ParticleMachine, PushRefusesValuesPastTheStack) {
    TParticleStack stack;
    TParticleMachineState machine(nullptr, &stack);
    float four[4] = {1, 2, 3, 4};
    // 255 values of four floats use 1020 floats. Further down, five values of 200 use 1000 and a
    // sixth would need 1200, so it is refused after far fewer values: the number of floats is
    // limited, not just the number of values.
    int pushed = 0;
    while (machine.Push(four, 4)) ++pushed;
    EXPECT_EQ(pushed, 255);
    EXPECT_TRUE(machine.mOverflow);
    float big[200] = {};
    TParticleStack other;
    TParticleMachineState m2(nullptr, &other);
    for (int i = 0; i < 5; ++i) m2.Push(big, 200);
    EXPECT_EQ(m2.mTop, 5);
    EXPECT_FALSE(m2.Push(big, 200));
}

}  // namespace

namespace {

// Records where the machine put the running instruction's operands.
struct TProbe : TParticleFunction {
    int base = -1, count = -1, top = -1;
    unsigned char GetReturnSize(int, unsigned char const*) override { return 0; }
    bool Process(TParticleState&, TParticleMachineState& machine) override {
        base = machine.mBase;
        count = machine.mArgCount;
        top = machine.mTop;
        return true;
    }
};

// count is how many values the instruction takes from the top of the stack. The operation is
// shared, so a test can read its probe after the program has run.
TLuaParticleSystem::PInstruction Instruction(std::shared_ptr<TParticleFunction> op, unsigned char count) {
    TLuaParticleSystem::PInstruction instruction;
    instruction.mOperation = std::move(op);
    instruction.mCount = count;
    return instruction;
}

TEST(ParticleMachine, OperandsAreTheTopValuesAndResultsStayForLaterInstructions) {
    auto probe = std::make_shared<TProbe>();
    TLuaParticleSystem::TProgram program = {
        Instruction(std::make_shared<FGetParticleParam>(ParticleMember(2, 2)), 0),
        Instruction(std::make_shared<FPush<float>>(1.0f), 0),
        Instruction(std::shared_ptr<TParticleFunction>(FAddDynamicCreate()), 2),
        Instruction(probe, 1),
    };
    TOperationRun run;
    run.floats[2] = 3;
    run.floats[3] = 4;
    // RunProgram works out mBase and mArgCount for the instructions, which TOperationRun::Run sets
    // by hand. The add takes slots 0 and 1 and leaves one value, so the probe, wanting one
    // operand, sees base 0 and top 1.
    TLuaParticleSystem::RunProgram(program, run.particle, run.machine);
    EXPECT_EQ(probe->base, 0);
    EXPECT_EQ(probe->count, 1);
    EXPECT_EQ(probe->top, 1);
    // A one-float b is read as long as a: its second float is the stack's next float.
    EXPECT_EQ(run.Result(), (TValues{4, 4}));
    EXPECT_TRUE(run.particle.mAlive);
}

TEST(ParticleMachine, AnInstructionWantingMoreOperandsThanTheStackHoldsKeepsThePreviousOnes) {
    auto probe = std::make_shared<TProbe>();
    TLuaParticleSystem::TProgram program = {
        Instruction(std::make_shared<FPush<float>>(1.0f), 0),
        Instruction(std::make_shared<FPush<float>>(2.0f), 0),
        Instruction(std::shared_ptr<TParticleFunction>(FAddDynamicCreate()), 2),
        Instruction(probe, 3),
    };
    TOperationRun run;
    TLuaParticleSystem::RunProgram(program, run.particle, run.machine);
    // After the add the stack holds one value, too few for the probe's three. mBase is still 1,
    // where the add's push left it, and mArgCount is still the add's 2.
    EXPECT_EQ(probe->base, 1);
    EXPECT_EQ(probe->count, 2);
}

}  // namespace
