// Animation services in steady state: many small particle effects in a headless frame,
// and the sampling of one character armature.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/AnimationCurve.h"
#include "engine/Armature.h"
#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"

using namespace eng;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// 50 looping effects, each holding about 30 living particles.
void BM_ParticleSystemsFrame(benchmark::State& state) {
    Scene scene;
    for (int i = 0; i < 50; ++i) {
        auto* obj = scene.createObject("fx" + std::to_string(i));
        obj->setPosition({static_cast<float>(i % 10) - 5, static_cast<float>(i / 10) - 2, 0});
        auto* ps = obj->addComponent<ParticleSystem>();
        ps->burstCount = 0;
        ps->lifetime = 1.0f;
        ps->emissionRate = 30;
        ps->loop = true;
        ps->play();
    }
    for (int i = 0; i < 120; ++i) scene.frame(kFrame);  // reach the steady state
    size_t living = 0;
    for (auto id : scene.snapshot())
        if (auto* ps = scene.get(id)->getComponent<ParticleSystem>())
            living += ps->particles().size();
    for (auto _ : state) scene.frame(kFrame);
    state.counters["particles"] = static_cast<double>(living);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(living));
}
BENCHMARK(BM_ParticleSystemsFrame);

// The same scene without effects, for the ratio.
void BM_EmptyObjectsFrame(benchmark::State& state) {
    Scene scene;
    for (int i = 0; i < 50; ++i) scene.createObject("fx" + std::to_string(i));
    for (auto _ : state) scene.frame(kFrame);
}
BENCHMARK(BM_EmptyObjectsFrame);

// A six-part character whose looping animation keys every channel of every part and
// swaps one sprite; one sample per iteration.
void BM_ArmatureSampling(benchmark::State& state) {
    Scene scene;
    auto* root = scene.createObject("otter");
    const char* names[] = {"body", "head", "armL", "armR", "tail", "legs"};
    auto faceA = std::make_shared<Sprite>("faceA", RIVERPOP_SOURCE_ASSETS "/sprites/ball_blue.svg");
    auto faceB = std::make_shared<Sprite>("faceB", RIVERPOP_SOURCE_ASSETS "/sprites/ball_red.svg");
    ArmatureAnimation idle;
    idle.name = "idle";
    for (int i = 0; i < 6; ++i) {
        auto* part = scene.createObject(names[i], i == 1 ? scene.find("body") : root);
        part->addComponent<SpriteRenderer>()->sprite = faceA;
        float k = static_cast<float>(i);
        PartTrack& t = idle.track(names[i]);
        t.x = AnimationCurve{{0, k * 0.1f}, {0.4f, k * 0.1f + 0.05f}, {1, k * 0.1f}};
        t.y = AnimationCurve{{0, 0}, {0.5f, 0.1f}, {1, 0}};
        t.rotation = AnimationCurve{{0, 0}, {0.3f, 10}, {0.7f, -10}, {1, 0}};
        t.scaleX = AnimationCurve{{0, 1}, {0.5f, 1.05f}, {1, 1}};
        t.scaleY = AnimationCurve{{0, 1}, {0.5f, 0.95f}, {1, 1}};
    }
    idle.track("head").swap(0.5f, faceB).swap(0.9f, faceA);
    auto* armature = root->addComponent<Armature>();
    armature->addAnimation(idle);
    armature->play("idle", 0);
    GameObject* head = scene.find("head");
    for (auto _ : state) {
        armature->advance(kFrame);
        benchmark::DoNotOptimize(head->localRotation());
    }
}
BENCHMARK(BM_ArmatureSampling);

}  // namespace
