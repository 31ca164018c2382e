/*
 * Keeps one process-wide queue of timed messages, floating numbers and a lag icon, and draws them.
 * The public calls build a Toast and add it either through push, which keeps the queue short and
 * refuses a repeat, or through appendUnlimited, which only caps it. update ages the toasts and
 * drops finished ones, and draw picks a routine by style from the alpha, progress and highlight
 * that step left behind. Nothing is queued before create or after destroy: calls then answer -1,
 * or 0 where the debug switch silences them first.
 */
#include "screens/ToastQueue.h"

#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/localisation/Localization.h"
#include "foundation/system/AppError.h"
#include "foundation/text/String.h"
#include "foundation/util/Easing.h"
#include "platform/analytics/Analytics.h"
#include "screens/DebugSwitches.h"
#include "screens/ScreenServices.h"
#include "screens/TextLimit.h"
#include "visual/world/BattleWorld.h"

namespace kv {

namespace {

constexpr int32_t kSpriteShader = 13;
constexpr int32_t kBattleScreenState = 45;
constexpr int32_t kTutorialDoneStep = 50;
constexpr float kDrift = 32;  // units a second the text blocks rise
constexpr float kElasticPeriod = 0.3f;

// The default values are the inactive state, so assigning a fresh Queue is the whole reset. The
// atlas and boxes are only looked up, never freed here.
struct Queue {
    bool active = false;
    std::deque<Toast> toasts;
    f::Ui::AtlasDef* atlas = nullptr;
    f::Ui::Grid9Def* lightBox = nullptr;
    f::Ui::Grid9Def* popupBox = nullptr;
    // Seconds the lag icon still has to run; showLagIcon sets it back to 1.
    float lagTime = 0;
    // Place within the icon's one-second pulse, wrapped by update.
    float lagPhase = 0;
};

Queue g_queue;
// Never reset: ids are not reused while the process runs. From 1, so no
// toast answers like the silenced show (0).
int32_t g_nextId = 1;

float quadOut(float x, float from, float to) { return easingFunctions[2](x, from, to, kElasticPeriod); }
float elasticOut(float x, float from, float to) { return easingFunctions[14](x, from, to, kElasticPeriod); }

// Spends an id on every call, so callers do their refusing before it. The text is cut here, which
// bounds what a queued toast can hold.
Toast newToast(int32_t style, int32_t subStyle, const std::string& text, int32_t icon, const f::Color& colour)
{
    Toast toast;
    toast.style = style;
    toast.subStyle = subStyle;
    toast.icon = icon;
    toast.text = cutText(text, ToastQueue::MaxTextBytes);
    toast.colour = colour;
    toast.id = g_nextId++;
    return toast;
}

// Battle toasts are never refused: past the cap the oldest gives way.
int32_t appendUnlimited(Toast toast)
{
    if (g_queue.toasts.size() >= ToastQueue::MaxToasts) {
        g_queue.toasts.pop_front();
    }
    g_queue.toasts.push_back(std::move(toast));
    return g_queue.toasts.back().id;
}

// A world point in UI units on the screen.
void worldToUi(const f::Vector3& world, float position[3])
{
    const f::ScreenMetrics& m = f::g_screenMetrics;
    float sx = 0;
    float sy = 0;
    // The projection gives pixels and uiScale turns them into UI units: 800 pixels at a scale of
    // 0.5 become 400. This happens once, when the toast is made, so it does not follow the world
    // point afterwards.
    f::projectToScreen(world, m.pixelWidthF, m.pixelHeightF, sx, sy);
    position[0] = sx * m.uiScale;
    position[1] = sy * m.uiScale;
    position[2] = 0;
}

// Scale, duration and fade of a floating number of ratio r.
void sizeNumber(Toast& toast, float r)
{
    // A ratio of 0.2 gives scale 1.5 * 0.53 = 0.795, duration 1.4 and fade 0.15, as 0.14 is under
    // the floor. The scale stays within 0.6 and 2.1, and the small case joins without a jump,
    // since 0.1 also yields 1.5 * 0.4 = 0.6.
    const float s = r < 0.1f ? 0.6f : 1.5f * std::clamp(1.3f * r + 0.27f, 0.4f, 1.4f);
    toast.targetScale[0] = toast.targetScale[1] = s;
    toast.duration = std::clamp(7.0f * r, 0.75f, 3.0f);
    toast.fade = std::max(0.1f * toast.duration, 0.15f);
}

// A zero reference counts as ratio 0 (no infinity or NaN reaches the sizes).
float numberRatio(int64_t amount, int32_t reference)
{
    if (reference == 0) {
        return 0.0f;
    }
    const float r = static_cast<float>(amount) / static_cast<float>(reference);
    return std::isfinite(r) ? r : 0.0f;
}

int32_t clampedSum(int32_t a, int32_t b)
{
    // Added in 64 bits because a signed 32-bit overflow is undefined; INT32_MAX plus 1 stays at
    // INT32_MAX.
    const int64_t sum = int64_t(a) + int64_t(b);
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// A bonus of zero or less gives an empty text, which makes drawTextBlock leave out the third text
// too.
std::string bonusText(int32_t bonus) { return bonus >= 1 ? "+" + std::to_string(bonus) : std::string(); }

f::Color plus(const f::Color& c, float highlight, float alpha)
{
    return {c.r + highlight, c.g + highlight, c.b + highlight, alpha};
}
f::Color dimmed(const f::Color& c, float alpha) { return {0.2f * c.r, 0.2f * c.g, 0.2f * c.b, alpha}; }

// Null means no icon to draw, whether the toast has none (-1) or the atlas was not found. Callers
// must test for it.
const f::Ui::AtlasFrames::Frame* iconFrame(int32_t icon)
{
    if (icon < 0 || g_queue.atlas == nullptr) {
        return nullptr;
    }
    return g_queue.atlas->frames.getFrame(icon);
}

// Reads the atlas unchecked: the frame must come from iconFrame, which returns one only when the
// atlas exists.
void drawFrame(const f::Ui::AtlasFrames::Frame& frame, float x, float y, float w, float h, const f::Color& colour)
{
    const f::Ui::AtlasFrames::FrameUv uv = frame.uv();
    f::Draw2D::drawSprite(g_queue.atlas->texture, {x, y, 0}, {w, h}, {uv.u, uv.v, uv.du, uv.dv}, colour, 0);
}

// An icon beside a text of height h at origin x: drawn at iconScale of its
// frame, the text's origin moved right so that both stand centred together.
void drawIconBeside(int32_t icon, float iconScale, float& x, float y, float h, float alpha)
{
    const f::Ui::AtlasFrames::Frame* frame = iconFrame(icon);
    if (frame == nullptr) {
        return;
    }
    const float iw = frame->width * iconScale;
    const float ih = frame->height * iconScale;
    // Half the shift goes to each side. An icon 40 wide beside a text 20 high gives (20 + 4) / 2 =
    // 12, so the icon goes 12 left and the text 12 right. Callers must therefore draw the text
    // after this call, with the changed x.
    const float k = (iw / 2 + 0.2f * h) / 2;
    drawFrame(*frame, x - k, y + h - ih / 2, iw, ih, {1, 1, 1, alpha});
    x += k;
}

void drawTextBlock(const Toast& toast, f::BitmapFont& font)
{
    const float s = toast.scale();
    float ts = s / 2;
    float w = font.measureText(toast.text.c_str(), ts, ts);
    // A text too wide is shrunk to fit: at twice the limit it is drawn at half scale. The height
    // is taken afterwards so that the centring uses the final size, while the icon keeps its own
    // scale.
    if (w > ToastQueue::MaxTextWidth) {
        ts *= ToastQueue::MaxTextWidth / w;
        w = ToastQueue::MaxTextWidth;
    }
    const float h = ts * float(font.header.lineHeight);
    const float t = toast.time;
    float x = toast.position[0] - w / 2;
    // Style 6 stays in place; the others have risen 16 units after half a second.
    const float y = toast.position[1] - h / 2 - (toast.style == 6 ? 0.0f : kDrift * t);
    drawIconBeside(toast.icon, s / 2, x, y, h, toast.alpha);
    const f::Color outline = toast.style == 6 ? dimmed(toast.colour, toast.alpha)
                                              : f::Color{toast.outline.r, toast.outline.g, toast.outline.b, toast.alpha};
    const float w1 = std::fabs(font.drawTextOutlined(toast.text.c_str(), {x, y, 0}, ts, ts,
                                                     plus(toast.colour, toast.highlight, toast.alpha), outline, 0));
    // The third text hangs on the second: a number without a bonus shows neither, although
    // showNumber always fills the third.
    if (toast.style == 6 || toast.second.empty()) {
        return;
    }
    const f::Color second = plus(toast.secondColour, toast.highlight, toast.alpha);
    const f::Color secondOutline{toast.secondOutline.r, toast.secondOutline.g, toast.secondOutline.b, toast.alpha};
    // At half size this text covers 0.375 h to 0.875 h of the main line, leaving the top free for
    // the smaller third text.
    font.drawTextOutlined(toast.second.c_str(), {x + w1 + 4, y + 0.375f * h, 0}, ts / 2, ts / 2, second,
                          secondOutline, 0);
    if (!toast.third.empty()) {
        font.drawTextOutlined(toast.third.c_str(), {x + w1 + 6, y, 0}, ts * 0.35f, ts * 0.35f, second, secondOutline,
                              0);
    }
}

// Uses targetScale directly instead of scale(), so a label does not pop. Its position is the top
// of the text, not the middle as in drawTextBlock.
void drawLabel(const Toast& toast, f::BitmapFont& font)
{
    const float sx = toast.targetScale[0];
    const float sy = toast.targetScale[1];
    const float w = font.measureText(toast.text.c_str(), sx, sy);
    const float h = sy * float(font.header.lineHeight);
    const float x = toast.position[0] - w / 2;
    const float y = toast.position[1] - kDrift * toast.time;
    if (const f::Ui::AtlasFrames::Frame* frame = iconFrame(toast.icon)) {
        const float iw = frame->width * 0.3f;
        const float ih = frame->height * 0.3f;
        drawFrame(*frame, x + (iw - w) / 4 + 3, y + (ih - h) / 2, iw, ih, {1, 1, 1, toast.alpha});
    }
    font.drawTextOutlined(toast.text.c_str(), {x, y, 0}, sx, sy, plus(toast.colour, 0, toast.alpha),
                          {0.2f, 0.2f, 0.2f, toast.alpha}, 0);
}

void drawBanner(const Toast& toast, f::BitmapFont& font)
{
    const float uiWidth = f::g_screenMetrics.uiWidth;
    // The banner slides instead of fading, so progress is used and alpha is not. For a text 20
    // high, y runs from -30, wholly above the screen, at progress 0 to 30 at progress 1, and back
    // again as the toast ends.
    const float cy = 60 * toast.progress - 100;
    const float ts = 0.25f;
    const float w = font.measureText(toast.text.c_str(), ts, ts);
    const float h = ts * float(font.header.lineHeight);
    float x = (uiWidth - w) / 2;
    const float y = cy + 100 - 1.5f * h;
    const float hl = toast.highlight;
    // Any other subStyle, or a box that was not found, leaves the text without a background.
    const f::Ui::Grid9Def* grid = toast.subStyle == 1 ? g_queue.lightBox : toast.subStyle == 2 ? g_queue.popupBox
                                                                                               : nullptr;
    if (grid != nullptr) {
        f::Draw2D::drawNineGrid(grid->texture, {uiWidth / 2, cy, 0}, {std::max(400.0f, w + 100), 200}, *grid,
                                {1 + hl, 1 + hl, 1 + hl, 1}, 0);
    }
    drawIconBeside(toast.icon, ts, x, y, h, 1);
    font.drawTextOutlined(toast.text.c_str(), {x, y, 0}, ts, ts, plus(toast.colour, hl, 1), dimmed(toast.colour, 1),
                          0);
}

void drawLagIcon()
{
    const f::Ui::AtlasFrames::Frame* frame = iconFrame(ToastQueue::LagIconFrame);
    if (frame == nullptr) {
        return;
    }
    // An ease-out: at phase 0.5 e is 0.75, so the icon stands at 0.875 of its size with alpha
    // 0.25. Each pulse grows from half size to full while fading away.
    const float e = g_queue.lagPhase * (2 - g_queue.lagPhase);
    const float k = 0.5f + 0.5f * e;
    const f::ScreenMetrics& m = f::g_screenMetrics;
    f::Draw2D::begin(kSpriteShader, m.uiScale);
    drawFrame(*frame, m.uiWidth / 2, m.uiHeight / 2, frame->width * k, frame->height * k, {1, 1, 1, 1 - e});
    f::Draw2D::end();
}

}  // namespace

// Advances the toast and returns false once it is over, which makes update erase it.
bool Toast::step(float dt)
{
    time += dt;
    // A negative time is a delay: a toast started at -0.5 waits half a second, and draw passes
    // over it meanwhile.
    if (time < 0) {
        return true;
    }
    if (time >= duration) {
        return false;
    }
    // Without a fade the toast is fully visible at once; this also keeps the divisions below from
    // dividing by zero.
    if (fade <= 0) {
        alpha = progress = 1;
    } else if (time <= fade) {
        // Alpha follows the square and progress the plain fraction: 0.1 into a fade of 0.2 gives
        // alpha 0.25 and progress 0.5. The fade-out mirrors this.
        const float u = time / fade;
        alpha = u * u;
        progress = u;
    } else if (time > duration - fade) {
        const float u = (time - (duration - fade)) / fade;
        alpha = (1 - u) * (1 - u);
        progress = 1 - u;
    } else {
        alpha = progress = 1;
    }
    // A flicker that weakens until 1.5 seconds. The floor of 0 matters, as a negative highlight
    // would darken the text afterwards.
    if (style == 3) {
        highlight = (0.3f * std::sin(24 * time) + 0.3f) * std::max((1.5f - time) * 0.5f, 0.0f);
    }
    return true;
}

// The size curve of each style over its age in seconds. Styles 2 and 3 grow past full size, then
// settle to 1 over half a second, hence the factor 2: for style 2 at 0.55 the second part is at 2
// * 0.25 = 0.5. Only style 5 ends at targetScale, so the size from sizeNumber takes effect there.
float Toast::scale() const
{
    const float t = time;
    switch (style) {
    case 1:
        return t <= 0.5f ? elasticOut(2 * t, 2.5f, 1) : 1.0f;
    case 2:
        return t < 0.3f ? quadOut(t / 0.3f, 0, 1.6f) : t <= 0.8f ? elasticOut(2 * (t - 0.3f), 1.6f, 1) : 1.0f;
    case 3:
        return t < 0.6f ? quadOut(t / 0.6f, 0, 2) : t <= 1.1f ? elasticOut(2 * (t - 0.6f), 2, 1) : 1.0f;
    case 5:
        return elasticOut(t, 0, targetScale[0]);
    default:
        return 1.0f;
    }
}

void ToastQueue::create()
{
    // Starting from a fresh Queue drops toasts and lag state left by an earlier create.
    g_queue = Queue();
    g_queue.active = true;
    g_queue.atlas = f::Ui::findAtlas("UI:Menu");
    g_queue.lightBox = f::Ui::findGrid9("Box:LightGray");
    g_queue.popupBox = f::Ui::findGrid9("BgPopup:01");
    if (g_queue.atlas == nullptr) {
        // Texts still show; icons and the lag icon do not.
        f::reportErrorDetail("Toasts: no atlas", "UI:Menu");
    }
}

void ToastQueue::destroy() { g_queue = Queue(); }

bool ToastQueue::active() { return g_queue.active; }

int32_t ToastQueue::show(int32_t style, const std::string& text, const std::string& second, int32_t icon,
                         const f::Color& colour, float start, float yOffset, float duration, float fade)
{
    // Asked before the active test, so a silenced call answers 0 even when no queue exists.
    if (DebugSwitches::isOn(DebugSwitches::UI)) {
        return 0;
    }
    return push(style, 0, text, second, icon, colour, start, yOffset, duration, fade);
}

int32_t ToastQueue::push(int32_t style, int32_t subStyle, const std::string& text, const std::string& second,
                         int32_t icon, const f::Color& colour, float start, float yOffset, float duration, float fade)
{
    if (!g_queue.active) {
        return -1;
    }
    std::deque<Toast>& q = g_queue.toasts;
    if (q.size() >= 2) {
        q.pop_front();
        // With the front gone, a last toast still waiting out its delay starts now. The queue held
        // at least two, so back() exists.
        if (q.back().time < 0) {
            q.back().time = 0;
        }
    }
    // Compared in cut form because the queue holds cut texts; a long repeat would otherwise never
    // match. Only the last toast counts, so A, B, A is accepted.
    if (!q.empty() && q.back().text == cutText(text, ToastQueue::MaxTextBytes)) {
        return -1;
    }
    Toast toast = newToast(style, subStyle, text, icon, colour);
    toast.second = cutText(second, MaxTextBytes);
    toast.time = start;
    toast.duration = duration;
    toast.fade = fade;
    toast.position[0] = f::g_screenMetrics.uiWidth / 2;
    toast.position[1] = f::g_screenMetrics.uiHeight / 2 + yOffset - 100;
    q.push_back(std::move(toast));
    return q.back().id;
}

// Sets no duration or fade, so Toast's own defaults hold. The scale of 0.5 matters to styles 4 and
// 5, the ones that read targetScale.
int32_t ToastQueue::showAt(int32_t style, const std::string& text, float x, float y, const f::Color& colour)
{
    if (!g_queue.active) {
        return -1;
    }
    Toast toast = newToast(style, 0, text, -1, colour);
    toast.position[0] = x;
    toast.position[1] = y;
    toast.targetScale[0] = toast.targetScale[1] = 0.5f;
    return appendUnlimited(std::move(toast));
}

int32_t ToastQueue::showAtWorld(int32_t style, const std::string& text, const f::Vector3& world, int32_t icon)
{
    if (!g_queue.active) {
        return -1;
    }
    Toast toast = newToast(style, 0, text, icon, {});
    worldToUi(world, toast.position);
    return appendUnlimited(std::move(toast));
}

int32_t ToastQueue::showNumber(int32_t player, int32_t amount, int32_t bonus, int32_t reference,
                               const f::Vector3& world, const f::Color& colour, int32_t mergeId)
{
    if (DebugSwitches::isOn(DebugSwitches::UI)) {
        return 0;
    }
    if (!g_queue.active) {
        return -1;
    }
    Toast toast = newToast(5, 0, std::to_string(amount), -1, colour);
    worldToUi(world, toast.position);
    sizeNumber(toast, numberRatio(amount, reference));
    // The zero test avoids a division by zero, and 64 bits keep INT32_MIN / -1 from overflowing.
    const int64_t quotient = reference == 0 ? 0 : int64_t(amount) / int64_t(reference);
    Audio::playSfx(FloatingNumberSound, AudioPosition(), nullptr, std::min(2.0f * float(quotient), 0.25f), 1, 1);
    toast.second = bonusText(bonus);
    toast.third = cutText(Localization::getTextByIndex(FloatingNumberText).c_str(), MaxTextBytes);
    toast.outline = dimmed(colour, 1);
    if (bonus != 0) {
        toast.secondColour = {252 / 255.0f, 215 / 255.0f, 10 / 255.0f, 1};
        toast.secondOutline = player == getLocalPlayerIndex() ? f::Color{228 / 255.0f, 72 / 255.0f, 12 / 255.0f, 1}
                                                              : f::Color{4 / 255.0f, 89 / 255.0f, 143 / 255.0f, 1};
    }
    toast.amount = amount;
    toast.bonus = bonus;
    // -1 asks for no merge. An id whose toast has already expired is not found either, and the
    // number then becomes a new toast with a new id, so the caller must keep the id returned.
    auto merged = mergeId == -1 ? g_queue.toasts.end()
                                : std::find_if(g_queue.toasts.begin(), g_queue.toasts.end(),
                                               [mergeId](const Toast& t) { return t.id == mergeId; });
    if (merged == g_queue.toasts.end()) {
        return appendUnlimited(std::move(toast));
    }
    const int32_t total = clampedSum(merged->amount, amount);
    const int32_t totalBonus = clampedSum(merged->bonus, bonus);
    const float oldTime = merged->time;
    const float oldX = merged->position[0];
    const float oldY = merged->position[1];
    const float oldZ = merged->position[2];
    toast.text = std::to_string(total);
    toast.second = bonusText(totalBonus);
    // Sized again from the total, so a run of small hits grows like one large hit.
    sizeNumber(toast, numberRatio(total, reference));
    // A toast past its fade-in goes back to the end of it, staying visible with nearly a full
    // duration ahead. With duration 1.4 and fade 0.15, an age of 1 becomes 0.15 and leaves 1.25
    // seconds.
    toast.time = std::min(oldTime, toast.fade);
    const float centre = f::g_screenMetrics.pixelWidthF / 2 * f::g_screenMetrics.uiScale;
    const float d = oldX < centre ? 10.0f : -10.0f;
    // A number larger than normal is nudged towards the middle of the screen: at scale 1.5 on the
    // left half it moves 5 units right.
    toast.position[0] = oldX + d * std::max(toast.targetScale[0] - 1, 0.0f);
    toast.position[1] = oldY;
    toast.position[2] = oldZ;
    toast.amount = total;
    toast.bonus = totalBonus;
    // Keeps the old id in place of the one newToast gave, so later hits can go on merging into
    // this toast.
    toast.id = mergeId;
    *merged = std::move(toast);
    return mergeId;
}

void ToastQueue::showLagIcon(bool inBattle, bool keepAliveLate, bool pingHigh)
{
    if (!g_queue.active) {
        return;
    }
    // Logs once per appearance, not per call: calls in every frame keep the time near 1. After a
    // gap of 0.6 seconds only 0.4 is left, and the next call logs again.
    if (g_queue.lagTime < 0.5f) {
        Analytics::logLagIcon(inBattle, keepAliveLate, pingHigh);
    }
    g_queue.lagTime = 1;
}

void ToastQueue::update(float dt)
{
    if (g_queue.lagTime > 0) {
        g_queue.lagTime -= dt;
        g_queue.lagPhase += dt;
        if (g_queue.lagPhase >= 1) {
            g_queue.lagPhase -= 1;
        }
    }
    std::deque<Toast>& q = g_queue.toasts;
    // The test also does the ageing. remove_if applies it exactly once to each toast, so every
    // toast steps once per update, and the survivors keep their order.
    q.erase(std::remove_if(q.begin(), q.end(), [dt](Toast& t) { return !t.step(dt); }), q.end());
}

void ToastQueue::draw()
{
    if (!g_queue.active) {
        return;
    }
    // Drawn before the toasts because drawLagIcon opens and closes its own batch; toasts therefore
    // lie over it.
    if (g_queue.lagTime > 0 && ToastQueue::lagIconShown()) {
        drawLagIcon();
    }
    if (g_queue.toasts.empty()) {
        return;
    }
    f::BitmapFont& font = f::mainFont();
    f::Draw2D::begin(kSpriteShader, f::g_screenMetrics.uiScale);
    for (const Toast& toast : g_queue.toasts) {
        if (toast.time < 0) {
            continue;
        }
        if (toast.style == 7) {
            drawBanner(toast, font);
        } else if (toast.style == 4) {
            drawLabel(toast, font);
        } else {
            drawTextBlock(toast, font);
        }
    }
    f::Draw2D::end();
}

const std::deque<Toast>& ToastQueue::toasts() { return g_queue.toasts; }

bool ToastQueue::lagIconShown()
{
    // Hidden in tutorial battles: the battle screen up while the tutorial runs.
    ScreenServices& services = screenServices();
    // Hidden only when all three tests fail: a home exists, the battle screen is in the stack and
    // the tutorial step is below 50.
    return !services.hasHome() || f::StateMachine::findInStack(kBattleScreenState) < 0 ||
           services.tutorialStep() >= kTutorialDoneStep;
}
float ToastQueue::lagTime() { return g_queue.lagTime; }
float ToastQueue::lagPhase() { return g_queue.lagPhase; }

}  // namespace kv
