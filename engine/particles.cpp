/*
 * Simulates and draws a steady stream of short-lived particles. Each simulate call ages and moves
 * the particles, drops the expired ones, then adds new ones at the centre; draw only reads the
 * result. Random values come from a seed kept in each emitter, so emitters do not disturb one
 * another's sequence.
 */
#include "engine/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/render.h"

namespace engine {

namespace {
// The glow's look: a warm centre that streams out and fades.
constexpr float kRate = 60;  // particles per second
constexpr int kMaxParticles = 60;
constexpr float kLife = 0.8f, kLifeVar = 0.3f;
constexpr float kSpeed = 20, kSpeedVar = 5;
constexpr float kSize = 24, kSizeVar = 8;
constexpr Color3 kStart{255, 170, 60};
uint32_t g_emitters = 0;
}  // namespace

std::unique_ptr<GlowEmitter> GlowEmitter::create() {
    auto e = std::make_unique<GlowEmitter>();
    // The running count gives each emitter its own seed, so glows side by side do not move in
    // step.
    e->seed_ = 0x9e3779b9u * (++g_emitters);
    e->setAnchor(0.5f, 0.5f);
    return e;
}

void GlowEmitter::setTexture(const std::string& image) {
    texture_ = &texture(image);
    markChanged();
}

float GlowEmitter::random01() {
    seed_ = seed_ * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly, which keeps the result at 0 or above and below 1.
    return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
}

void GlowEmitter::simulate(double dt) {
    float fdt = static_cast<float>(dt);
    for (auto& p : particles_) {
        p.age += fdt;
        p.pos = p.pos + p.velocity * fdt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
    // Fractions of a particle carry over: a step of 0.025 s owes 1.5, so one is born and 0.5
    // waits.
    emitDebt_ += dt * kRate;
    while (emitDebt_ >= 1 && static_cast<int>(particles_.size()) < kMaxParticles) {
        emitDebt_ -= 1;
        float angle = random01() * 6.2831853f;
        float speed = kSpeed + kSpeedVar * (random01() * 2 - 1);
        Particle p;
        p.pos = {0, 0};
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.size = kSize + kSizeVar * (random01() * 2 - 1);
        p.life = kLife + kLifeVar * (random01() * 2 - 1);
        p.age = 0;
        particles_.push_back(p);
    }
    // Debt left while the emitter is full is cut to one particle, so no burst follows when room
    // appears.
    if (emitDebt_ > 1) emitDebt_ = 1;
    markChanged();
}

void GlowEmitter::draw(Renderer& renderer, const Affine& toWorld) {
    if (!texture_) return;
    Rect src{0, 0, static_cast<float>(texture_->width), static_cast<float>(texture_->height)};
    for (const auto& p : particles_) {
        // Falls from 1 at birth towards 0. Expired particles are already gone and life is at least
        // 0.5, so the division holds.
        float k = 1.0f - p.age / p.life;
        Tint tint{{static_cast<uint8_t>(kStart.r * k), static_cast<uint8_t>(kStart.g * k),
                   static_cast<uint8_t>(kStart.b * k)},
                  static_cast<uint8_t>(255 * std::min(1.0f, opacity() / 255.0f))};
        Affine place;
        place.a = p.size / src.width;
        place.d = p.size / src.height;
        // Centres the square on the particle: a size of 24 starts 12 to the left and below.
        place.tx = p.pos.x - p.size / 2;
        place.ty = p.pos.y - p.size / 2;
        renderer.drawImage(*texture_, src, {src.width, src.height}, toWorld * place, tint, Blend::Additive);
    }
}

}  // namespace engine
