/*
 * Checks winding, area, mirroring and copying of an outline as a caller sees them. Every outline
 * needs init first, whose second argument caps how many points append accepts. The transforms then
 * edit the stored points in place, so each check reads the result of all steps before it.
 */
#include "foundation/resources/ShapeOutline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kv::ShapeOutline;

ShapeOutline square()
{
    ShapeOutline o;
    o.init(0, 4, 0);
    o.append(0, 0);
    o.append(1, 0);
    o.append(1, 1);
    o.append(0, 1);
    return o;
}

TEST(ShapeOutline, MirrorKeepsWindingAndNegatesZeroX)
{
    ShapeOutline o = square();
    EXPECT_FALSE(o.isClockwise());
    o.mirror();
    // Negating x gives (0,0), (-1,0), (-1,1), (0,1). That alone would flip the winding, so the
    // order is reversed too and the old last point comes first.
    const float want[4][2] = {{0, 1}, {-1, 1}, {-1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(o.vertices()[i].x, want[i][0]);
        EXPECT_EQ(o.vertices()[i].y, want[i][1]);
    }
    // EXPECT_EQ takes -0.0 and 0.0 as equal, so only the sign bit shows the negation.
    EXPECT_TRUE(std::signbit(o.vertices()[0].x));
    EXPECT_FALSE(o.isClockwise());
    EXPECT_FLOAT_EQ(o.area(), 1.0f);
}

TEST(ShapeOutline, CircleMovesOnlyItsCentreButScalesItsRadius)
{
    ShapeOutline c;
    c.init(ShapeOutline::CIRCLE, 2, 0);
    c.append(1, 0);
    c.append(2, 0);
    EXPECT_NEAR(c.area(), 4.0f * 3.14159265f, 1e-4f);
    c.translate(5, 5);
    c.rotate(3.14159265f);
    c.mirror();
    // The centre goes (1,0), (6,5), (-6,-5), (6,-5); vertex 1 keeps the radius in x.
    EXPECT_NEAR(c.vertices()[0].x, 6.0f, 1e-5f);
    EXPECT_NEAR(c.vertices()[0].y, -5.0f, 1e-5f);
    EXPECT_EQ(c.vertices()[1].x, 2.0f);
    c.scale(2, 2);
    EXPECT_EQ(c.vertices()[1].x, 4.0f);
}

TEST(ShapeOutline, AppendStopsAtCapacityAndCopiesAreDeep)
{
    ShapeOutline o;
    o.init(0, 2, 0);
    EXPECT_TRUE(o.append(1, 2));
    EXPECT_TRUE(o.append(3, 4));
    EXPECT_FALSE(o.append(5, 6));
    o.setFlag(ShapeOutline::FLAG_SENSOR, 1);
    ShapeOutline copy(o);
    copy.vertices()[0].x = 9;
    EXPECT_EQ(o.vertices()[0].x, 1.0f);
    EXPECT_EQ(copy.flag(ShapeOutline::FLAG_SENSOR), 1);
    EXPECT_EQ(copy.count(), 2);
    ShapeOutline empty;
    EXPECT_EQ(empty.area(), 0.0f);
    EXPECT_FALSE(empty.isClockwise());
}

} // namespace
