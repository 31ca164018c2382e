#pragma once

#include <cstdint>

namespace kv {

struct SlingPose;

// Where the aim's pictures and messages go. Each base draws or shows
// nothing; the GL drawing, the battle screen and the tests install theirs.
class AimPainter {
public:
    virtual ~AimPainter() = default;
    // One sling band: texture index 0 for the local side, 1 for the other.
    virtual void drawBand(int32_t player, const SlingPose& pose, float depth, int32_t mode, int32_t textureIndex,
                          float tint);
    // The sling wheels of a side turned by +angle and -angle about z.
    virtual void turnWheels(int32_t side, float angle);
    // A unit's ghost (drawn like its body) at a point, flying along velocity.
    virtual void drawUnit(int32_t side, int32_t unitType, const float position[3], const float velocity[2],
                          float angle);
    // The flight path rows (float x, y pairs), faded over the last sixth when
    // the row has no landing point.
    virtual void drawRibbon(const float* points, int32_t count, float width, bool fadeTail, const float colour[4]);
    // The width and height of a frame of the battle screen's sheet (the
    // markers are sized and placed from them); 0 x 0 here.
    virtual void frameSize(int32_t frame, float out[2]);
    // A frame of the sheet standing in the world, centred on the position,
    // size in world units (a negative width mirrors it), turned by angle.
    virtual void drawMarker(int32_t frame, const float position[3], const float size[2], float angle,
                            const float colour[4]);
    // A number over a world point (the damage a launch past the zone line
    // deals), light blue with a black outline.
    virtual void drawValue(int32_t value, const float position[3]);
    // A localised hint centred over the field (the battle font, white, outlined).
    virtual void drawHint(int32_t textId);
    // A frame lying flat on the ground centred at a point (width along x,
    // depth along z, in world units).
    virtual void drawDecal(int32_t frame, const float position[3], const float size[2], const float colour[4]);
};

// Outgoing aim previews (tick, unit type, then the four 16.16 drag values).
class AimPreviewSink {
public:
    virtual ~AimPreviewSink() = default;
    virtual void sendAim(const int32_t values[6]);
};

// Short messages over the battle; the base shows nothing (the application
// installs the toast queue's).
class AimToasts {
public:
    virtual ~AimToasts() = default;
    virtual void showAtPoint(float x, float y, const char* text, int32_t style, int32_t argument);
    virtual void showTimed(const char* text, int32_t style, const float colour[4], float seconds, float fade);
};

// The partner's card in two-against-two battles (the battle screen's).
class PartnerAimListener {
public:
    virtual ~PartnerAimListener() = default;
    virtual void setTeammateAimCard(int32_t unitType);
};

// Null restores the silent base; the objects are not owned.
void setAimPainter(AimPainter* painter);
AimPainter& aimPainter();
void setAimPreviewSink(AimPreviewSink* sink);
AimPreviewSink& aimPreviewSink();
void setAimToasts(AimToasts* toasts);
AimToasts& aimToasts();
void setPartnerAimListener(PartnerAimListener* listener);
PartnerAimListener& partnerAimListener();

}  // namespace kv
