// Spiders: the colour a combo gives, the free place drawn at random (never more spiders than
// places, also when two are made in one frame), the hop in (a trigger until it lands), the
// points a falling bubble scores on contact by its earlier spider hits and the spider's
// colour, the drop of the highest colour, the sound throttle and the way out. Bubbles really
// fall onto the spiders of the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/Collider2D.h"
#include "engine/SpriteRenderer.h"
#include "extras/Bug.h"
#include "level/GameContext.h"
#include "level/Layers.h"
#include "support/BoardHarness.h"

namespace riverpop {
namespace {

using support::BoardHarness;
using support::QuietLevel;

std::vector<Bug*> Seated(BoardHarness& h) {
    std::vector<Bug*> out;
    for (auto* place : h.scene().find("Spiders")->children())
        if (place->childCount() > 0)
            if (auto* b = place->child(0)->getComponent<Bug>()) out.push_back(b);
    return out;
}

// Every spider of the scene, seated, hopping or leaving.
std::vector<Bug*> AllSpiders(BoardHarness& h) {
    std::vector<Bug*> out;
    h.scene().forEachObject([&](eng::GameObject& o) {
        if (auto* b = o.getComponent<Bug>(); b && !o.destroyRequested()) out.push_back(b);
    });
    return out;
}

// Sends every spider away and waits until they are gone.
void Clear(BoardHarness& h) {
    for (auto* b : Seated(h)) b->MoveOut();
    ASSERT_TRUE(h.runUntil([&] { return AllSpiders(h).empty(); }, 200));
}

// A new spider made by the board builder at a point, seated once its hop is over.
Bug* NewSpider(BoardHarness& h, eng::Vec3 at = {0, 1, 0}) {
    eng::GameObject* o = h.scene().instantiate("bug", at);
    Bug* b = o->getComponent<Bug>();
    auto* c = o->getComponent<eng::CircleCollider2D>();
    EXPECT_TRUE(h.runUntil([&] { return !c->isTrigger(); }, 200)) << "the hop ends";
    return b;
}

int NonPotPoints(BoardHarness& h) { return Game(h.scene()).mainscript.Score() - h.ms().potPoints; }

int Count(const std::vector<std::string>& clips, const char* name) {
    return static_cast<int>(std::count(clips.begin(), clips.end(), name));
}

TEST(Spiders, TheComboThatMakesASpiderGivesItsColour) {
    BoardHarness h(QuietLevel());
    ASSERT_TRUE(h.ok()) << h.error;
    const std::pair<int, int> cases[] = {{0, 0}, {1, 0},  {2, 0},  {3, 1},  {5, 2},  {6, 1},
                                         {9, 1}, {10, 2}, {12, 1}, {15, 2}, {30, 2}, {7, 0}};
    for (auto [combo, colour] : cases) {
        SCOPED_TRACE("combo " + std::to_string(combo));
        h.ms().SetComboCount(combo);
        for (auto* b : Seated(h)) b->MoveOut();
        h.frames(1);
        eng::GameObject* o = h.scene().instantiate("bug", {0, 1, 0});
        Bug* b = o->getComponent<Bug>();
        EXPECT_EQ(b->color, colour);
        EXPECT_EQ(o->getComponent<eng::SpriteRenderer>()->sprite, b->textures[colour]);
    }
}

TEST(Spiders, ANewSpiderTakesAFreePlaceAtRandomAndNeverMoreThanThePlaces) {
    std::set<std::string> chosen;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        BoardHarness h(QuietLevel(), seed);
        ASSERT_TRUE(h.ok()) << h.error;
        Clear(h);
        eng::GameObject* o = h.scene().instantiate("bug", {0, 1, 0});
        ASSERT_NE(o->parent(), nullptr);
        chosen.insert(o->parent()->name());
    }
    EXPECT_GE(chosen.size(), 4u) << "the place is drawn, not the first free one";

    BoardHarness h(QuietLevel());
    ASSERT_TRUE(h.ok()) << h.error;
    size_t places = h.scene().find("Spiders")->childCount();
    ASSERT_EQ(places, 6u);
    // Up to five, then two combos in one frame: the sixth takes the last place and the
    // second is a promotion, not a spider without a place.
    for (int v = 1; Seated(h).size() < 5; ++v) h.ms().SetComboCount(v);
    h.ms().SetComboCount(1);
    h.ms().SetComboCount(2);
    EXPECT_EQ(Seated(h).size(), places);
    EXPECT_EQ(AllSpiders(h).size(), places);
    // A spider made with every place taken is not made at all.
    eng::ObjRef extra = h.scene().instantiate("bug", {0, 1, 0});
    h.frames(1);
    EXPECT_FALSE(extra);
    EXPECT_EQ(AllSpiders(h).size(), places);
    // Each place holds one spider.
    for (auto* place : h.scene().find("Spiders")->children()) EXPECT_EQ(place->childCount(), 1u);
}

// A falling bubble held between two seated spiders, or between a spider and a wall, would
// never reach a pot, and the win flow waits for every falling bubble to be gone.
TEST(Spiders, ThePlacesLeaveRoomForAFallingBubbleEverywhere) {
    BoardHarness h(QuietLevel());
    ASSERT_TRUE(h.ok()) << h.error;
    Clear(h);
    Bug* spider = NewSpider(h);
    auto* c = spider->gameObject().getComponent<eng::CircleCollider2D>();
    float r = c->radius();
    const float bubble = 2 * 0.3f;
    const float wall =
        h.scene().find("wallRight")->position().x -
        h.scene().find("wallRight")->getComponent<eng::BoxCollider2D>()->size().x / 2;
    auto places = h.scene().find("Spiders")->children();
    for (size_t i = 0; i < places.size(); ++i) {
        eng::Vec3 p = places[i]->position() + eng::Vec3{c->offset().x, c->offset().y, 0};
        SCOPED_TRACE(places[i]->name());
        EXPECT_GE(wall - std::abs(p.x) - r, bubble);
        for (size_t j = i + 1; j < places.size(); ++j) {
            eng::Vec3 q = places[j]->position() + eng::Vec3{c->offset().x, c->offset().y, 0};
            EXPECT_GE(eng::distance(p, q) - 2 * r, bubble) << places[j]->name();
        }
    }
}

TEST(Spiders, TheHopArcsUpAndLandsOnThePlaceAsATriggerThatTurnsSolid) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        BoardHarness h(QuietLevel(), seed);
        ASSERT_TRUE(h.ok()) << h.error;
        Clear(h);
        size_t mark = h.playMark();
        eng::GameObject* o = h.scene().instantiate("bug", {0, 1, 0});
        auto* c = o->getComponent<eng::CircleCollider2D>();
        eng::Vec3 start = o->localPosition();
        float t0 = h.time(), peak = start.y;
        EXPECT_TRUE(c->isTrigger());
        ASSERT_TRUE(h.runUntil(
            [&] {
                peak = std::max(peak, o->localPosition().y);
                return !c->isTrigger();
            },
            400));
        float took = h.time() - t0;
        EXPECT_GE(took, 1 / 0.6f - 0.02f);
        EXPECT_LE(took, 1 / 0.4f + 0.05f);
        EXPECT_NEAR(peak, start.y + 3, 0.05f) << "3 units over its start at mid-hop";
        EXPECT_NEAR(o->localPosition().x, 0, 1e-4);
        EXPECT_NEAR(o->localPosition().y, 0, 1e-4);
        EXPECT_EQ(Count(h.clipsSince(mark), "swish0"), 1) << "one swish a hop";
    }
}

TEST(Spiders, ABubbleThatTouchesASeatedSpiderScoresByItsHitsAndTheColour) {
    struct Case {
        int colour, earlierHits, points;
    };
    const Case cases[] = {{0, 0, 25},  {0, 1, 50}, {0, 2, 50}, {1, 0, 50},
                          {1, 1, 100}, {2, 0, 75}, {2, 1, 150}};
    for (const Case& k : cases) {
        SCOPED_TRACE("colour " + std::to_string(k.colour) + ", hits " +
                     std::to_string(k.earlierHits));
        BoardHarness h(QuietLevel());
        ASSERT_TRUE(h.ok()) << h.error;
        Clear(h);
        Bug* spider = NewSpider(h);
        spider->ChangeColor(k.colour);
        eng::Vec3 at = spider->gameObject().position();
        int before = NonPotPoints(h);
        size_t mark = h.playMark();
        eng::ObjRef b = h.drop(at + eng::Vec3{0, 1.2f, 0});
        BoardHarness::bubble(b.get()).SetHitBug1(k.earlierHits);
        ASSERT_TRUE(h.runUntil([&] { return NonPotPoints(h) != before; }, 120)) << "it hits";
        EXPECT_EQ(NonPotPoints(h) - before, k.points);
        EXPECT_EQ(BoardHarness::bubble(b.get()).HitBug1(), std::min(k.earlierHits + 1, 2));
        EXPECT_EQ(Count(h.clipsSince(mark), "bug"), 1);
        if (k.colour == 2) {
            // Down to the middle colour, and a bubble of some colour drops from above it.
            EXPECT_EQ(spider->color, 1);
            EXPECT_EQ(Count(h.clipsSince(mark), "combo5"), 1);
            std::vector<eng::GameObject*> dropped;
            h.scene().forEachObject([&](eng::GameObject& o) {
                if (&o != b.get() && o.name().rfind("ball", 0) == 0 &&
                    o.layer() == Layers::Falling && BoardHarness::bubble(&o).falling)
                    dropped.push_back(&o);
            });
            ASSERT_EQ(dropped.size(), 1u);
            EXPECT_NEAR(dropped[0]->position().x, at.x, 0.1f);
            EXPECT_NEAR(dropped[0]->position().y, at.y + 1, 0.15f);
        } else {
            EXPECT_EQ(spider->color, k.colour);
        }
        // The recoil is over in two short phases and the spider sits on its place again.
        h.frames(8);
        EXPECT_NEAR(spider->gameObject().localPosition().x, 0, 1e-4);
        EXPECT_NEAR(spider->gameObject().localPosition().y, 0, 1e-4);
        EXPECT_EQ(spider->gameObject().localScale(), (eng::Vec3{1, 1, 1}));
    }
}

// Points a spider gave since a mark, from the floating labels at its position.
struct SpiderPoints {
    BoardHarness& h;
    int before;
    explicit SpiderPoints(BoardHarness& harness) : h(harness), before(harness.ms().bugPoints) {}
    int now() const { return h.ms().bugPoints - before; }
};

// Left on a spider, a bubble rolls over it and the spider's recoil knocks it again and
// again; each of those touches once scored anew (a dozen times for one bubble in play).
TEST(Spiders, ABubbleScoresOnceOnASpiderHoweverOftenItTouchesIt) {
    for (float dx : {0.0f, 0.12f, -0.2f}) {
        SCOPED_TRACE("dx " + std::to_string(dx));
        BoardHarness h(QuietLevel());
        ASSERT_TRUE(h.ok()) << h.error;
        Clear(h);
        Bug* spider = NewSpider(h);
        eng::Vec3 at = spider->gameObject().position();
        SpiderPoints points(h);
        size_t mark = h.playMark();
        eng::ObjRef b = h.drop(at + eng::Vec3{dx, 0.8f, 0});
        // Until the bubble has left the play: into a pot or out at the bottom.
        ASSERT_TRUE(h.runUntil([&] { return !b; }, 600));
        EXPECT_EQ(points.now(), 25);
        EXPECT_EQ(Count(h.clipsSince(mark), "bug"), 1);
        // A second bubble is a new meeting and scores by its own hits.
        eng::ObjRef second = h.drop(at + eng::Vec3{dx, 0.8f, 0});
        ASSERT_TRUE(h.runUntil([&] { return !second; }, 600));
        EXPECT_EQ(points.now(), 50);
    }
}

// The drop starts one unit over the spider that lets it go: it must fall past it into a
// pot, not onto it (where it scored on its giver and could sit on it).
TEST(Spiders, TheHighestColoursDropFallsPastItsGiverIntoAPot) {
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        BoardHarness h(QuietLevel(), seed);
        ASSERT_TRUE(h.ok()) << h.error;
        Clear(h);
        Bug* spider = NewSpider(h);
        spider->ChangeColor(2);
        eng::Vec3 at = spider->gameObject().position();
        // Hit from the side, so the hitting bubble itself leaves the spider at once.
        eng::ObjRef hitter = h.drop(at + eng::Vec3{0.45f, 0.8f, 0});
        eng::ObjRef dropped;
        ASSERT_TRUE(h.runUntil(
            [&] {
                h.scene().forEachObject([&](eng::GameObject& o) {
                    if (!dropped && &o != hitter.get() && o.name().rfind("ball", 0) == 0 &&
                        o.layer() == Layers::Falling)
                        dropped = &o;
                });
                return bool(dropped);
            },
            120));
        EXPECT_EQ(spider->color, 1);
        SpiderPoints points(h);
        int pots = h.ms().potPoints;
        float lowest = dropped->position().y;
        ASSERT_TRUE(h.runUntil(
            [&] {
                if (dropped) lowest = std::min(lowest, dropped->position().y);
                return !dropped;
            },
            600));
        // The only spider on the board: whatever it scored, it scored on its giver.
        EXPECT_EQ(points.now(), 0);
        EXPECT_LT(lowest, at.y - 0.5f) << "it fell past the spider";
        EXPECT_GT(h.ms().potPoints, pots) << "it landed in a pot";
    }
}

// The hop, the recoil and the way out run over many frames; the spider (or its binding)
// can go during any of them. Each then ends at its next wait and touches nothing more.
TEST(Spiders, ARoutineWhoseSpiderGoesMidWaitEndsCleanly) {
    enum class During { Hop, Recoil, Exit };
    for (During when : {During::Hop, During::Recoil, During::Exit}) {
        for (bool wholeObject : {true, false}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(when)) +
                         (wholeObject ? " object destroyed" : " binding removed"));
            BoardHarness h(QuietLevel());
            ASSERT_TRUE(h.ok()) << h.error;
            Clear(h);
            Bug* spider = nullptr;
            if (when == During::Hop) {
                spider = h.scene().instantiate("bug", {0, 1, 0})->getComponent<Bug>();
                h.frames(20);
            } else {
                spider = NewSpider(h);
                if (when == During::Recoil) {
                    eng::Vec3 at = spider->gameObject().position();
                    h.drop(at + eng::Vec3{0.3f, 0.8f, 0});
                    ASSERT_TRUE(h.runUntil(
                        [&] { return spider->gameObject().localPosition() != eng::Vec3{}; }, 120));
                } else {
                    spider->MoveOut();
                    h.frames(20);
                }
            }
            eng::GameObject& o = spider->gameObject();
            eng::ObjRef ref = &o;
            eng::Vec3 pos = o.position(), scale = o.localScale();
            if (wholeObject)
                h.scene().destroy(&o);
            else
                o.removeComponent(spider);
            h.frames(200);
            if (wholeObject) {
                EXPECT_FALSE(ref);
                EXPECT_EQ(Bug::FreePlaces(h.scene().find("Spiders")).size(), 6u);
            } else {
                // Without its binding the spider is a picture: it stays as it was left.
                ASSERT_TRUE(ref);
                EXPECT_EQ(ref->position(), pos);
                EXPECT_EQ(ref->localScale(), scale);
            }
            // The game goes on: a new spider hops in and sits.
            EXPECT_NE(NewSpider(h), nullptr);
        }
    }
}

TEST(Spiders, SixContactsAtOnceAllScoreButOnlyFourAreHeard) {
    BoardHarness h(QuietLevel());
    ASSERT_TRUE(h.ok()) << h.error;
    Clear(h);
    Bug* spider = NewSpider(h);
    eng::Vec3 at = spider->gameObject().position();
    int before = NonPotPoints(h);
    size_t mark = h.playMark();
    for (int i = 0; i < 6; ++i) h.drop(at + eng::Vec3{0, 1.2f, 0});
    ASSERT_TRUE(h.runUntil([&] { return NonPotPoints(h) != before; }, 120));
    EXPECT_EQ(NonPotPoints(h) - before, 6 * 25);
    EXPECT_EQ(Count(h.clipsSince(mark), "bug"), 4);
    // The throttle is the controller's: a spider that goes meanwhile leaves it to come down.
    h.scene().destroy(&spider->gameObject());
    h.frames(20);
    EXPECT_EQ(h.ms().bugSounds, 0);
}

TEST(Spiders, HoppingSpidersLetBubblesThrough) {
    BoardHarness h(QuietLevel());
    ASSERT_TRUE(h.ok()) << h.error;
    Clear(h);
    // Made where it is already in its place: it "hops" on the spot, a trigger all along.
    eng::GameObject* place = h.scene().find("Spiders")->child(0);
    for (size_t i = 1; i < h.scene().find("Spiders")->childCount(); ++i)
        h.scene().createObject("taken", h.scene().find("Spiders")->child(i));
    eng::GameObject* o = h.scene().instantiate("bug", place->position());
    ASSERT_EQ(o->parent(), place);
    int before = NonPotPoints(h);
    h.drop(place->position() + eng::Vec3{0, 1.2f, 0});
    h.frames(40);
    EXPECT_TRUE(o->getComponent<eng::CircleCollider2D>()->isTrigger());
    EXPECT_EQ(NonPotPoints(h), before);
}

TEST(Spiders, ASpiderSentAwayFreesItsPlaceAtOnceAndRisesOutOfSight) {
    BoardHarness h(QuietLevel());
    ASSERT_TRUE(h.ok()) << h.error;
    Clear(h);
    Bug* spider = NewSpider(h);
    eng::GameObject* place = spider->gameObject().parent();
    eng::ObjRef ref = &spider->gameObject();
    float x = spider->gameObject().position().x;
    size_t mark = h.playMark();
    spider->MoveOut();
    EXPECT_EQ(place->childCount(), 0u);
    EXPECT_EQ(h.clipsSince(mark), std::vector<std::string>{"bugDissapier"});
    EXPECT_EQ(Bug::FreePlaces(h.scene().find("Spiders")).size(), 6u);
    float t0 = h.time(), top = -100;
    ASSERT_TRUE(h.runUntil(
        [&] {
            if (ref) {
                top = std::max(top, ref->position().y);
                EXPECT_NEAR(ref->position().x, x, 1e-4);
            }
            return !ref;
        },
        200));
    EXPECT_NEAR(h.time() - t0, 1 / 0.6f, 0.05f);
    EXPECT_NEAR(top, 10, 0.05f);
}

}  // namespace
}  // namespace riverpop
