#pragma once

#include "physics/common/b2Fixed.h"

#include <cstdint>

// Library constants. Every b2Fixed constant is a raw integer, never derived
// from a floating-point literal, so all machines agree on it bit for bit.

inline constexpr b2Fixed b2_maxFloat = b2Fixed::fromRaw(0x7FFF0000);  // 32767.0
inline constexpr b2Fixed b2_epsilon = b2Fixed::fromRaw(4);
inline constexpr b2Fixed b2_pi = b2Fixed::fromRaw(205887);
inline constexpr b2Fixed b2_twoPi = b2Fixed::fromRaw(411774);
inline constexpr b2Fixed b2_halfPi = b2Fixed::fromRaw(102943);
inline constexpr b2Fixed b2_quarterPi = b2Fixed::fromRaw(51471);

// Collision
inline constexpr int32_t b2_maxManifoldPoints = 2;
inline constexpr int32_t b2_maxPolygonVertices = 8;
inline constexpr b2Fixed b2_aabbExtension = b2Fixed::fromRaw(6553);  // 0.1
inline constexpr int32_t b2_aabbMultiplier = 2;
inline constexpr b2Fixed b2_linearSlop = b2Fixed::fromRaw(327);
inline constexpr b2Fixed b2_angularSlop = b2Fixed::fromRaw(2287);     // 2 degrees
inline constexpr b2Fixed b2_polygonRadius = b2Fixed::fromRaw(655);    // not 2 * 327
inline constexpr b2Fixed b2_polygonClipTolerance = b2Fixed::fromRaw(32);
inline constexpr b2Fixed b2_edgeColliderRadius = b2Fixed::fromRaw(1310);
inline constexpr b2Fixed b2_edgeColliderRelativeTol = b2Fixed::fromRaw(64225);  // 0.98
inline constexpr b2Fixed b2_edgeColliderAbsoluteTol = b2Fixed::fromRaw(65);     // 0.001
inline constexpr b2Fixed b2_overlapDistance = b2Fixed::fromRaw(40);
inline constexpr b2Fixed b2_weldDistanceSquared = b2Fixed::fromRaw(65);

// Dynamics
inline constexpr b2Fixed b2_velocityThreshold = b2Fixed::fromRaw(65536);
inline constexpr b2Fixed b2_maxLinearCorrection = b2Fixed::fromRaw(13107);  // 0.2
inline constexpr b2Fixed b2_maxAngularCorrection = b2Fixed::fromRaw(9150);  // 8 degrees
inline constexpr b2Fixed b2_maxTranslation = b2Fixed::fromRaw(38010);
inline constexpr b2Fixed b2_maxTranslationSquared = b2Fixed::fromRaw(22046);
inline constexpr b2Fixed b2_maxRotation = b2Fixed::fromRaw(41177);          // 0.2 pi
inline constexpr b2Fixed b2_maxRotationSquared = b2Fixed::fromRaw(25872);
inline constexpr b2Fixed b2_baumgarte = b2Fixed::fromRaw(13107);
inline constexpr b2Fixed b2_toiBaugarte = b2Fixed::fromRaw(49152);
inline constexpr b2Fixed b2_blockSolverMaxCondition = b2Fixed::fromRaw(65536000);  // 1000.0
inline constexpr b2Fixed b2_oneThird = b2Fixed::fromRaw(0x5555);

// Sleep
inline constexpr b2Fixed b2_timeToSleep = b2Fixed::fromRaw(32768);
inline constexpr b2Fixed b2_linearSleepToleranceSquared = b2Fixed::fromRaw(7);
inline constexpr b2Fixed b2_angularSleepToleranceSquared = b2Fixed::fromRaw(80);

// Memory. Every array of the library goes through b2Alloc / b2Free, which
// forward to replaceable callbacks and count live allocations.
using b2AllocFunction = void* (*)(int32_t size, void* callbackData);
using b2FreeFunction = void (*)(void* mem, void* callbackData);

// Null callbacks restore the system malloc / free.
void b2SetAllocFreeCallbacks(b2AllocFunction allocCallback, b2FreeFunction freeCallback,
                             void* callbackData);
void* b2Alloc(int32_t size);
void b2Free(void* mem);
int32_t b2GetNumAllocs();
void b2SetNumAllocs(int32_t numAllocs);

// Diagnostics are silent in this build.
void b2Log(const char* format, ...);
