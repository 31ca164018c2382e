/*
 * Keeps each particle of a fixed array on one of two doubly linked lists, free or live. New live
 * particles join at the tail, so the live list runs from oldest to newest, and spawn and kill only
 * relink.
 */
#include "engine/gfx/ParticlePool.h"

namespace f {
namespace {
int g_particleDeviceClass = 2;
}

int ParticlePool::defaultDeviceClass()
{
    return g_particleDeviceClass;
}

void ParticlePool::setDefaultDeviceClass(int deviceClass)
{
    g_particleDeviceClass = deviceClass;
}

ParticlePool::ParticlePool(int32_t requested, int deviceClass)
{
    int32_t n = requested;
    if (deviceClass == 0) {
        n >>= 2;
    } else if (deviceClass == 1) {
        n = n * 3 / 4;
    }
    // A request of 10 gives 2 in class 0 and 7 in class 1. The minimum also guarantees spawn a
    // live head to recycle when the free list is empty.
    m_capacity = n > 2 ? n : 2;
    m_particles.reset(new Particle[static_cast<size_t>(m_capacity)]);
    for (int32_t i = 0; i < m_capacity; ++i) {
        append(&m_particles[static_cast<size_t>(i)], m_freeHead, m_freeTail);
    }
}

ParticlePool::~ParticlePool() = default;

void ParticlePool::unlink(Particle* p, Particle*& head, Particle*& tail)
{
    if (p->previous) {
        p->previous->next = p->next;
    } else {
        head = p->next;
    }
    if (p->next) {
        p->next->previous = p->previous;
    } else {
        tail = p->previous;
    }
    p->previous = nullptr;
    p->next = nullptr;
}

void ParticlePool::append(Particle* p, Particle*& head, Particle*& tail)
{
    p->previous = tail;
    p->next = nullptr;
    if (tail) {
        tail->next = p;
    } else {
        head = p;
    }
    tail = p;
}

// Fields keep the values of the last life, so the caller has to fill them. Recycling the live head
// leaves m_liveCount unchanged.
Particle* ParticlePool::spawn()
{
    Particle* p = m_freeTail;
    if (p) {
        unlink(p, m_freeHead, m_freeTail);
        ++m_liveCount;
    } else {
        p = m_liveHead;
        unlink(p, m_liveHead, m_liveTail);
    }
    append(p, m_liveHead, m_liveTail);
    return p;
}

void ParticlePool::kill(Particle* particle)
{
    --m_liveCount;
    // The emitter is told while the particle is still on the live list.
    if (particle->emitter) {
        particle->emitter->onParticleDeath(*particle);
    }
    unlink(particle, m_liveHead, m_liveTail);
    append(particle, m_freeHead, m_freeTail);
}

void ParticlePool::update(float dt)
{
    Particle* p = m_liveTail;
    while (p) {
        // Read first, because kill relinks p into the free list and overwrites its previous.
        Particle* before = p->previous;
        p->remaining -= dt;
        if (p->remaining < 0.0f) {
            kill(p);
        } else if (p->emitter) {
            p->emitter->updateParticle(*p, dt);
        }
        p = before;
    }
}

void ParticlePool::clear()
{
    Particle* p = m_liveTail;
    while (p) {
        Particle* before = p->previous;
        kill(p);
        p = before;
    }
}

} // namespace f
