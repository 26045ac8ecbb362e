// The audio path: sources recording their plays, the mixer's hand-over, voice handling and
// limiter, and the SDL output's silent fallback.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "engine/AudioMixer.h"
#include "engine/AudioOut.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SdlAudioOut.h"
#include "support/CaseNames.h"

using namespace eng;

namespace {

constexpr float kPi = 3.14159265f;

// One sample per frame, mono, beginning at exactly 0. The length is given in frames, so the
// duration is frames / rate. The clip is const once returned, so one clip can be shared by several
// plays and compared with the output afterwards.
std::shared_ptr<const AudioClip> sineClip(const char* name, float amp, float hz, int frames,
                                          int rate = 44100) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->sampleRate = rate;
    c->samples.resize(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) c->samples[i] = amp * std::sin(2 * kPi * hz * i / rate);
    return c;
}

// A loud pop like our clips: a 1 ms onset, then a decaying burst that peaks near 0.9.
std::shared_ptr<const AudioClip> popClip() {
    auto c = std::make_shared<AudioClip>();
    c->name = "pop";
    // 0.1 s at 44100 per second. By the end the decay has reached exp(-5), under one percent, so
    // the clip stops without an audible edge.
    c->samples.resize(4410);
    for (size_t i = 0; i < c->samples.size(); ++i) {
        const float t = static_cast<float>(i) / 44100;
        const float onset = std::min(1.0f, t / 0.001f);
        c->samples[i] = 0.9f * onset * std::exp(-t / 0.02f) * std::sin(2 * kPi * 700 * t + 0.3f);
    }
    return c;
}

// Volume and stop act through the channel, so plays that share one are controlled together, and a
// fresh channel keeps a play to itself.
std::shared_ptr<AudioChannel> channel(float volume = 1) {
    auto ch = std::make_shared<AudioChannel>();
    ch->volume = volume;
    return ch;
}

// Mixes frames and returns the left channel (right must equal it).
std::vector<float> mixLeft(AudioMixer& m, int frames) {
    // The mixer writes interleaved stereo, left at the even places and right at the odd ones. Each
    // call moves the mixer's time on, so tests also call this just to let frames pass.
    std::vector<float> stereo(2 * static_cast<size_t>(frames));
    m.mix(stereo.data(), frames);
    std::vector<float> left(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_EQ(stereo[2 * i], stereo[2 * i + 1]);
        left[i] = stereo[2 * i];
    }
    return left;
}

// Gives 0 for an empty list. A NaN is passed over, since std::max keeps p when the comparison is
// false, so finiteness has to be checked separately.
float peak(const std::vector<float>& v) {
    float p = 0;
    for (float x : v) p = std::max(p, std::fabs(x));
    return p;
}

// An output that hands plays to a real mixer, which the test then pulls from.
class MixerOut : public AudioOut {
  public:
    // The mixer's own answer, whether it took the play, is dropped here because this interface
    // returns nothing.
    void play(std::shared_ptr<const AudioClip> clip, std::shared_ptr<AudioChannel> ch, float scale,
              bool loop) override {
        mixer.play(std::move(clip), std::move(ch), scale, loop);
    }
    void stop(const std::shared_ptr<AudioChannel>& ch) override { mixer.stop(ch); }
    AudioMixer mixer;
};

// Casting a reference throws if the scene has another kind of output, so this is for scenes built
// without one of their own.
RecordingAudioOut& recorder(Scene& s) { return dynamic_cast<RecordingAudioOut&>(s.audio()); }

}  // namespace

// ---- mixer ---------------------------------------------------------------------------------

TEST(AudioMixer, QuietClipPassesBitForBitAfterTheLookahead) {
    // Sound comes out latencyFrames() late, so output i + lat belongs to clip sample i. The 4096
    // frames have to hold the 3000 samples and that delay.
    AudioMixer m;
    auto clip = sineClip("quiet", 0.5f, 440, 3000);
    m.play(clip, channel(), 1, false);
    auto out = mixLeft(m, 4096);
    const int lat = m.latencyFrames();
    for (int i = 0; i < lat; ++i) ASSERT_EQ(out[i], 0.0f) << i;
    // Compared without tolerance: at volume 1, scale 1 and limiter gain 1, no step may alter a
    // single bit.
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(out[i + lat], clip->samples[i]) << i;
    for (int i = 3000 + lat; i < 4096; ++i) ASSERT_EQ(out[i], 0.0f) << i;
    EXPECT_EQ(m.limiterGain(), 1.0f);
    EXPECT_EQ(m.activeVoices(), 0);
}

TEST(AudioMixer, QuietClipAfterALoudBurstIsUntouchedOnceTheLimiterHasRecovered) {
    AudioMixer m;
    // Forty pops in step add up to many times full scale, which forces the limiter far down.
    for (int i = 0; i < 40; ++i) m.play(popClip(), channel(), 1, false);
    mixLeft(m, 2 * 44100);  // the burst and the limiter's full recovery
    auto clip = sineClip("quiet", 0.3f, 330, 2000);
    m.play(clip, channel(), 1, false);
    // 2100 frames leave 100 for the delay; a longer lookahead would make the loop below read past
    // the end and needs a larger number here.
    auto out = mixLeft(m, 2100);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(out[i + m.latencyFrames()], clip->samples[i]) << i;
}

// A spacing of 0 starts all the pops before the first frame is mixed.
struct BurstCase {
    const char* name;
    int voices;
    int framesBetweenStarts;
};
// GoogleTest finds this by argument lookup and uses it to describe the case when a test fails.
void PrintTo(const BurstCase& c, std::ostream* os) {
    *os << c.voices << " pops, " << c.framesBetweenStarts << " frames apart";
}

class AudioMixerBurst : public ::testing::TestWithParam<BurstCase> {};

TEST_P(AudioMixerBurst, ManyLoudPopsStayBelowTheCeilingWithoutHarshEdges) {
    const BurstCase bc = GetParam();
    AudioMixer m;
    auto pop = popClip();
    std::vector<float> out;
    // What is mixed between the starts is kept too, so the checks cover the build-up and not just
    // the finished pile.
    for (int v = 0; v < bc.voices; ++v) {
        m.play(pop, channel(), 1, false);
        if (bc.framesBetweenStarts > 0) {
            auto part = mixLeft(m, bc.framesBetweenStarts);
            out.insert(out.end(), part.begin(), part.end());
        }
    }
    // Long enough for the last pop, 4410 frames, to play out.
    auto rest = mixLeft(m, 8000);
    out.insert(out.end(), rest.begin(), rest.end());
    for (float y : out) {
        ASSERT_TRUE(std::isfinite(y));
        ASSERT_LE(std::fabs(y), AudioMixer::kCeiling + 1e-4f);
    }
    // The limiter rides the gain smoothly: the output never moves further from one frame
    // to the next than the loudest pop alone would (a hard clipper makes square edges).
    float maxStep = 0;
    for (size_t i = 1; i < out.size(); ++i)
        maxStep = std::max(maxStep, std::fabs(out[i] - out[i - 1]));
    // The largest step within one pop is the yardstick. It is scaled from the pop's peak of about
    // 0.9 to the ceiling and then widened by half.
    float popStep = 0;
    for (size_t i = 1; i < pop->samples.size(); ++i)
        popStep = std::max(popStep, std::fabs(pop->samples[i] - pop->samples[i - 1]));
    // Scaled to the ceiling, with some room for the gain's own movement.
    EXPECT_LE(maxStep, 1.5f * popStep * AudioMixer::kCeiling / 0.9f);
    EXPECT_GT(peak(out), 0.5f) << "limited, not silenced";
}

// The pops last 4410 frames, so those started over 40 * 64 = 2560 or 70 * 16 = 1120 frames all
// overlap; 70 is more than the mixer keeps at once.
INSTANTIATE_TEST_SUITE_P(Bursts, AudioMixerBurst,
                         ::testing::Values(BurstCase{"fortyAtOnce", 40, 0},
                                           BurstCase{"fortyStaggered", 40, 64},
                                           BurstCase{"overTheVoiceCap", 70, 16}),
                         riverpop::support::NameFrom(&BurstCase::name));

TEST(AudioMixer, FortyIdenticalPopsAreTheSumScaledBySmoothGain) {
    AudioMixer m;
    auto pop = popClip();
    // Identical clips started together stay in step, so the unlimited sum is 40 times one sample,
    // and dividing the output by it gives the limiter's gain.
    for (int i = 0; i < 40; ++i) m.play(pop, channel(), 1, false);
    auto out = mixLeft(m, 5000);
    const int lat = m.latencyFrames();
    float prevGain = -1;
    for (size_t i = 0; i < pop->samples.size(); ++i) {
        const float sum = 40 * pop->samples[i];
        // Near a zero crossing the division would magnify rounding errors, so small sums are left
        // out.
        if (std::fabs(sum) < 0.5f) continue;
        const float gain = out[i + lat] / sum;
        ASSERT_GT(gain, 0.0f) << "the waveform keeps its sign";
        ASSERT_LE(gain, 1.0f);
        // The first usable sample has nothing to compare with; -1 marks that, as a measured gain
        // is always above 0 here.
        if (prevGain >= 0) {
            ASSERT_NEAR(gain, prevGain, 0.02f) << i;
        }
        prevGain = gain;
    }
}

TEST(AudioMixer, OverlappingPlaysOfOneClipAllSound) {
    AudioMixer m;
    auto clip = sineClip("tone", 0.2f, 500, 1000);
    // Both plays share the clip and the channel, so neither may be taken as a reason to restart or
    // merge them.
    auto ch = channel();
    m.play(clip, ch, 1, false);
    m.play(clip, ch, 1, false);
    auto out = mixLeft(m, 1200);
    EXPECT_EQ(m.activeVoices(), 0);
    for (int i = 0; i < 1000; ++i)
        ASSERT_FLOAT_EQ(out[i + m.latencyFrames()], 2 * clip->samples[i]);
}

TEST(AudioMixer, VoiceCapDropsTheOldestOneShotAndKeepsTheMusic) {
    AudioMixer m;
    // The shots are silent but still take up voices, which lets the test fill the mixer without
    // driving the limiter.
    auto music = channel(), shots = channel(0);
    // Started first, so it is the oldest voice; dropping strictly by age would remove the music
    // before any shot.
    m.play(sineClip("music", 0.1f, 220, 44100), music, 1, true);
    // The clips last 44100 frames and under 1500 are mixed in total, so no shot ends by itself and
    // the count can fall only through the cap.
    for (int i = 0; i < 60; ++i) {
        m.play(sineClip("long", 0.1f, 300 + i, 44100), shots, 1, false);
        mixLeft(m, 16);
    }
    mixLeft(m, 512);  // the voices pushed out finish fading
    EXPECT_EQ(m.activeVoices(), AudioMixer::kMaxVoices);
    m.stop(music);
    mixLeft(m, 512);
    EXPECT_EQ(m.activeVoices(), AudioMixer::kMaxVoices - 1) << "the loop was still among them";
}

TEST(AudioMixer, ChannelVolumeActsOnVoicesAlreadyPlayingAndTheyKeepTheirPlace) {
    AudioMixer m;
    auto ch = channel(1);
    auto clip = sineClip("long", 0.4f, 440, 20000);
    m.play(clip, ch, 1, false);
    mixLeft(m, 4096);
    // Set on the shared channel without a call to the mixer, which must notice it while mixing.
    ch->volume = 0;
    mixLeft(m, 256);  // the change ramps over one block
    auto silent = mixLeft(m, 4096);
    const int lat = m.latencyFrames();  // the first frames out still hold the ramp
    EXPECT_EQ(peak(std::vector<float>(silent.begin() + lat, silent.end())), 0.0f);
    // A silent voice is not dropped; it goes on counting its position, which the last check
    // depends on.
    EXPECT_EQ(m.activeVoices(), 1);
    ch->volume = 1;
    mixLeft(m, 256);
    auto back = mixLeft(m, 1024);
    // 4096 + 256 + 4096 + 256 frames went by: the clip resumes where time has brought it.
    const size_t at = 4096 + 256 + 4096 + 256 - lat;
    for (size_t i = lat; i < back.size(); ++i) ASSERT_FLOAT_EQ(back[i], clip->samples[at + i]) << i;
}

TEST(AudioMixer, StopFadesALoopQuicklyAndWithoutAClick) {
    AudioMixer m;
    auto ch = channel();
    auto loop = sineClip("loop", 0.8f, 441, 1000);  // ten whole periods
    m.play(loop, ch, 1, true);
    auto before = mixLeft(m, 44100);
    // Measures the steepest move while the loop runs. A sine of 0.8 at 441 Hz changes by at most
    // 0.8 * 2 * pi * 441 / 44100, about 0.050 per frame, so a jump at the wrap would exceed 0.06.
    float maxStep = 0;
    for (size_t i = 1; i < before.size(); ++i)
        maxStep = std::max(maxStep, std::fabs(before[i] - before[i - 1]));
    EXPECT_LT(maxStep, 0.06f) << "the loop wraps without a jump";
    EXPECT_GT(peak(before), 0.79f);
    m.stop(ch);
    auto after = mixLeft(m, 2048);
    // The fade must stay within the same step limit, and from frame 1024 on the output has to be
    // exactly 0.
    for (size_t i = 1; i < after.size(); ++i) ASSERT_LT(std::fabs(after[i] - after[i - 1]), 0.06f);
    for (size_t i = 1024; i < after.size(); ++i) ASSERT_EQ(after[i], 0.0f);
    EXPECT_EQ(m.activeVoices(), 0);
}

TEST(AudioMixer, StoppedChannelFlagEndsItsVoices) {
    AudioMixer m;
    auto ch = channel();
    m.play(sineClip("loop", 0.3f, 441, 1000), ch, 1, true);
    mixLeft(m, 512);
    // The flag alone must be enough, without a call to stop; the mixer sees it during the next
    // blocks.
    ch->stopped = true;
    mixLeft(m, 1024);
    EXPECT_EQ(m.activeVoices(), 0);
}

TEST(AudioMixer, ClipAtAnotherRateIsResampled) {
    AudioMixer m(44100);
    // 2205 frames at half the mixer's rate must last 4410 output frames. Played without conversion
    // the clip would end after 2205.
    m.play(sineClip("half", 0.3f, 200, 2205, 22050), channel(), 1, false);  // 0.1 s
    auto out = mixLeft(m, 6000);
    // The last frame that is not zero marks the end of the sound; a few frames are left open for
    // interpolation at the edge.
    int last = -1;
    for (int i = 0; i < 6000; ++i)
        if (out[i] != 0) last = i;
    EXPECT_NEAR(last, 4410 + m.latencyFrames(), 3);
}

TEST(AudioMixer, DamagedSamplesDoNotPoisonTheOutput) {
    AudioMixer m;
    auto c = std::make_shared<AudioClip>();
    c->name = "broken";
    // NaN and infinity would spread through a plain sum into the other voices, so a second,
    // healthy clip plays alongside and has to remain audible.
    c->samples = {0.1f, std::numeric_limits<float>::quiet_NaN(),
                  std::numeric_limits<float>::infinity(), 0.1f};
    m.play(c, channel(), 1, false);
    m.play(sineClip("fine", 0.2f, 300, 2000), channel(), 1, false);
    auto out = mixLeft(m, 4096);
    for (float y : out) ASSERT_TRUE(std::isfinite(y));
    EXPECT_GT(peak(out), 0.1f);
}

TEST(AudioMixer, RejectsEmptyClipsAndOutOfRangeScales) {
    AudioMixer m;
    // A missing clip and one without samples are both refused with false.
    EXPECT_FALSE(m.play(nullptr, channel(), 1, false));
    EXPECT_FALSE(m.play(std::make_shared<AudioClip>(), channel(), 1, false));
    auto clip = sineClip("tone", 0.2f, 300, 500);
    // Scales that make no sense have to come out as silence, whatever play returns for them.
    m.play(clip, channel(), -3, false);
    m.play(clip, channel(), std::numeric_limits<float>::quiet_NaN(), false);
    auto out = mixLeft(m, 1024);
    EXPECT_EQ(peak(out), 0.0f);
}

TEST(AudioMixer, FinishedVoicesHandTheirClipBackToTheGameThread) {
    auto clip = sineClip("tone", 0.2f, 300, 300);
    auto ch = channel();
    {
        AudioMixer m;
        for (int i = 0; i < 10; ++i) m.play(clip, ch, 1, false);
        // The clips last 300 frames, so the ten voices have ended by now. collect then runs on the
        // calling thread and drops the mixer's references, leaving the local ones.
        mixLeft(m, 1024);
        m.collect();
        EXPECT_EQ(clip.use_count(), 1);
        EXPECT_EQ(ch.use_count(), 1);
        // A loop never finishes, so this voice is certain to be still playing when the mixer goes
        // out of scope.
        m.play(clip, ch, 1, true);
        mixLeft(m, 64);
    }
    EXPECT_EQ(clip.use_count(), 1) << "a mixer going away releases what is still playing";
}

TEST(AudioMixer, PlaysFromAnotherThreadWhileMixing) {
    AudioMixer m;
    auto clip = sineClip("tone", 0.9f, 300, 200);
    std::atomic<bool> done{false};
    std::atomic<int> accepted{0};
    // This thread stands for the game: it starts and stops sounds while the main thread plays the
    // audio side and mixes.
    std::thread game([&] {
        for (int i = 0; i < 20000; ++i) {
            auto ch = std::make_shared<AudioChannel>();
            const bool loop = i % 97 == 0;
            // A play can be refused when requests come faster than they are mixed; it is skipped
            // and not counted.
            if (!m.play(clip, ch, 1, loop)) continue;
            ++accepted;
            // A loop must be stopped for the mixer to empty, so that stop has to get in.
            while (loop && !m.stop(ch)) std::this_thread::yield();
            if (i % 64 == 0) std::this_thread::yield();
        }
        done = true;
    });
    std::vector<float> stereo(2 * 256);
    float worst = 0;
    // Mixing must go on until the flag is set, since the other thread may be waiting for one of
    // its stops to be accepted.
    while (!done) {
        m.mix(stereo.data(), 256);
        worst = std::max(worst, peak(stereo));
    }
    game.join();
    // 20 * 256 = 5120 frames let the last 200-frame clips run out, so the voice count and the
    // references can be checked exactly.
    for (int i = 0; i < 20; ++i) m.mix(stereo.data(), 256);
    m.collect();
    EXPECT_LE(worst, 1.0f);
    EXPECT_GT(accepted.load(), 0);
    EXPECT_EQ(m.activeVoices(), 0);
    EXPECT_EQ(clip.use_count(), 1);
}

// ---- audio source ----------------------------------------------------------------------------

TEST(AudioSource, RecordsEveryPlayWithTheVolumeItHadThen) {
    Scene s;
    auto* obj = s.createObject("SoundBase");
    auto* src = obj->addComponent<AudioSource>();
    auto clip = sineClip("click", 0.3f, 800, 400);
    src->playOneShot(clip);
    src->setVolume(0);
    src->playOneShot(clip);
    src->setVolume(1);
    src->setMute(true);
    src->playOneShot(clip, 0.5f);
    src->setMute(false);
    src->playOneShot(clip, 0.5f);
    src->setVolume(2);
    src->playOneShot(clip);
    src->setVolume(-1);
    src->playOneShot(clip);
    const auto& plays = recorder(s).plays;
    ASSERT_EQ(plays.size(), 6u);
    // In order: full volume, volume 0, muted, scale 0.5, volume 2 held to 1, volume -1 held to 0.
    // Silent plays are recorded too, so the list has six entries.
    const float expected[] = {1, 0, 0, 0.5f, 1, 0};
    for (size_t i = 0; i < plays.size(); ++i) {
        EXPECT_EQ(plays[i].clip, "click");
        EXPECT_EQ(plays[i].source, "SoundBase");
        EXPECT_FALSE(plays[i].loop);
        EXPECT_FLOAT_EQ(plays[i].volume, expected[i]) << i;
    }
}

TEST(AudioSource, TwoPlaysOfOneClipInOneFrameAreBothRecorded) {
    Scene s;
    auto* src = s.createObject("fx")->addComponent<AudioSource>();
    auto clip = sineClip("pop", 0.3f, 800, 400);
    // Puts both plays between the same two frames, where a filter for repeats within a frame would
    // swallow one.
    s.frame(0.016f);
    src->playOneShot(clip);
    src->playOneShot(clip);
    s.frame(0.016f);
    ASSERT_EQ(recorder(s).plays.size(), 2u);
    EXPECT_EQ(recorder(s).plays[0].clip, recorder(s).plays[1].clip);
}

TEST(AudioSource, ChannelCarriesTheObjectsCurrentName) {
    Scene s;
    auto* obj = s.createObject("first");
    auto* src = obj->addComponent<AudioSource>();
    auto clip = sineClip("c", 0.3f, 800, 400);
    src->playOneShot(clip);
    obj->setName("second");
    src->playOneShot(clip);
    // The first record keeps the name the object had when it was played, while the channel follows
    // the renaming.
    EXPECT_EQ(recorder(s).plays[0].source, "first");
    EXPECT_EQ(recorder(s).plays[1].source, "second");
    EXPECT_EQ(src->channel()->name, "second");
}

TEST(AudioSource, AssignedClipPlaysStopsAndReportsIt) {
    Scene s;
    auto* src = s.createObject("Music")->addComponent<AudioSource>();
    EXPECT_FALSE(src->isPlaying());
    src->play();  // nothing assigned
    EXPECT_TRUE(recorder(s).plays.empty());

    src->setClip(sineClip("music", 0.3f, 220, 44100));
    src->setLoop(true);
    src->play();
    // 4 s of scene time against a clip of 1 s; the loop keeps it playing.
    for (int i = 0; i < 200; ++i) s.frame(0.02f);  // longer than the clip
    EXPECT_TRUE(src->isPlaying());
    src->stop();
    EXPECT_FALSE(src->isPlaying());

    src->setLoop(false);
    src->play();
    EXPECT_TRUE(src->isPlaying());
    // 1.2 s of scene time, just past the clip. Nothing is mixed here, so the source has to tell
    // the end from the frames that went by.
    for (int i = 0; i < 60; ++i) s.frame(0.02f);
    EXPECT_FALSE(src->isPlaying()) << "a one-off play ends with its clip";

    const auto& plays = recorder(s).plays;
    // The early play without a clip left no record, so there are just these two.
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_TRUE(plays[0].loop);
    EXPECT_FALSE(plays[1].loop);
}

TEST(AudioSource, InactiveOrDisabledSourceStaysQuiet) {
    Scene s;
    auto* obj = s.createObject("fx");
    auto* src = obj->addComponent<AudioSource>();
    auto clip = sineClip("c", 0.3f, 800, 400);
    // The two conditions are tried one at a time: first a disabled source on an active object,
    // then an enabled one on an inactive object.
    src->setEnabled(false);
    src->playOneShot(clip);
    src->setEnabled(true);
    obj->setActive(false);
    src->playOneShot(clip);
    EXPECT_TRUE(recorder(s).plays.empty());
}

TEST(AudioSource, VolumeChangeReachesVoicesInTheMixer) {
    // Declared before the scene, which holds a pointer to it, so that it is destroyed after the
    // scene.
    MixerOut out;
    Scene s(SceneServices{nullptr, nullptr, &out});
    auto* src = s.createObject("SoundBase")->addComponent<AudioSource>();
    src->playOneShot(sineClip("long", 0.5f, 440, 44100));
    std::vector<float> stereo(2 * 2048);
    out.mixer.mix(stereo.data(), 2048);
    EXPECT_GT(peak(stereo), 0.4f);
    // After a change, one block of ramp plus the limiter's lookahead.
    src->setVolume(0);
    out.mixer.mix(stereo.data(), 512);
    // Overwrites the whole buffer, so the peak is taken from frames after the ramp.
    out.mixer.mix(stereo.data(), 2048);
    EXPECT_EQ(peak(stereo), 0.0f);
    src->setVolume(1);
    out.mixer.mix(stereo.data(), 512);
    out.mixer.mix(stereo.data(), 2048);
    // The voice kept running while silent; after about 7200 of its 44100 frames it is still there
    // to be heard again.
    EXPECT_GT(peak(stereo), 0.4f);
}

TEST(AudioSource, DestroyedObjectSilencesItsVoices) {
    MixerOut out;
    Scene s(SceneServices{nullptr, nullptr, &out});
    auto* obj = s.createObject("fx");
    auto* src = obj->addComponent<AudioSource>();
    src->setClip(sineClip("loop", 0.3f, 441, 1000));
    src->setLoop(true);
    // One looping play of the assigned clip and one long one-shot; neither would end within the
    // frames mixed here, so a count of 0 at the end comes from the destruction.
    src->play();
    src->playOneShot(sineClip("long", 0.3f, 300, 44100));
    std::vector<float> stereo(2 * 1024);
    out.mixer.mix(stereo.data(), 512);
    EXPECT_EQ(out.mixer.activeVoices(), 2);
    s.destroy(obj);
    // The frame lets the scene carry out the destruction, and the mixing after it gives the voices
    // time to fade.
    s.frame(0.016f);
    out.mixer.mix(stereo.data(), 1024);
    EXPECT_EQ(out.mixer.activeVoices(), 0);
}

// ---- SDL output ------------------------------------------------------------------------------

TEST(SdlAudioOut, MissingDeviceSaysSoOnceAndStaysSilent) {
    // A driver chosen in the environment is respected; otherwise SDL's dummy driver lets the test
    // run on a machine without sound hardware.
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    EngineConfig config;
    config.messagePrefix = "somegame";
    testing::internal::CaptureStderr();
    {
        // The inner scope ends the output's life before the captured text is read, so a message
        // from its destructor would be counted as well.
        SdlAudioOut out(config, "no such device");
        EXPECT_FALSE(out.isOpen());
        EXPECT_EQ(out.mixer(), nullptr);
        auto ch = channel();
        // Without a device there is no mixer, and play and stop have to do nothing, without a
        // further message.
        out.play(sineClip("c", 0.3f, 800, 400), ch, 1, false);
        out.stop(ch);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    // Finding the text at position 0 means the message starts with the configured prefix.
    EXPECT_EQ(err.rfind("somegame: no sound", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// A window opens its sound device after its first picture: what the scene played before
// then starts on opening, unless it was stopped meanwhile.
TEST(SdlAudioOut, PlaysAskedForBeforeTheDeviceOpensStartWhenItDoes) {
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The last argument leaves the device closed, so plays have to be kept until open is called.
    SdlAudioOut out(EngineConfig{}, nullptr, false);
    EXPECT_FALSE(out.isOpen());
    auto music = sineClip("music", 0.3f, 600, 2205);
    auto stopped = sineClip("stopped", 0.3f, 600, 2205);
    auto stoppedChannel = channel();
    out.play(music, channel(), 1, true);
    out.play(stopped, stoppedChannel, 1, false);
    out.stop(stoppedChannel);
    // Only the local pointer is left, so stopping has removed the waiting play and not merely
    // marked it.
    EXPECT_EQ(stopped.use_count(), 1) << "a stopped play is not kept";
    out.open();
    out.open();  // once is enough
    if (!out.isOpen()) GTEST_SKIP() << "no audio device here";
    // The device pulls on a thread of its own, so the voice appears a little later; this waits up
    // to 300 * 10 ms = 3 s and leaves as soon as it is there.
    for (int i = 0; i < 300 && out.mixer()->activeVoices() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(out.mixer()->activeVoices(), 1) << "the looping music, and only it";
    EXPECT_GT(music.use_count(), 1);
}

TEST(SdlAudioOut, DeviceCallbackDrainsTheVoices) {
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlAudioOut out(EngineConfig{});
    if (!out.isOpen()) GTEST_SKIP() << "no audio device here";
    auto clip = sineClip("short", 0.3f, 600, 2205);
    out.play(clip, channel(), 1, false);
    // The device pulls in real time; a 50 ms clip is gone well within the wait.
    for (int i = 0; i < 300 && clip.use_count() > 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Finished voices hand their clips back through collect, called on this thread; that is
        // what lets the use count fall and the loop end early.
        out.mixer()->collect();
    }
    EXPECT_EQ(clip.use_count(), 1);
    EXPECT_EQ(out.mixer()->activeVoices(), 0);
}
