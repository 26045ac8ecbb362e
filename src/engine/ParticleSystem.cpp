#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace eng {

namespace {

Color lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace

// Each system draws from its own stream, named after the component, so that two effects
// started together do not scatter alike and neither touches the game's draws.
Random& ParticleSystem::rng() {
    if (!rngReady_) {
        char name[40];
        std::snprintf(name, sizeof name, "particles/%llu",
                      static_cast<unsigned long long>(serial()));
        rng_ = scene().random().stream(name);
        rngReady_ = true;
    }
    return rng_;
}

void ParticleSystem::reserveFor(size_t count) {
    size_t cap = static_cast<size_t>(std::max(maxParticles, 0));
    count = std::min(count, cap);
    if (particles_.capacity() < count) particles_.reserve(count);
}

void ParticleSystem::emit(int count) {
    if (count <= 0) return;
    size_t room = static_cast<size_t>(std::max(maxParticles, 0));
    room = room > particles_.size() ? room - particles_.size() : 0;
    size_t n = std::min(static_cast<size_t>(count), room);
    if (n == 0) return;
    reserveFor(particles_.size() + n);
    Random& r = rng();
    Vec2 origin = gameObject().position().xy();
    float half = std::clamp(spread, 0.0f, 360.0f) * 0.5f;
    float life = lifetime > 0 ? lifetime : 0;
    for (size_t i = 0; i < n; ++i) {
        float angle = (direction + r.range(-half, half)) * kDegToRad;
        float speed = r.range(speedMin, speedMax);
        Particle p;
        p.position = origin;
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.size = startSize;
        p.life = life;
        p.color = startColor;
        particles_.push_back(p);
    }
}

void ParticleSystem::play() {
    // Room for the steady state at once, so frames of a playing effect never allocate.
    float passes = loop && duration > 0 ? std::ceil(lifetime / duration) + 1 : 1;
    float steady = static_cast<float>(std::max(burstCount, 0)) * passes +
                   std::max(emissionRate, 0.0f) * std::max(lifetime, 0.0f) + 2;
    reserveFor(particles_.size() + static_cast<size_t>(steady));
    playing_ = true;
    playElapsed_ = 0;
    emitDebt_ = 0;
    emit(burstCount);
}

void ParticleSystem::stop() {
    playing_ = false;
    emitDebt_ = 0;
}

void ParticleSystem::clear() { particles_.clear(); }

void ParticleSystem::onEnable() {
    if (playOnEnable) play();
}

void ParticleSystem::update() {
    float dt = deltaTime();
    if (!(dt > 0)) return;

    // Age and move the living ones; compact in place so draw order stays emission order.
    size_t kept = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) continue;
        p.velocity.y += gravity * dt;
        p.position += p.velocity * dt;
        float k = p.age / p.life;
        p.color = lerp(startColor, endColor, k);
        p.size = startSize + (endSize - startSize) * k;
        particles_[kept++] = p;
    }
    particles_.resize(kept);

    if (!playing_) return;
    if (emissionRate > 0) {
        // Bounded, so a long stall cannot overflow the count.
        emitDebt_ = std::min(emitDebt_ + emissionRate * dt, static_cast<float>(maxParticles) + 1);
        int n = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(n);
        emit(n);
    }
    playElapsed_ += dt;
    if (playElapsed_ >= duration) {
        if (loop && duration > 0) {
            playElapsed_ = std::fmod(playElapsed_, duration);
            emit(burstCount);
        } else if (!loop) {
            playing_ = false;
            emitDebt_ = 0;
        }
    }
}

}  // namespace eng
