#pragma once
// A simple particle effect: emits sprites that fly, fade and shrink. Drawn by the backend
// like sprites, by sorting layer and order. Its draws come from a private random stream,
// so an effect never shifts the game's own random sequence.
#include <memory>
#include <vector>

#include "engine/Random.h"
#include "engine/Renderable.h"
#include "engine/Sprite.h"

namespace eng {

class ParticleSystem : public Renderable {
  public:
    struct Particle {
        Vec2 position;  // world units
        Vec2 velocity;
        float size = 0.1f;  // world units
        float rotation = 0;
        float age = 0, life = 1;
        Color color;
    };

    RenderKind kind() const override { return RenderKind::Particles; }

    // Set-up.
    std::shared_ptr<Sprite> sprite;
    Color startColor = Color::white();
    Color endColor{1, 1, 1, 0};
    float startSize = 0.15f, endSize = 0.02f;
    float lifetime = 0.6f;
    float speedMin = 1.5f, speedMax = 3.5f;
    float gravity = -4.0f;  // world units per second squared along y
    bool playOnEnable = false;
    int burstCount = 12;
    float emissionRate = 0;  // particles per second while playing (0: bursts only)
    bool loop = false;
    // Seconds one play lasts; a looping system bursts again after each.
    float duration = 1.0f;
    // Directions are drawn within spread degrees around direction (90: up).
    float direction = 90.0f, spread = 360.0f;
    int maxParticles = 256;  // emission beyond this is dropped

    void emit(int count);
    void play();  // a burst of burstCount, then emissionRate while playing
    void stop();  // no new particles; the living ones finish
    void clear();
    bool isPlaying() const { return playing_; }
    bool isAlive() const { return playing_ || !particles_.empty(); }
    const std::vector<Particle>& particles() const { return particles_; }

    void onEnable() override;
    void update() override;

  private:
    void reserveFor(size_t count);
    Random& rng();

    std::vector<Particle> particles_;
    bool playing_ = false;
    float emitDebt_ = 0;
    float playElapsed_ = 0;
    Random rng_;
    bool rngReady_ = false;
};

}  // namespace eng
