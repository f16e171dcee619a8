// A game-state store of its own, an injected platform clock and a record of every metric
// command sent, for the tests of the metrics, the game clock and the settings.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/gamestate.h"
#include "foundation/timer.h"
#include "settings/metrics.h"

using tCommand = std::pair<std::string, std::string>;

inline std::vector<tCommand> gCommands;
inline uint32_t gFakeNow = 1000;

inline void RecordCommand(str const& key, str const& value) { gCommands.emplace_back(key.c_str(), value.c_str()); }
inline uint32_t FakeNow() { return gFakeNow; }

class MetricsTest : public testing::Test {
protected:
    void SetUp() override {
        gCommands.clear();
        gFakeNow = 1000;
        qmSetTimerSource(&FakeNow);
        state = std::make_unique<TGameState>();
        MET_SetObserver(&RecordCommand);
    }
    void TearDown() override {
        MET_SetObserver(nullptr);
        MET_SetActiveSceneNameSource(nullptr);
        MET_EndPlay();
        state.reset();
        qmSetTimerSource(nullptr);
    }
    std::string Stored(char const* key) { return state->GetState(key).c_str(); }

    std::unique_ptr<TGameState> state;
};
