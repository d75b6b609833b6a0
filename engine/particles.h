// A sun-like glow: particles that keep streaming out of the emitter's
// centre in every direction, fading from a warm colour to nothing, drawn
// with additive blending. Particles live in the emitter's own space, so
// scaling the emitter stretches the whole glow.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sprite.h"

namespace engine {

class GlowEmitter : public Node {
public:
    static std::unique_ptr<GlowEmitter> create();

    void setTexture(const std::string& image);
    const std::string& image() const { return texture_->path; }
    int liveParticles() const { return static_cast<int>(particles_.size()); }

    void draw(Renderer& renderer, const Affine& toWorld) override;
    const char* typeName() const override { return "particles"; }

    struct Particle {
        Vec2 pos, velocity;
        float size, life, age;
    };

protected:
    // Advances the particles; the director calls it every frame.
    bool simulates() const override { return true; }
    void simulate(double dt) override;

private:
    float random01();

    const Texture* texture_ = nullptr;
    std::vector<Particle> particles_;
    double emitDebt_ = 0;
    uint32_t seed_ = 12345;
};

}  // namespace engine
