#include "visual/aim/CardTimer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The area the drawn triangles cover, in card sizes squared.
float cardTimerCovered(const kv::CardTimerWipe& w)
{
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
    for (int32_t mana = 0; mana <= 1000; mana += 7) {
        const float covered = cardTimerCovered(kv::computeCardTimerWipe(mana, 1000));
        EXPECT_LE(covered, previous + 1e-5f) << mana;
        previous = covered;
    }
    EXPECT_EQ(kv::computeCardTimerWipe(0, 10).points[1][0], 0.0f);
    EXPECT_NEAR(kv::computeCardTimerWipe(5, 10).points[3][0], 0.0f, 1e-6f);
}

}  // namespace
