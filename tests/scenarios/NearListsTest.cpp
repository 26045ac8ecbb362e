// The after-shot clean-up makes again only the neighbour lists that a landing, a removal
// or a move can have changed. Checked against making every list again, at every rebuild
// of many random shots on every shipped level: the lists must be identical, element for
// element and in order (the order of a search decides the order in which clusters fall);
// and the table of lists that the connection test walks must tell the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/SimRunner.h"
#include "bubbles/ball.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "level/GameContext.h"
#include "level/Layers.h"
#include "level/mainscript.h"

namespace riverpop {
namespace {

constexpr size_t kBigBoard = 200;

struct Tally {
    int level = 0;
    int checks = 0, mismatches = 0, orderOnly = 0;
    // Lists the controller's table (which the connection test walks) tells otherwise.
    int tableMismatches = 0;
    long made = 0, lists = 0;
    // The same on boards of at least kBigBoard bubbles, where the saving matters.
    long bigMade = 0, bigLists = 0;
    std::string first;
};

// Every settled bubble's list as the incremental rebuild left it, then as the full rebuild
// makes it; the full lists stay (they are the same when all is well).
void Compare(mainscript& ms, Tally& t) {
    eng::GameObject* holder = ms.Balls.get();
    if (!holder) return;
    std::vector<ball*> bubbles;
    std::vector<std::vector<eng::GameObject*>> kept;
    for (eng::GameObject* child : holder->children()) {
        if (child->layer() != Layers::Ball) continue;
        auto* b = child->getComponent<ball>();
        if (!b) continue;
        bubbles.push_back(b);
        kept.emplace_back();
        for (auto& r : b->nearBalls) kept.back().push_back(r.get());
        const mainscript::NearList* table = ms.nearListOf(child->id());
        bool same = table && table->bubble == b && table->count == b->nearBalls.size();
        for (size_t k = 0; same && k < b->nearBalls.size(); ++k)
            same = table->ids[k] == b->nearBalls[k].id();
        if (!same) ++t.tableMismatches;
    }
    ++t.checks;
    t.made += ms.nearListsRebuilt;
    t.lists += static_cast<long>(bubbles.size());
    if (bubbles.size() >= kBigBoard) {
        t.bigMade += ms.nearListsRebuilt;
        t.bigLists += static_cast<long>(bubbles.size());
    }
    ms.connectNearBallsFull();
    for (size_t i = 0; i < bubbles.size(); ++i) {
        std::vector<eng::GameObject*> full;
        for (auto& r : bubbles[i]->nearBalls) full.push_back(r.get());
        if (full != kept[i]) {
            auto a = full, b = kept[i];
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            if (a == b) ++t.orderOnly;
            if (t.mismatches++ == 0)
                t.first = bubbles[i]->gameObject().name() + " on level " + std::to_string(t.level) +
                          ": kept " + std::to_string(kept[i].size()) + ", full " +
                          std::to_string(full.size());
        }
    }
}

TEST(NearLists, OnlyChangedListsAreMadeAgainAndAllEqualAFullRebuild) {
    Tally total;
    const std::string shipped = std::string(RIVERPOP_SOURCE_ASSETS) + "/Levels/";
    int levels = 0;
    for (int level = 1; std::filesystem::is_regular_file(shipped + std::to_string(level) + ".txt");
         ++level) {
        ++levels;
        for (uint64_t seed : {3u, 4u}) {
            SCOPED_TRACE("level " + std::to_string(level) + " seed " + std::to_string(seed));
            total.level = level;
            SimOptions o;
            o.level = level;
            o.seed = seed;
            o.autoplay = true;
            o.maxFrames = 60 * 60 * 10;
            SimRunner sim(o);
            uint32_t x = static_cast<uint32_t>(level * 7919 + seed);
            int shots = 0;
            sim.player = [&](SimRunner&) -> std::optional<eng::Vec3> {
                if (++shots > 25) return std::nullopt;
                x = x * 1664525u + 1013904223u;
                float ax = -3.2f + 6.4f * static_cast<float>(x >> 8) / 16777216.0f;
                x = x * 1664525u + 1013904223u;
                float ay = 0.5f + 4.5f * static_cast<float>(x >> 8) / 16777216.0f;
                return eng::Vec3{ax, ay, 0};
            };
            std::string error;
            ASSERT_TRUE(sim.start(&error)) << error;
            mainscript* ms = Game(sim.scene()).mainscript.Instance.get();
            ASSERT_NE(ms, nullptr);
            ms->afterNearLists = [&total, ms] { Compare(*ms, total); };
            sim.run();
            ms = Game(sim.scene()).mainscript.Instance.get();
            if (ms) ms->afterNearLists = nullptr;
        }
    }
    EXPECT_GE(levels, 48);
    EXPECT_EQ(total.mismatches, 0)
        << total.first << " (" << total.orderOnly << " differing in order only)";
    EXPECT_EQ(total.tableMismatches, 0);
    EXPECT_GT(total.checks, 500);
    // Small boards and the hit ripple (it moves up to fifty bubbles) make many again; on big
    // boards most lists stay (about a third are made again on the shipped levels; the full
    // board of the benchmark makes a few dozen of 770).
    EXPECT_LT(total.made, total.lists) << total.made << " of " << total.lists;
    ASSERT_GT(total.bigLists, 0);
    EXPECT_LT(total.bigMade * 2, total.bigLists) << total.bigMade << " of " << total.bigLists;
}

// The table keeps each list's bubble: once that component has gone from its object (the
// object stays), the table no longer offers it, and no connection test starts there.
TEST(NearLists, TheTableForgetsABubbleRemovedFromItsObject) {
    SimOptions o;
    o.level = 1;
    SimRunner sim(o);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    ASSERT_TRUE(sim.runUntil([&] { return sim.idle(); }, 5000));
    mainscript* ms = Game(sim.scene()).mainscript.Instance.get();
    ASSERT_NE(ms, nullptr);
    ms->connectNearBallsGlobal();
    ms->controlArray.clear();
    eng::GameObject* edge = nullptr;
    for (eng::GameObject* child : ms->Balls->children())
        if (ms->connectionStart(child->id())) {
            edge = child;
            break;
        }
    ASSERT_NE(edge, nullptr);
    ASSERT_NE(ms->nearListOf(edge->id()), nullptr);
    edge->removeComponent(edge->getComponent<ball>());
    EXPECT_EQ(ms->nearListOf(edge->id()), nullptr);
    EXPECT_EQ(ms->connectionStart(edge->id()), nullptr);
}

}  // namespace
}  // namespace riverpop
