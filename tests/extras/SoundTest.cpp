// The sound registry and our synthesised clips: every clip clean and distinct, the music a
// seamless loop, and the registry's one switchable source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/AudioOut.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "extras/MusicSynth.h"
#include "extras/SoundBase.h"
#include "extras/SoundParticle.h"
#include "extras/SoundSynth.h"
#include "level/GameContext.h"

using namespace riverpop;

namespace {

// A scene with any other kind of audio output makes this reference cast throw std::bad_cast, so a
// test stops here instead of reading an empty record.
eng::RecordingAudioOut& recorder(eng::Scene& s) {
    return dynamic_cast<eng::RecordingAudioOut&>(s.audio());
}

// GoogleTest builds a new fixture for each test, so the registry, the stored settings and the
// recorded plays start afresh. Tests can therefore count plays from zero.
class SoundScene : public ::testing::Test {
  protected:
    eng::Scene scene;
};

// Every field of the registry with the clip name it must hold.
std::vector<std::pair<std::string, SoundBase::Clip>> fields(const SoundBase& sb) {
    // The strings must match the clip names letter for letter, odd spellings and capitals
    // included, because they are compared with clip->name and with the recorded plays. A field
    // added to the registry has to be added here by hand, or the tests that walk this list pass
    // over it.
    std::vector<std::pair<std::string, SoundBase::Clip>> f = {
        {"click", sb.click},
        {"bug", sb.bug},
        {"bugDissapier", sb.bugDissapier},
        {"pops", sb.pops},
        {"boiling", sb.boiling},
        {"hit", sb.hit},
        {"kreakWheel", sb.kreakWheel},
        {"spark", sb.spark},
        {"winSound", sb.winSound},
        {"gameOver", sb.gameOver},
        {"scoringStar", sb.scoringStar},
        {"scoring", sb.scoring},
        {"alert", sb.alert},
        {"aplauds", sb.aplauds},
        {"OutOfMoves", sb.OutOfMoves},
        {"Boom", sb.Boom},
        {"black_hole", sb.black_hole},
    };
    // The number in the name is the index, so combo[5] must hold "combo5". The loop follows the
    // vector's real size, so a registry with too few combos gives a shorter list;
    // CreateFillsEveryFieldOnTheSwitchableSource pins the sizes separately.
    for (size_t i = 0; i < sb.combo.size(); ++i)
        f.push_back({"combo" + std::to_string(i), sb.combo[i]});
    for (size_t i = 0; i < sb.swish.size(); ++i)
        f.push_back({"swish" + std::to_string(i), sb.swish[i]});
    return f;
}

// Root mean square over the half-open range [from, to). An empty range gives 0, as the divisor is
// kept at 1 or more. The caller must keep from <= to <= s.size(): the subtraction is unsigned and
// the indexing unchecked.
double rms(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(std::max<size_t>(1, to - from)));
}

}  // namespace

// ---- the clips -------------------------------------------------------------------------------

class RegistryClip : public ::testing::TestWithParam<const char*> {};

TEST_P(RegistryClip, IsCleanAudibleAndBoundedWithSilentEnds) {
    auto clip = SoundSynth::Make(GetParam());
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, GetParam());
    EXPECT_EQ(clip->sampleRate, SoundSynth::kSampleRate);
    const auto& s = clip->samples;
    // Fatal on purpose: the code below reads the front and back samples and subtracts the edge
    // length from the size, which needs a clip longer than that edge.
    ASSERT_GT(s.size(), 2000u) << "at least 45 ms";
    EXPECT_LT(clip->duration(), 3.0f) << "an effect, not a track";
    float peak = 0;
    double mean = 0;
    for (float v : s) {
        // A NaN would not show in the peak, because std::max keeps its first argument when the
        // comparison is false. It has to be caught sample by sample.
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, std::fabs(v));
        mean += v;
    }
    mean /= static_cast<double>(s.size());
    EXPECT_LE(peak, 0.9f);
    EXPECT_GE(peak, 0.3f) << "loud enough to be heard over the music";
    EXPECT_LT(std::fabs(mean), 2e-3) << "no DC offset";
    EXPECT_LT(std::fabs(s.front()), 1e-3f);
    EXPECT_LT(std::fabs(s.back()), 1e-3f);
    // The ends fade rather than cut: the first and last half-millisecond stay quiet.
    const size_t edge = 22;
    // The start may be louder than the end, which leaves room for a quick attack. With a peak of
    // 0.8 the first 22 samples may reach an RMS just under 0.2, the last 22 just under 0.04.
    EXPECT_LT(rms(s, 0, edge), 0.25 * peak);
    EXPECT_LT(rms(s, s.size() - edge, s.size()), 0.05 * peak);
}

// The clip name becomes the test's suffix, so each registry clip name must be unique and made of
// letters, digits and underscores, as GoogleTest demands of parameter names.
INSTANTIATE_TEST_SUITE_P(All, RegistryClip, ::testing::ValuesIn(SoundBase::FieldClipNames()),
                         [](const auto& p) { return std::string(p.param); });

TEST(SoundSynth, KnowsEveryRegistryClipAndTheMusic) {
    auto names = SoundSynth::ClipNames();
    for (const char* n : SoundBase::FieldClipNames())
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
    EXPECT_NE(std::find(names.begin(), names.end(), "music"), names.end());
    // Together with the lookups above, the count shows that the synth offers nothing beyond the
    // registry's clips and the music, provided neither list repeats a name.
    EXPECT_EQ(names.size(), SoundBase::FieldClipNames().size() + 1);
    EXPECT_EQ(SoundSynth::Make("nothing"), nullptr);
    EXPECT_EQ(SoundSynth::Make(""), nullptr);
}

TEST(SoundSynth, SameNameGivesTheSameSamplesEveryTime) {
    for (const char* n : {"pops", "aplauds", "combo5"}) {
        // Synthesise is called twice and its samples compared by value, with exact float equality,
        // so any randomness in a clip must be repeatable. Make is compared by pointer below, which
        // checks the sharing instead.
        auto a = SoundSynth::Synthesise(n);
        auto b = SoundSynth::Synthesise(n);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->samples, b->samples) << n;
        EXPECT_EQ(SoundSynth::Make(n), SoundSynth::Make(n)) << "made once, then shared";
    }
}

TEST(SoundSynth, ClipsArePairwiseDistinct) {
    std::vector<std::shared_ptr<const eng::AudioClip>> clips;
    for (const char* n : SoundBase::FieldClipNames()) clips.push_back(SoundSynth::Make(n));
    for (size_t a = 0; a < clips.size(); ++a)
        for (size_t b = a + 1; b < clips.size(); ++b) {
            const auto& x = clips[a]->samples;
            const auto& y = clips[b]->samples;
            const size_t n = std::min(x.size(), y.size());
            // Normalised correlation over the common part, at the best of a few small
            // offsets so that a copy shifted by a few samples is caught too.
            double best = 0;
            // Tries the eight offsets 0, 8, ... 56. The inner loop tests i + lag < n rather than i
            // < n - lag, so a clip shorter than the offset cannot wrap the unsigned subtraction.
            for (size_t lag = 0; lag < 64; lag += 8) {
                double xy = 0, xx = 0, yy = 0;
                for (size_t i = 0; i + lag < n; ++i) {
                    xy += static_cast<double>(x[i + lag]) * y[i];
                    xx += static_cast<double>(x[i + lag]) * x[i + lag];
                    yy += static_cast<double>(y[i]) * y[i];
                }
                // Dividing by both energies takes loudness out: for y = 2x with energy E in x, the
                // result is 2E / sqrt(E * 4E) = 1. The absolute value also catches an inverted
                // copy, and the small constant avoids 0 / 0 when both parts are silent.
                best = std::max(best, std::fabs(xy) / std::sqrt(xx * yy + 1e-12));
            }
            EXPECT_LT(best, 0.5) << clips[a]->name << " sounds like " << clips[b]->name;
        }
}

TEST(SoundSynth, CombosGrowWithTheCount) {
    // Starting from 0 means that combo0 must have some length too; after that each clip must be
    // strictly longer than the one before.
    float previous = 0;
    for (int i = 0; i < 6; ++i) {
        auto c = SoundSynth::Make("combo" + std::to_string(i));
        EXPECT_GT(c->duration(), previous) << "combo" << i;
        previous = c->duration();
    }
}

TEST(MusicSynth, IsACalmLoopOfHalfAMinuteOrSo) {
    auto music = SoundSynth::Make("music");
    ASSERT_NE(music, nullptr);
    const auto& s = music->samples;
    EXPECT_GE(music->duration(), 30.0f);
    EXPECT_LE(music->duration(), 60.0f);
    EXPECT_EQ(s.size(), static_cast<size_t>(MusicSynth::kLoopSamples));
    float peak = 0;
    for (float v : s) {
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, std::fabs(v));
    }
    EXPECT_LE(peak, 0.9f);
    EXPECT_GE(peak, 0.2f);
    EXPECT_LT(peak, 0.6f) << "softer than the effects it plays under";
}

TEST(MusicSynth, EndRunsIntoTheStartWithoutAJump) {
    // The pointer returned by Make is a temporary, so this reference stays valid only while
    // SoundSynth itself holds on to the clip.
    const auto& s = SoundSynth::Make("music")->samples;
    const size_t n = s.size();
    // The seam is one more step between neighbours: no bigger than the steps the music
    // takes anywhere else.
    std::vector<float> steps(n - 1);
    for (size_t i = 1; i < n; ++i) steps[i - 1] = std::fabs(s[i] - s[i - 1]);
    // Finds the 99.9th percentile without a full sort; the steps lose their time order here. Of
    // 1,000,000 steps, index 999,000 is picked, so the largest thousandth, such as a few sharp
    // attacks, cannot loosen the limit for the seam.
    std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 999 / 1000),
                     steps.end());
    const float typicalLargeStep = steps[steps.size() * 999 / 1000];
    EXPECT_LE(std::fabs(s[0] - s[n - 1]), typicalLargeStep);
    // The slope carries on too (no kink), and the level does not dip into or out of it.
    const float slopeEnd = s[n - 1] - s[n - 2], slopeSeam = s[0] - s[n - 1],
                slopeStart = s[1] - s[0];
    // Two steps within the limit can differ by twice as much when their signs are opposite: with a
    // limit of 0.01, going from -0.01 to +0.01 is a change of 0.02.
    EXPECT_LE(std::fabs(slopeSeam - slopeEnd), 2 * typicalLargeStep);
    EXPECT_LE(std::fabs(slopeStart - slopeSeam), 2 * typicalLargeStep);
    // A loop that faded out and in again would pass the step checks, since both ends would be near
    // zero. Comparing a quarter of a second at each end with the whole catches that.
    const size_t quarter = static_cast<size_t>(0.25 * MusicSynth::kSampleRate);
    const double head = rms(s, 0, quarter), tail = rms(s, n - quarter, n), whole = rms(s, 0, n);
    EXPECT_GT(head, 0.3 * whole);
    EXPECT_GT(tail, 0.3 * whole);
}

TEST(SoundSynth, RegisterAllKeepsClipsAlreadyThere) {
    eng::Resources res;
    auto own = std::make_shared<eng::AudioClip>();
    own->name = "click";
    own->samples = {0.0f, 0.1f, 0.0f};
    res.registerClip("click", own);
    SoundSynth::RegisterAll(res);
    // Compared by pointer, so a new clip with equal samples would fail as well. The loop below
    // checks that the taken name did not keep the others from being registered.
    EXPECT_EQ(res.clip("click"), own);
    for (const auto& n : SoundSynth::ClipNames()) EXPECT_NE(res.clip(n), nullptr) << n;
}

// ---- the registry ------------------------------------------------------------------------------

TEST_F(SoundScene, CreateFillsEveryFieldOnTheSwitchableSource) {
    eng::GameObject* obj = SoundBase::Create(scene);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->name(), "SoundBase");
    SoundBase* sb = Game(scene).SoundBase.Instance.get();
    ASSERT_NE(sb, nullptr);
    EXPECT_EQ(&sb->gameObject(), obj);
    ASSERT_NE(sb->source(), nullptr);
    EXPECT_EQ(sb->source(), obj->getComponent<eng::AudioSource>());
    // The sizes are fatal checks because fields() lists whatever is there; a missing combo or
    // swish would otherwise go unnoticed in the loop.
    ASSERT_EQ(sb->combo.size(), 6u);
    ASSERT_EQ(sb->swish.size(), 2u);
    for (const auto& [name, clip] : fields(*sb)) {
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_EQ(clip->name, name);
    }
}

TEST_F(SoundScene, VolumeZeroSilencesEveryEffectAndNothingElse) {
    SoundBase::Create(scene);
    SoundBase* sb = Game(scene).SoundBase.Instance.get();
    sb->source()->setVolume(0);
    const auto all = fields(*sb);
    for (const auto& f : all) sb->Play(f.second);
    // A reference to the live record, not a copy, so plays.back() further down sees the play made
    // after the volume is restored.
    const auto& plays = recorder(scene).plays;
    ASSERT_EQ(plays.size(), all.size()) << "every effect still goes out, silent";
    for (size_t i = 0; i < plays.size(); ++i) {
        EXPECT_EQ(plays[i].clip, all[i].first);
        EXPECT_EQ(plays[i].source, "SoundBase");
        EXPECT_EQ(plays[i].volume, 0.0f) << plays[i].clip;
    }
    sb->source()->setVolume(1);
    sb->Play(sb->pops);
    EXPECT_EQ(plays.back().volume, 1.0f);
}

TEST_F(SoundScene, TwoPlaysOfOneClipInOneFrameBothSound) {
    SoundBase::Create(scene);
    SoundBase* sb = Game(scene).SoundBase.Instance.get();
    // Both plays fall between two frame calls and so belong to one frame. The record must hold two
    // entries, not one merged play.
    scene.frame(0.016f);
    sb->Play(sb->combo[5]);
    sb->Play(sb->combo[5]);
    scene.frame(0.016f);
    const auto& plays = recorder(scene).plays;
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].clip, "combo5");
    EXPECT_EQ(plays[1].clip, "combo5");
    EXPECT_FALSE(plays[0].loop);
}

TEST_F(SoundScene, SurvivesSceneLoadsAndIsMadeOnlyOnce) {
    scene.registerScene("menu", [](eng::Scene& s) {
        SoundBase::Create(s);
        s.createObject("menuThing");
    });
    scene.registerScene("game", [](eng::Scene& s) { SoundBase::Create(s); });
    scene.loadScene("menu");
    // The reference reads as false once its target is destroyed, so testing it again after the
    // loads shows that this very registry survived, not a successor.
    eng::Ref<SoundBase> first = Game(scene).SoundBase.Instance;
    ASSERT_TRUE(first);
    scene.loadScene("game");
    scene.loadScene("menu");
    EXPECT_TRUE(first);
    EXPECT_EQ(Game(scene).SoundBase.Instance.get(), first.get());
    int registries = 0;
    // Counting across all objects also finds a duplicate that never became the Instance, which the
    // pointer comparison above would miss.
    scene.forEachObject(
        [&](eng::GameObject& o) { registries += o.getComponent<SoundBase>() ? 1 : 0; });
    EXPECT_EQ(registries, 1);
}

TEST_F(SoundScene, LastRegistryCreatedBecomesTheInstance) {
    SoundBase::Create(scene);
    eng::GameObject* other = scene.createObject("SoundBase2");
    other->addComponent<eng::AudioSource>();
    auto* second = other->addComponent<SoundBase>();
    EXPECT_EQ(Game(scene).SoundBase.Instance.get(), second);
    scene.destroy(other);
    // The check comes a frame after the destroy, so it does not require the reference to clear at
    // once. The first registry has not been destroyed, yet Instance must not fall back to it.
    scene.frame(0.016f);
    EXPECT_FALSE(Game(scene).SoundBase.Instance) << "a destroyed registry reads as none";
}

TEST_F(SoundScene, RegistryStartsWithTheStoredSoundSetting) {
    // Stored before the registry is created, since the volume is checked right after Create with
    // no frame in between.
    scene.store().setInt("Sound", 0);
    SoundBase::Create(scene);
    EXPECT_EQ(Game(scene).SoundBase.Instance->source()->volume(), 0.0f);
}

TEST_F(SoundScene, SoundParticlePlaysSwishAndHit) {
    SoundBase::Create(scene);
    auto* sp = scene.createObject("particles")->addComponent<SoundParticle>();
    sp->Stop();
    sp->Hit();
    // Sending the message by name must reach the same Hit method, which accounts for the third
    // play. The source checked below is the registry's, so its volume governs these sounds too.
    EXPECT_TRUE(sp->gameObject().sendMessage("Hit"));
    const auto& plays = recorder(scene).plays;
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[0].clip, "swish0");
    EXPECT_EQ(plays[1].clip, "hit");
    EXPECT_EQ(plays[2].clip, "hit");
    for (const auto& p : plays) EXPECT_EQ(p.source, "SoundBase");
}

TEST_F(SoundScene, SoundParticleWithoutRegistryIsQuiet) {
    // No registry is created here, so Instance is empty and both calls must return without playing
    // or crashing.
    auto* sp = scene.createObject("particles")->addComponent<SoundParticle>();
    sp->Stop();
    sp->Hit();
    EXPECT_TRUE(recorder(scene).plays.empty());
}

// ---- the music ---------------------------------------------------------------------------------

TEST_F(SoundScene, MusicLoopsOnThroughSceneLoadsWithoutRestarting) {
    scene.registerScene("menu", [](eng::Scene& s) { SoundBase::CreateMusic(s); });
    scene.registerScene("map", [](eng::Scene& s) { SoundBase::CreateMusic(s); });
    scene.loadScene("menu");
    eng::ObjRef music = scene.find("Music");
    ASSERT_TRUE(music);
    // A raw pointer kept across the scene loads; it is good only as long as the Music object
    // lives, which the tracked reference is there to show.
    auto* src = music->getComponent<eng::AudioSource>();
    ASSERT_NE(src, nullptr);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_TRUE(src->loop());
    scene.loadScene("map");
    scene.loadScene("menu");
    EXPECT_TRUE(music);
    EXPECT_TRUE(src->isPlaying());
    // Three loads call CreateMusic three times, yet a single play may be recorded. A restart on
    // the same object would leave isPlaying true and show up only in this count.
    const auto& plays = recorder(scene).plays;
    ASSERT_EQ(plays.size(), 1u) << "started once, never restarted";
    EXPECT_EQ(plays[0].clip, "music");
    EXPECT_EQ(plays[0].source, "Music");
    EXPECT_TRUE(plays[0].loop);
}

TEST_F(SoundScene, MusicVolumeFollowsTheStoredSetting) {
    scene.store().setInt("Music", 0);
    eng::GameObject* obj = SoundBase::CreateMusic(scene);
    auto* src = obj->getComponent<eng::AudioSource>();
    EXPECT_EQ(src->volume(), 0.0f);
    ASSERT_EQ(recorder(scene).plays.size(), 1u);
    EXPECT_EQ(recorder(scene).plays[0].volume, 0.0f)
        << "muted music still runs, so switching it on resumes it";
}
