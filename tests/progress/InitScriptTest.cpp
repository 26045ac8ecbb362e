/*
 * Checks the profile component InitScript: what it reads from the store at start-up, how it
 * changes lives, gems and boosts, and when it writes them back. The values live in two places, the
 * fields behind Game(*scene).InitScript and the keys of the store, and many tests compare both,
 * since a change that reached only one would be lost at the next start. Loading happens as the
 * component is added, so a test prepares the store first and calls MakeProfile afterwards. The
 * tests on files close or cut short a run, open the store again and look at what survived. Reads
 * use defaults such as -9 so that a missing key can't pass for a stored 0.
 */
#include <ftw.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/AudioSource.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "level/GameContext.h"
#include "level/LevelData.h"
#include "level/mainscript.h"
#include "progress/AnimationManager.h"
#include "progress/FakeClock.h"
#include "progress/InitScript.h"
#include "support/KillAtWrite.h"
#include "support/TempDir.h"

namespace riverpop {
namespace {

// Fixes the name prefix, so that a test needs only `TempDir dir;` to get a directory of its own.
struct TempDir : support::TempDir {
    TempDir() : support::TempDir("riverpop-profile") {}
};

// A headless scene with its own in-memory store; the profile component is made on demand
// so that a test can prepare the store first, as a later start of the game would find it.
class ProfileTest : public ::testing::Test {
  protected:
    // Also called by the tests that loop over cases. Assigning a new scene destroys the one before
    // it, and its store goes with it, so values from one case are not seen by the next.
    void SetUp() override { scene = std::make_unique<eng::Scene>(); }
    void TearDown() override { scene.reset(); }

    // The returned profile has already read the store: the tests check its values at once, without
    // running a frame. Keys set after this call reach only the code that reads the store again.
    InitScript* MakeProfile() { return scene->createObject("Profile")->addComponent<InitScript>(); }
    eng::Store& store() { return scene->store(); }
    // A store of a player who has launched the game before.
    void Launched(int lifes, int gems) {
        // The key is spelled this way in the store and has to match exactly. With any other
        // spelling the profile would take the player for a new one and run the first-launch setup
        // over the values below.
        store().setInt("Lauched", 1);
        store().setInt("Lifes", lifes);
        store().setInt("Gems", gems);
        store().setInt("Music", 1);
        store().setInt("Sound", 1);
    }

    std::unique_ptr<eng::Scene> scene;
};

// ---- start-up ---------------------------------------------------------------------------

TEST_F(ProfileTest, FreshStoreRunsTheFirstLaunchSetup) {
    InitScript* p = MakeProfile();
    // The shared context has to point at the component just made, as other code reaches the
    // profile through it.
    EXPECT_EQ(Game(*scene).InitScript.Instance.get(), p);
    EXPECT_EQ(Game(*scene).InitScript.Lifes, 5);
    EXPECT_EQ(Game(*scene).InitScript.Gems, 0);
    EXPECT_EQ(p->FiveBallsBoost, 0);
    EXPECT_EQ(p->ColorBallBoost, 0);
    EXPECT_EQ(p->FireBallBoost, 0);
    for (const char* key : {"Lauched", "Music", "Sound"})
        EXPECT_EQ(store().getInt(key, -9), 1) << key;
    // The starting values must be in the store too, not only in the fields, or a game stopped
    // right after its first launch would have nothing to load.
    EXPECT_EQ(store().getInt("Lifes", -9), 5);
    EXPECT_EQ(store().getInt("Gems", -9), 0);
}

TEST_F(ProfileTest, LaterStartKeepsStoredValuesAndChoices) {
    Launched(2, 17);
    // Overrides the 1 that Launched wrote. A start that ran the setup again would turn the music
    // back on and fail below.
    store().setInt("Music", 0);
    store().setInt("FireBallBoost", 3);
    store().setFloat("RestLifeTimer", 321.5f);
    store().setString("DateOfExit", "2026-12-23T05:30:00+01:00");
    InitScript* p = MakeProfile();
    EXPECT_EQ(Game(*scene).InitScript.Lifes, 2);
    EXPECT_EQ(Game(*scene).InitScript.Gems, 17);
    EXPECT_FLOAT_EQ(Game(*scene).InitScript.RestLifeTimer, 321.5f);
    EXPECT_EQ(Game(*scene).InitScript.DateOfExit, "2026-12-23T05:30:00+01:00");
    EXPECT_EQ(p->FireBallBoost, 3);
    EXPECT_EQ(store().getInt("Music", -9), 0);
    EXPECT_EQ(store().getInt("Lifes", -9), 2);
}

// A settings popup may hold an object named "Music" of its own; the volume goes to the one
// that plays.
TEST_F(ProfileTest, StoredSwitchesSetTheVolumesOfTheMusicAndEffectsSources) {
    struct Case {
        int music, sound;
    };
    for (Case c : {Case{0, 1}, Case{1, 0}, Case{1, 1}, Case{0, 0}}) {
        SetUp();
        Launched(5, 0);
        store().setInt("Music", c.music);
        store().setInt("Sound", c.sound);
        scene->createObject("Music");  // the popup's icon, no source
        auto* music = scene->createObject("Music")->addComponent<eng::AudioSource>();
        auto* effects = scene->createObject("SoundBase")->addComponent<eng::AudioSource>();
        // 0.5 is neither of the two volumes a switch can give, so a source left untouched fails in
        // every combination.
        music->setVolume(0.5f);
        effects->setVolume(0.5f);
        // Made last, because the volumes are set during its start-up and both sources have to be
        // in the scene by then.
        MakeProfile();
        EXPECT_EQ(music->volume(), static_cast<float>(c.music)) << c.music << c.sound;
        EXPECT_EQ(effects->volume(), static_cast<float>(c.sound)) << c.music << c.sound;
        TearDown();
    }
}

TEST_F(ProfileTest, MapClosesAStartMenuLeftOpen) {
    for (const char* name : {"menu", "map", "game"}) {
        eng::GameObject* menu = nullptr;
        // The menu is created before the profile, so that it is there to be found when the profile
        // starts. The reference to menu is used during loadScene just below, while the variable is
        // still alive.
        scene->registerScene(name, [&menu](eng::Scene& s) {
            menu = s.createObject("MenuPlay", s.createObject("Canvas"));
            s.createObject("Profile")->addComponent<InitScript>();
        });
        scene->loadScene(name);
        ASSERT_NE(menu, nullptr);
        // Only the map closes the menu; in the other two scenes it must stay as it was created,
        // active.
        EXPECT_EQ(menu->activeSelf(), std::string(name) != "map") << name;
    }
}

// ---- lives and gems ---------------------------------------------------------------------

TEST_F(ProfileTest, AddLifeStopsAtTheCapAndAtZero) {
    struct Case {
        int lifes, add, expected;
    };
    InitScript* p = MakeProfile();
    // Covers both ends: 3 + 5 stops at 5 and 2 - 4 stops at 0. The last case adds the largest int
    // to 4, where a plain sum taken before the clamp would overflow.
    for (Case c : {Case{3, 5, 5}, Case{5, 1, 5}, Case{2, 1, 3}, Case{0, 1, 1}, Case{2, -4, 0},
                   Case{4, std::numeric_limits<int>::max(), 5}}) {
        Game(*scene).InitScript.Lifes = c.lifes;
        p->AddLife(c.add);
        EXPECT_EQ(Game(*scene).InitScript.Lifes, c.expected) << c.lifes << " + " << c.add;
        EXPECT_EQ(store().getInt("Lifes", -9), c.expected) << c.lifes << " + " << c.add;
    }
}

TEST_F(ProfileTest, SpendLifeNeverLeavesADebt) {
    struct Case {
        int lifes, spend, expected;
        bool writes;
    };
    InitScript* p = MakeProfile();
    // 2 - 5 stops at 0 and is written. Nothing is written when there is no life to take, when the
    // amount is negative, so that spending can't add lives, or when the count is already below
    // zero: -1 stays -1.
    for (Case c : {Case{0, 1, 0, false}, Case{3, 1, 2, true}, Case{1, 1, 0, true},
                   Case{2, 5, 0, true}, Case{3, -2, 3, false}, Case{-1, 1, -1, false}}) {
        Game(*scene).InitScript.Lifes = c.lifes;
        // With the key removed, its presence after the call shows whether SpendLife wrote, which
        // comparing values could not tell when the count is unchanged.
        store().deleteKey("Lifes");
        p->SpendLife(c.spend);
        EXPECT_EQ(Game(*scene).InitScript.Lifes, c.expected) << c.lifes << " - " << c.spend;
        EXPECT_EQ(store().hasKey("Lifes"), c.writes) << c.lifes << " - " << c.spend;
        if (c.writes) {
            EXPECT_EQ(store().getInt("Lifes", -9), c.expected);
        }
    }
}

TEST_F(ProfileTest, GetLifeClampsAndRewritesTooManyLives) {
    // Seven lives in the store are over the cap of five. By the time GetLife has answered, both
    // the answer and the stored number have to be 5.
    Launched(7, 0);
    InitScript* p = MakeProfile();
    EXPECT_EQ(p->GetLife(), 5);
    EXPECT_EQ(store().getInt("Lifes", -9), 5);

    // Raised past the cap by someone else during the run.
    Game(*scene).InitScript.Lifes = 9;
    EXPECT_EQ(p->GetLife(), 5);
    EXPECT_EQ(Game(*scene).InitScript.Lifes, 5);
    EXPECT_EQ(store().getInt("Lifes", -9), 5);
}

TEST_F(ProfileTest, RestoreLifesFillsToTheCap) {
    Launched(1, 0);
    InitScript* p = MakeProfile();
    p->RestoreLifes();
    EXPECT_EQ(Game(*scene).InitScript.Lifes, 5);
    EXPECT_EQ(store().getInt("Lifes", -9), 5);
}

TEST_F(ProfileTest, GemsNeverGoBelowZero) {
    struct Case {
        int gems;
        bool spend;
        int count, expected;
    };
    InitScript* p = MakeProfile();
    // 10 - 6 leaves 4 and 4 - 10 stops at 0. Spending -5 does nothing, while adding -8 to 3 does
    // subtract and stops at 0. The last case adds 5 to one below the largest int and has to stop
    // at that largest int instead of wrapping to a negative balance.
    for (Case c :
         {Case{10, true, 6, 4}, Case{6, true, 6, 0}, Case{4, true, 10, 0}, Case{4, true, -5, 4},
          Case{3, false, 7, 10}, Case{3, false, -8, 0},
          Case{std::numeric_limits<int>::max() - 1, false, 5, std::numeric_limits<int>::max()}}) {
        Game(*scene).InitScript.Gems = c.gems;
        // The store is set along with the field, so the check on it also holds in a case where the
        // call has nothing to change and may not write.
        store().setInt("Gems", c.gems);
        if (c.spend)
            p->SpendGems(c.count);
        else
            p->AddGems(c.count);
        EXPECT_EQ(Game(*scene).InitScript.Gems, c.expected)
            << c.gems << (c.spend ? " spend " : " add ") << c.count;
        EXPECT_EQ(store().getInt("Gems", -9), c.expected) << c.gems << " " << c.count;
    }
}

// ---- boosts -----------------------------------------------------------------------------

// A bought boost is added to what the player has, for every kind: replacing the stock
// would turn five boosts into one.
TEST_F(ProfileTest, BuyBoostAddsToTheStock) {
    struct Case {
        BoostType boost;
        int stock, price, expectedStock, expectedGems;
    };
    // Starting from 10 gems, a price of 3 leaves 7 and a stock of 4 becomes 5. A stored stock of
    // -1 counts as none, so one bought gives 1 and not 0. A price of 25 stops the gems at 0. A
    // full stock stays at the largest int instead of overflowing.
    for (Case c :
         {Case{BoostType::FireBallBoost, 4, 3, 5, 7}, Case{BoostType::ColorBallBoost, -1, 3, 1, 7},
          Case{BoostType::FiveBallsBoost, 5, 3, 6, 7}, Case{BoostType::FireBallBoost, 0, 25, 1, 0},
          Case{BoostType::ColorBallBoost, INT32_MAX, 0, INT32_MAX, 10}}) {
        SetUp();
        Launched(5, 10);
        // The name of the boost type is also its key in the store, so renaming one would cut
        // players off from the boosts they own.
        const char* key = BoostTypeName(c.boost);
        store().setInt(key, c.stock);
        InitScript* p = MakeProfile();
        p->BuyBoost(c.boost, 1, c.price);
        EXPECT_EQ(store().getInt(key, -99), c.expectedStock) << key;
        // Each kind has a field of its own. Picking it here checks that the purchase reached the
        // right one, and not just the right key.
        int field = c.boost == BoostType::FireBallBoost    ? p->FireBallBoost
                    : c.boost == BoostType::ColorBallBoost ? p->ColorBallBoost
                                                           : p->FiveBallsBoost;
        EXPECT_EQ(field, c.expectedStock) << key;
        EXPECT_EQ(Game(*scene).InitScript.Gems, c.expectedGems) << key;
        EXPECT_EQ(store().getInt("Gems", -9), c.expectedGems) << key;
        TearDown();
    }
}

TEST_F(ProfileTest, SpendBoostNeedsAStockAndNeverGoesBelowZero) {
    InitScript* p = MakeProfile();
    Game(*scene).LevelData.SetLimitAmount(3);
    for (int stock : {0, -1}) {
        // Changed in the store behind the profile's back, after it has loaded. The refusal must
        // leave even the -1 as it is: the key is compared with the value put in, not with a
        // cleaned one.
        store().setInt("FiveBallsBoost", stock);
        EXPECT_FALSE(p->SpendBoost(BoostType::FiveBallsBoost)) << stock;
        EXPECT_EQ(Game(*scene).LevelData.LimitAmount(), 3) << stock;
        EXPECT_EQ(store().getInt("FiveBallsBoost", 0), stock) << "nothing spent";
    }

    // The stock is read from the store, not from the field.
    store().setInt("FiveBallsBoost", 4);
    EXPECT_TRUE(p->SpendBoost(BoostType::FiveBallsBoost));
    // The five balls are added to the moves left: 3 + 5 = 8. The stock goes from 4 to 3 in both
    // the field and the store.
    EXPECT_EQ(Game(*scene).LevelData.LimitAmount(), 8);
    EXPECT_EQ(p->FiveBallsBoost, 3);
    EXPECT_EQ(store().getInt("FiveBallsBoost", 0), 3);

    p->AddBoost(BoostType::FiveBallsBoost, -2);
    EXPECT_EQ(p->FiveBallsBoost, 3) << "a stock is only ever added to";
}

TEST_F(ProfileTest, BubbleBoostWithAnEmptyCatapultKeepsTheStock) {
    // No catapult is created in this scene, so neither boost has a bubble to act on. The stocks
    // have to stay at 2 and 1, since a boost without effect must not be paid for, and the moves
    // stay at 4.
    store().setInt("ColorBallBoost", 2);
    store().setInt("FireBallBoost", 1);
    InitScript* p = MakeProfile();
    Game(*scene).LevelData.SetLimitAmount(4);
    p->SpendBoost(BoostType::ColorBallBoost);
    p->SpendBoost(BoostType::FireBallBoost);
    EXPECT_EQ(store().getInt("ColorBallBoost", 0), 2);
    EXPECT_EQ(store().getInt("FireBallBoost", 0), 1);
    EXPECT_EQ(Game(*scene).LevelData.LimitAmount(), 4);
}

// ---- level choice -----------------------------------------------------------------------

TEST_F(ProfileTest, OnLevelClickedOpensTheStartMenuOnlyWhenItIsClosed) {
    eng::Resources levels;
    // The folder name is pointed at the test's own level files, so the result doesn't depend on
    // the levels the game ships. The level data that reads them is in place before the first
    // click.
    levels.setFolder("Levels", std::string(RIVERPOP_TEST_FIXTURES) + "/levels/wrap");
    Game(*scene).LevelData = LevelData(&levels);
    eng::GameObject* menu = scene->createObject("MenuPlay", scene->createObject("Canvas"));
    InitScript* p = MakeProfile();

    // An open menu means a level has already been chosen. The click has to be ignored altogether:
    // no level stored and the target still at its initial Top.
    menu->setActive(true);
    p->OnLevelClicked(33);
    EXPECT_FALSE(store().hasKey("OpenLevel"));
    EXPECT_EQ(p->currentTarget, Target::Top);

    menu->setActive(false);
    p->OnLevelClicked(33);  // a Rounded level
    // The same click now goes through. It stores the level, loads it, derives the target from its
    // mode, Rounded giving Chicken, and opens the menu.
    EXPECT_EQ(store().getInt("OpenLevel", 0), 33);
    EXPECT_EQ(p->currentTarget, Target::Chicken);
    EXPECT_EQ(Game(*scene).LevelData.mode, ModeGame::Rounded);
    EXPECT_TRUE(menu->activeSelf());
}

TEST(ProfileKeys, LevelKeysArePaddedToThreeDigitsAndScoresArePlain) {
    struct Case {
        int level;
        const char* stars;
        const char* score;
    };
    // Three digits are a minimum, not a limit: 7 becomes 007, while 1234 is kept whole. The score
    // key has no padding at all. Stored progress is found under these exact strings, so changing
    // the format would hide it.
    for (Case c :
         {Case{7, "Level.007.StarsCount", "Score7"}, Case{1, "Level.001.StarsCount", "Score1"},
          Case{42, "Level.042.StarsCount", "Score42"},
          Case{770, "Level.770.StarsCount", "Score770"},
          Case{1234, "Level.1234.StarsCount", "Score1234"}}) {
        EXPECT_EQ(InitScript::StarsKey(c.level), c.stars);
        EXPECT_EQ(InitScript::ScoreKey(c.level), c.score);
    }
}

// ---- hardened reads ---------------------------------------------------------------------

TEST_F(ProfileTest, MistypedOrOutOfRangeValuesReadAsAbsentOrClamped) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*prepare)(eng::Store&);
        int lifes, gems;
        float timer;
        const char* date;
    };
    // Each row spoils one value of a player with 2 lives and 4 gems, and the others must come
    // through unchanged. A value of the wrong type reads as 0 or empty, even where it looks
    // usable, as with "5" for the lives. A number out of range is brought to the nearest limit,
    // such as 99 lives to 5 or a huge timer to 900.
    const Case cases[] = {
        {"lives as text", [](eng::Store& s) { s.setString("Lifes", "5"); }, 0, 4, 0, ""},
        {"negative lives", [](eng::Store& s) { s.setInt("Lifes", -3); }, 0, 4, 0, ""},
        {"lives above cap", [](eng::Store& s) { s.setInt("Lifes", 99); }, 5, 4, 0, ""},
        {"negative gems", [](eng::Store& s) { s.setInt("Gems", -20); }, 2, 0, 0, ""},
        {"gems as float", [](eng::Store& s) { s.setFloat("Gems", 9.5f); }, 2, 0, 0, ""},
        {"timer NaN", [](eng::Store& s) { s.setFloat("RestLifeTimer", std::nanf("")); }, 2, 4, 0,
         ""},
        {"timer negative", [](eng::Store& s) { s.setFloat("RestLifeTimer", -5); }, 2, 4, 0, ""},
        {"timer huge", [](eng::Store& s) { s.setFloat("RestLifeTimer", 1e9f); }, 2, 4, 900, ""},
        {"timer as int", [](eng::Store& s) { s.setInt("RestLifeTimer", 300); }, 2, 4, 0, ""},
        {"date as int", [](eng::Store& s) { s.setInt("DateOfExit", 20261223); }, 2, 4, 0, ""},
    };
    for (const Case& c : cases) {
        SetUp();
        // Written first, so that the row's own change replaces one of these good values and not
        // the other way round.
        Launched(2, 4);
        c.prepare(store());
        InitScript* p = MakeProfile();
        EXPECT_EQ(Game(*scene).InitScript.Lifes, c.lifes) << c.what;
        EXPECT_EQ(Game(*scene).InitScript.Gems, c.gems) << c.what;
        // Compared exactly. This also catches a NaN that gets through, since NaN is equal to
        // nothing.
        EXPECT_EQ(Game(*scene).InitScript.RestLifeTimer, c.timer) << c.what;
        EXPECT_EQ(Game(*scene).InitScript.DateOfExit, c.date) << c.what;
        // The profile stays usable: spending and adding work on the cleaned values.
        p->AddLife(1);
        EXPECT_EQ(Game(*scene).InitScript.Lifes, c.lifes < 5 ? c.lifes + 1 : 5) << c.what;
        EXPECT_EQ(store().getInt("Lifes", -9), Game(*scene).InitScript.Lifes) << c.what;
        TearDown();
    }
}

TEST_F(ProfileTest, OutOfRangeStoredValuesAreRewrittenClamped) {
    // Clamping on load isn't enough: the corrected numbers are written back, so whoever reads the
    // store directly sees them too. The switches are reduced to 0 or 1, with 7 becoming on and -1
    // off.
    Launched(-3, -20);
    store().setInt("Music", 7);
    store().setInt("Sound", -1);
    MakeProfile();
    EXPECT_EQ(store().getInt("Lifes", -9), 0);
    EXPECT_EQ(store().getInt("Gems", -9), 0);
    EXPECT_EQ(store().getInt("Music", -9), 1);
    EXPECT_EQ(store().getInt("Sound", -9), 0);
}

TEST_F(ProfileTest, MistypedLaunchFlagRunsTheSetupAgain) {
    // A flag of the wrong type counts as no flag. The setup that follows refills the lives from 2
    // to 5 but leaves the 4 gems, so a damaged flag doesn't cost the player what was bought or
    // earned.
    Launched(2, 4);
    store().setString("Lauched", "yes");
    MakeProfile();
    EXPECT_EQ(Game(*scene).InitScript.Lifes, 5);
    EXPECT_EQ(Game(*scene).InitScript.Gems, 4);
    EXPECT_EQ(store().getInt("Lauched", 0), 1);
}

TEST_F(ProfileTest, StoredStarsAndScoresReadInRange) {
    struct Case {
        void (*prepare)(eng::Store&);
        int stars, score;
    };
    // The stars are held between 0 and 3, so 9 reads as 3 and -2 as 0, and a score below zero
    // reads as 0. Values of the wrong type and missing keys also give 0.
    const Case cases[] = {
        {[](eng::Store& s) {
             s.setInt("Level.007.StarsCount", 2);
             s.setInt("Score7", 940);
         },
         2, 940},
        {[](eng::Store& s) {
             s.setInt("Level.007.StarsCount", 9);
             s.setInt("Score7", -5);
         },
         3, 0},
        {[](eng::Store& s) { s.setInt("Level.007.StarsCount", -2); }, 0, 0},
        {[](eng::Store& s) {
             s.setString("Level.007.StarsCount", "3");
             s.setFloat("Score7", 10);
         },
         0, 0},
        {[](eng::Store&) {}, 0, 0},
    };
    for (const Case& c : cases) {
        // The readers take a store and a level and need no profile or scene.
        auto s = eng::Store::openInMemory();
        c.prepare(*s);
        EXPECT_EQ(InitScript::StoredStars(*s, 7), c.stars);
        EXPECT_EQ(InitScript::StoredScore(*s, 7), c.score);
    }
}

// ---- saving -----------------------------------------------------------------------------

TEST_F(ProfileTest, PauseSavesTheProfileAndTheExitTime) {
    // Stores 3 lives and 8 gems, then changes only the fields to 2 and 11. The store keeps the old
    // numbers until something saves, which makes each save visible below.
    Launched(3, 8);
    MakeProfile();
    Game(*scene).InitScript.Lifes = 2;
    Game(*scene).InitScript.Gems = 11;
    Game(*scene).InitScript.RestLifeTimer = 0;
    // Removed so that its absence after the pause proves it was not written, which a stored 0
    // could not show.
    store().deleteKey("RestLifeTimer");

    scene->broadcastApplicationPause(false);  // resuming writes nothing
    EXPECT_FALSE(store().hasKey("DateOfExit"));
    EXPECT_EQ(store().getInt("Lifes", -9), 3);

    // The cast holds only as long as the context's clock in a scene without one of its own is the
    // fake one.
    FakeClock& clock = static_cast<FakeClock&>(Game(*scene).clock());
    clock.Set(1798000200);
    scene->broadcastApplicationPause(true);
    EXPECT_EQ(store().getInt("Lifes", -9), 2);
    EXPECT_EQ(store().getInt("Gems", -9), 11);
    EXPECT_FALSE(store().hasKey("RestLifeTimer"));  // no countdown set: not written on pause
    // Compared as a moment and not as text, because the text carries the offset of the zone the
    // test runs in.
    EXPECT_EQ(Clock::ParseDate(store().getString("DateOfExit")), 1798000200.0);

    // With a countdown running, the same pause does write the timer, so the earlier absence was
    // due to the 0.
    Game(*scene).InitScript.RestLifeTimer = 412.5f;
    scene->broadcastApplicationPause(true);
    EXPECT_EQ(store().getFloat("RestLifeTimer", -1), 412.5f);
}

// The game scene stands at index 2: leaving it keeps the exit time written before.
TEST_F(ProfileTest, ClosingASceneSavesTheExitTimeExceptInTheGame) {
    // The order of registration gives the scenes their indices, so game has to come third to stand
    // at index 2.
    for (const char* name : {"menu", "map", "game"})
        scene->registerScene(
            name, [](eng::Scene& s) { s.createObject("Profile")->addComponent<InitScript>(); });
    const std::string old = "2026-12-23T05:30:00+01:00";
    for (const char* name : {"menu", "map", "game"}) {
        scene->loadScene(name);
        // Set after loadScene, so that closing the previous scene can't replace it. The timer key
        // is removed for the same kind of proof: finding it later means that this close wrote it.
        store().setString("DateOfExit", old);
        store().deleteKey("RestLifeTimer");
        Game(*scene).InitScript.Lifes = 4;
        Game(*scene).InitScript.Gems = 3;
        // Two things happen here: the old profile saves as it goes, and the profile of the new
        // menu scene loads what was saved. The checks below see the store after both.
        scene->loadScene("menu");  // closes the scene, and its profile
        bool inGame = std::string(name) == "game";
        // True for the game, where the old text must still be there, and false for the other two,
        // where the current exit time has replaced it.
        EXPECT_EQ(store().getString("DateOfExit") == old, inGame) << name;
        EXPECT_GE(Clock::ParseDate(store().getString("DateOfExit")), 0) << name;
        EXPECT_EQ(store().getFloat("RestLifeTimer", -1), 0.0f) << name;  // written even at 0
        EXPECT_EQ(store().getInt("Lifes", -9), 4) << name;
        EXPECT_EQ(store().getInt("Gems", -9), 3) << name;
    }
}

TEST(ProfileFile, ProfileSurvivesAReopenOfTheFileStore) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::ostringstream log;
    {
        // The store is declared before the scene, so it is destroyed after it. The profile saves
        // when its scene closes and still needs the store then. Leaving the block closes both,
        // which gives the next block a true reopening.
        auto store = eng::Store::open(dir.path(), log);
        eng::Scene scene(eng::SceneServices{store.get()});
        InitScript* p = scene.createObject("Profile")->addComponent<InitScript>();
        p->AddGems(12);
        p->SpendLife(1);
        p->BuyBoost(BoostType::ColorBallBoost, 1, 2);
        // Changes the field alone. It reaches the file only through the save made when the scene
        // closes, so the 640 read back below tests that save.
        Game(scene).InitScript.RestLifeTimer = 640;
        scene.store().setInt(InitScript::StarsKey(7), 2);
    }
    {
        auto store = eng::Store::open(dir.path(), log);
        eng::Scene scene(eng::SceneServices{store.get()});
        InitScript* p = scene.createObject("Profile")->addComponent<InitScript>();
        // One life spent from 5 leaves 4, and 12 gems less the price of 2 leave 10.
        EXPECT_EQ(Game(scene).InitScript.Lifes, 4);
        EXPECT_EQ(Game(scene).InitScript.Gems, 10);
        EXPECT_EQ(Game(scene).InitScript.RestLifeTimer, 640);
        EXPECT_EQ(p->ColorBallBoost, 1);
        EXPECT_EQ(InitScript::StoredStars(scene.store(), 7), 2);
        EXPECT_GE(Clock::ParseDate(Game(scene).InitScript.DateOfExit), 0);
        EXPECT_EQ(scene.store().getInt("Lauched", 0), 1);
    }
    // Neither opening had anything to report, so the file was read as a sound one.
    EXPECT_EQ(log.str(), "");
}

// Each logical save of the profile is whole or absent, wherever a kill falls among its
// writes: a first launch cut short must run again (or else it would leave, say, the sound
// off for good), and a purchase is never paid without its boost or its lives.
TEST(ProfileFile, AKillAtAnyWriteLeavesEachSaveWholeOrAbsent) {
    // Absent means that the store looks as it did before the save, Whole that every part of it
    // arrived, and Half is any mixture, which is the one outcome that fails.
    enum class Saved { Absent, Whole, Half };
    struct Case {
        const char* name;
        // Runs on a store that is closed again before the kill is armed, so what it writes is
        // never cut short.
        std::function<void(eng::Store&)> prepare;
        std::function<void(InitScript&)> act;  // after the profile's creation
        std::function<Saved(const eng::Store&)> saved;
    };
    const Case cases[] = {
        {"first launch", [](eng::Store&) {}, [](InitScript&) {},
         [](const eng::Store& s) {
             // Only a completely empty store counts as a launch that didn't happen. One lone key
             // would make it Half, because the next start could take it for a player's choice.
             if (s.entries().empty()) return Saved::Absent;
             bool whole = s.getInt("Lauched") == 1 && s.getInt("Music") == 1 &&
                          s.getInt("Sound") == 1 && s.getInt("Lifes") == 5 && s.hasKey("Gems");
             return whole ? Saved::Whole : Saved::Half;
         }},
        {"boost purchase",
         [](eng::Store& s) {
             for (const char* key : {"Lauched", "Music", "Sound"}) s.setInt(key, 1);
             s.setInt("Lifes", 5);
             s.setInt("Gems", 10);
         },
         [](InitScript& p) { p.BuyBoost(BoostType::FireBallBoost, 1, 3); },
         [](const eng::Store& s) {
             int gems = s.getInt("Gems"), stock = s.getInt("FireBallBoost");
             // A key that isn't there reads as 0, so a boost never bought needs no special case.
             // Paid is 10 - 3 = 7 gems with a stock of 1; 7 gems with no boost, or a boost with 10
             // gems, is Half.
             if (gems == 10 && stock == 0) return Saved::Absent;
             return gems == 7 && stock == 1 ? Saved::Whole : Saved::Half;
         }},
        {"life refill",
         [](eng::Store& s) {
             for (const char* key : {"Lauched", "Music", "Sound"}) s.setInt(key, 1);
             s.setInt("Lifes", 1);
             s.setInt("Gems", 12);
         },
         [](InitScript& p) {
             eng::Scene& s = p.scene();
             // The price of 10 turns 12 gems into 2 and fills the lives from 1 to 5. Both have to
             // arrive in the same save.
             s.createObject("LiveShop")->addComponent<AnimationManager>()->BuyLife(10);
         },
         [](const eng::Store& s) {
             int gems = s.getInt("Gems"), lifes = s.getInt("Lifes");
             if (gems == 12 && lifes == 1) return Saved::Absent;
             return gems == 2 && lifes == 5 ? Saved::Whole : Saved::Half;
         }},
    };
    for (const Case& c : cases) {
        bool sawAbsent = false, sawWhole = false;
        std::ostringstream log;
        // Moves the kill one write further each time, starting at the first, until a run gets to
        // its end without being killed. That way each write of the save is cut once, with no need
        // to know how many there are.
        for (int k = 1;; ++k) {
            SCOPED_TRACE(std::string(c.name) + ", killed at write " + std::to_string(k));
            // A new directory for every kill point, or the leftovers of the last run would be
            // judged as part of this one.
            TempDir dir;
            // The store is a temporary and is closed at the end of this statement, before the run
            // opens the same directory.
            c.prepare(*eng::Store::open(dir.path(), log));
            const auto end = support::KillAtWrite::run(k, [&](support::KillAtWrite& killer) {
                auto store = eng::Store::open(dir.path(), log);
                // Armed after the store is open and before the scene exists, so the writes of the
                // profile's start-up can be hit as well as those of the action.
                killer.arm(*store);
                eng::Scene scene(eng::SceneServices{store.get()});
                c.act(*scene.createObject("Profile")->addComponent<InitScript>());
                return true;
            });
            ASSERT_NE(end, support::KillAtWrite::End::Failed);
            // Opened afresh, so the verdict rests on what is on disk and not on anything the
            // killed run still held in memory.
            auto store = eng::Store::open(dir.path(), log);
            const Saved saved = c.saved(*store);
            EXPECT_NE(saved, Saved::Half);
            sawAbsent |= saved == Saved::Absent;
            sawWhole |= saved == Saved::Whole;
            // Applies to the first launch only, as the other two cases prepare the launch flag.
            // With the flag missing, the next start has to run the whole setup again.
            if (saved == Saved::Absent && !store->hasKey("Lauched")) {
                // The next start finishes the save: the setup runs again, sound and music on.
                eng::Scene scene(eng::SceneServices{store.get()});
                scene.createObject("Profile")->addComponent<InitScript>();
                EXPECT_EQ(store->getInt("Sound"), 1);
                EXPECT_EQ(store->getInt("Music"), 1);
                EXPECT_EQ(store->getInt("Lifes"), 5);
            }
            if (end == support::KillAtWrite::End::Finished) break;
            // Ends the test if no run ever finishes, which would otherwise loop for good. A save
            // that comes to need 30 writes or more must raise this bound.
            ASSERT_LT(k, 30);
        }
        // Both outcomes have to turn up. If only one did, the kills would all have fallen on one
        // side of the save, and the absence of Half would prove nothing.
        EXPECT_TRUE(sawAbsent) << c.name;
        EXPECT_TRUE(sawWhole) << c.name;
        EXPECT_EQ(log.str(), "") << c.name;
    }
}

}  // namespace
}  // namespace riverpop
