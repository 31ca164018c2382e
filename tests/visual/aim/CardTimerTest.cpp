/*
 * Checks the card's wipe twice: first as geometry, summing the triangles that computeCardTimerWipe
 * describes, then as pixels, counting the dark ones after drawing the same values on a headless
 * screen. Both compare the result with the unpaid share of the card's total. The pixel test ends
 * by running the slot renderer on two nodes and reading their greyed flag.
 */
#include "visual/aim/CardTimer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The area the drawn triangles cover, in card sizes squared.
float cardTimerCovered(const kv::CardTimerWipe& w)
{
    // A fan around point 0 listed from its far end, so a smaller indexCount drops the triangles
    // next to points 1 and 2 first: 9 indices leave those spanning points 3 to 6.
    static const int idx[15] = {0, 5, 6, 0, 4, 5, 0, 3, 4, 0, 2, 3, 0, 1, 2};
    float area = 0.0f;
    for (int t = 0; t < w.indexCount; t += 3) {
        const float* a = w.points[idx[t]];
        const float* b = w.points[idx[t + 1]];
        const float* c = w.points[idx[t + 2]];
        area += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) * 0.5f;
    }
    return area;
}

TEST(CardTimer, WipeCoversTheShareNotYetPaid)
{
    struct Case {
        int32_t mana, total;
        bool greyed;
        int32_t indices;
        float covered;
    };
    // Mana must exceed the total to count as paid: 1000 of 1000 is still greyed, with one triangle
    // of zero area. A negative covered value skips the area check.
    const Case cases[] = {
        {1001, 1000, false, 0, 0.0f},  // paid: ungreyed, nothing drawn
        // Exact shares where the wipe edge meets a corner or an edge middle.
        {0, 1000, true, 15, 1.0f},     {-50, 1000, true, 15, 1.0f}, {100, 1000, true, 15, -1.0f},
        {125, 1000, true, 12, 0.875f}, {250, 1000, true, 12, 0.75f}, {500, 1000, true, 9, 0.5f},
        {750, 1000, true, 6, 0.25f},   {900, 1000, true, 3, -1.0f},  {1000, 1000, true, 3, 0.0f},
        {10, 0, false, 0, 0.0f},       {10, -4, false, 0, 0.0f},  // an empty slot
    };
    for (const Case& c : cases) {
        const kv::CardTimerWipe w = kv::computeCardTimerWipe(c.mana, c.total);
        EXPECT_EQ(w.greyed, c.greyed) << c.mana << "/" << c.total;
        EXPECT_EQ(w.indexCount, c.indices) << c.mana << "/" << c.total;
        if (c.covered >= 0.0f) {
            EXPECT_NEAR(cardTimerCovered(w), c.covered, 1e-4f) << c.mana << "/" << c.total;
        }
    }
    // Between those the covered share only shrinks as the mana grows.
    float previous = 2.0f;
    // Starting previous at 2, above the full area of 1, lets the first pass succeed; the small
    // tolerance absorbs float rounding.
    for (int32_t mana = 0; mana <= 1000; mana += 7) {
        const float covered = cardTimerCovered(kv::computeCardTimerWipe(mana, 1000));
        EXPECT_LE(covered, previous + 1e-5f) << mana;
        previous = covered;
    }
    EXPECT_EQ(kv::computeCardTimerWipe(0, 10).points[1][0], 0.0f);
    EXPECT_NEAR(kv::computeCardTimerWipe(5, 10).points[3][0], 0.0f, 1e-6f);
}

}  // namespace

#include "support/gfx/GfxTestFixture.h"
#include "visual/shaders/GameShaders.h"
#include "visual/world/BattleViewState.h"

namespace {

class CardTimerPixels : public kvtest::GfxTest {};

// Dark pixels inside the card square centred on the screen.
int cardTimerDarkPixels(const f::ImageBuffer& image, int size)
{
    int dark = 0;
    const int x0 = kvtest::HeadlessGl::kWidth / 2 - size / 2;
    const int y0 = kvtest::HeadlessGl::kHeight / 2 - size / 2;
    for (int y = y0; y < y0 + size; ++y) {
        for (int x = x0; x < x0 + size; ++x) {
            // The background is cleared to white, so a low red value alone marks a pixel the wipe
            // darkened.
            const uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * kvtest::HeadlessGl::kWidth + x) * 4;
            dark += p[0] < 128 ? 1 : 0;
        }
    }
    return dark;
}

TEST_F(CardTimerPixels, HalfPaidCoversHalfTheCardAndAnEmptySlotNothing)
{
    startGraphics(0, true);
    ASSERT_EQ(kv::createGameShaders(), 0);
    f::Draw2D::init();
    kv::createCardTimerMesh();
    const int size = 100;
    f::Matrix4 at = f::Matrix4::identity();
    at.m[12] = kvtest::HeadlessGl::kWidth / 2.0f;
    at.m[13] = kvtest::HeadlessGl::kHeight / 2.0f;
    struct Case {
        int32_t mana, total;
        int expected;
    };
    const Case cases[] = {{0, 10, size * size}, {5, 10, size * size / 2}, {11, 10, 0}, {3, 0, 0}};
    for (const Case& c : cases) {
        // Without a clear per case, dark pixels of the previous wipe would be counted again.
        f::gl().ClearColor(1, 1, 1, 1);
        f::gl().Clear(GL_COLOR_BUFFER_BIT);
        f::Draw2D::begin(13, 1.0f);
        kv::RendererCardTimer::drawWipe(kv::computeCardTimerWipe(c.mana, c.total), size, size, at);
        f::Draw2D::end();
        const int dark = cardTimerDarkPixels(readScreen(), size);
        // The tolerance is 10000 / 50 = 200 pixels, which leaves room for the wipe's edges: half
        // paid expects 5000 dark pixels, give or take 200.
        EXPECT_NEAR(dark, c.expected, size * size / 50) << c.mana << "/" << c.total;
    }
    // The slot renderer greys the card and its linked node from the local mana (none: 0).
    f::UINode card;
    f::UINode linked;
    kv::RendererCardTimer timer;
    timer.init(&card, 10, &linked);
    timer.render(&card, at, nullptr);
    EXPECT_NE(card.flags & kv::RendererCardTimer::FLAG_GREYED, 0u);
    EXPECT_NE(linked.flags & kv::RendererCardTimer::FLAG_GREYED, 0u);
    // A total of 0 is an empty slot, so this render must clear the flag that the previous one set
    // on both nodes.
    timer.init(&card, 0, &linked);
    timer.render(&card, at, nullptr);
    EXPECT_EQ(card.flags & kv::RendererCardTimer::FLAG_GREYED, 0u);
    EXPECT_EQ(linked.flags & kv::RendererCardTimer::FLAG_GREYED, 0u);
    kv::releaseCardTimerMesh();
}

}  // namespace
