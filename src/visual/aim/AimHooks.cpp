/*
 * Keeps the current painter, preview sink, toasts and partner listener behind global pointers that
 * start at do-nothing base objects. The setters swap a pointer and turn null back into the silent
 * object, so the getters can return a reference without a check.
 */
#include "visual/aim/AimHooks.h"

namespace kv {

namespace {
AimPainter g_silentPainter;
AimPreviewSink g_silentSink;
AimToasts g_silentToasts;
PartnerAimListener g_silentPartner;
// These do not own what they point to: an installed object must be replaced, for instance by
// passing null to its setter, before it is destroyed.
AimPainter* g_painter = &g_silentPainter;
AimPreviewSink* g_sink = &g_silentSink;
AimToasts* g_toasts = &g_silentToasts;
PartnerAimListener* g_partner = &g_silentPartner;
}  // namespace

void AimPainter::drawBand(int32_t, const SlingPose&, float, int32_t, int32_t, float) {}
void AimPainter::turnWheels(int32_t, float) {}
void AimPainter::drawUnit(int32_t, int32_t, const float*, const float*, float) {}
void AimPainter::drawRibbon(const float*, int32_t, float, bool, const float*) {}
// Unlike the empty bases around it, this one has a result to give, so it writes zeros rather than
// leave the caller's array unset.
void AimPainter::frameSize(int32_t, float out[2])
{
    out[0] = 0.0f;
    out[1] = 0.0f;
}
void AimPainter::drawMarker(int32_t, const float*, const float*, float, const float*) {}
void AimPainter::drawDecal(int32_t, const float*, const float*, const float*) {}
void AimPainter::drawHint(int32_t) {}
void AimPainter::drawValue(int32_t, const float*) {}
void AimPreviewSink::sendAim(const int32_t*) {}
void AimToasts::showAtPoint(float, float, const char*, int32_t, int32_t) {}
void AimToasts::showTimed(const char*, int32_t, const float*, float, float) {}
void PartnerAimListener::setTeammateAimCard(int32_t) {}

void setAimPainter(AimPainter* painter) { g_painter = painter != nullptr ? painter : &g_silentPainter; }
// A reference obtained earlier keeps naming the old painter after a swap, so fetch it again.
AimPainter& aimPainter() { return *g_painter; }
void setAimPreviewSink(AimPreviewSink* sink) { g_sink = sink != nullptr ? sink : &g_silentSink; }
AimPreviewSink& aimPreviewSink() { return *g_sink; }
void setAimToasts(AimToasts* toasts) { g_toasts = toasts != nullptr ? toasts : &g_silentToasts; }
AimToasts& aimToasts() { return *g_toasts; }
void setPartnerAimListener(PartnerAimListener* listener)
{
    g_partner = listener != nullptr ? listener : &g_silentPartner;
}
PartnerAimListener& partnerAimListener() { return *g_partner; }

}  // namespace kv
