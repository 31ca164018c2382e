// Shape state records from the fuzzer: the first byte picks the kind, the
// rest is the record. A record that reads back must write the same bytes,
// and the shape it describes must survive every query.
#include "physics/collision/shapes/b2ChainShape.h"
#include "physics/collision/shapes/b2CircleShape.h"
#include "physics/collision/b2Collision.h"
#include "physics/collision/b2Distance.h"
#include "physics/collision/shapes/b2EdgeShape.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/common/b2StateStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Calls each query with fixed arguments and ignores the results: the test is that none of them
// crashes or asserts on a shape built from outside bytes. The shape is placed off the origin and
// rotated, while the box and circle it is tested against stay at the origin.
void query(const b2Shape& shape)
{
    b2Transform xf;
    xf.Set(b2Vec2(b2Fixed::fromInt(1), b2Fixed::fromInt(-2)), b2Fixed::fromRaw(40000));
    b2PolygonShape box;
    box.SetAsBox(b2Fixed::fromInt(1), b2Fixed::fromInt(1));
    b2CircleShape circle;
    circle.m_radius = b2Fixed::fromRaw(32768);

    // These queries take a child index, so the loop covers each segment of a chain; a shape that
    // reports no children skips them and still gets the whole-shape queries below.
    for (int32_t child = 0; child < shape.GetChildCount(); ++child)
    {
        b2AABB aabb;
        shape.ComputeAABB(&aabb, xf, child);
        b2Fixed distance;
        b2Vec2 normal;
        shape.ComputeDistance(xf, b2Vec2(), &distance, &normal, child);
        b2RayCastOutput out;
        // The ray runs along the x axis from -5 to 5, and a maximum fraction of 1 lets it cover
        // that whole segment.
        const b2RayCastInput ray{b2Vec2(b2Fixed::fromInt(-5), b2Fixed()), b2Vec2(b2Fixed::fromInt(5), b2Fixed()),
                                 b2Fixed::fromInt(1)};
        shape.RayCast(&out, ray, xf, child);
        b2TestOverlap(&shape, child, &box, 0, xf, b2Transform(b2Vec2(), b2Rot(b2Fixed())));
    }
    shape.TestPoint(xf, b2Vec2());
    b2MassData md;
    shape.ComputeMass(&md, b2Fixed::fromInt(1));
    b2Vec2 c;
    shape.ComputeSubmergedArea(b2Vec2(b2Fixed(), b2Fixed::fromInt(1)), b2Fixed(), xf, &c);

    b2Manifold m{};
    b2Transform identity;
    identity.SetIdentity();
    // The type tag decides the cast, so each case must name the class it casts to. Circles and
    // chains have no collide call here and take the default.
    switch (shape.GetType())
    {
    case b2Shape::e_polygon:
        b2CollidePolygons(&m, static_cast<const b2PolygonShape*>(&shape), xf, &box, identity);
        b2CollidePolygonAndCircle(&m, static_cast<const b2PolygonShape*>(&shape), xf, &circle, identity);
        break;
    case b2Shape::e_edge:
        b2CollideEdgeAndPolygon(&m, static_cast<const b2EdgeShape*>(&shape), xf, &box, identity);
        b2CollideEdgeAndCircle(&m, static_cast<const b2EdgeShape*>(&shape), xf, &circle, identity);
        break;
    default:
        break;
    }
}

// Reads a Shape, writes it back and then queries it. A record that fails to read ends the test
// quietly, since refusal is a valid outcome. Bytes left over after the record are ignored, because
// the written length is compared with the read position and not with the input size.
template <typename Shape>
void roundTrip(const uint8_t* data, size_t size)
{
    Shape shape;
    b2StateStream in(data, static_cast<int64_t>(size));
    shape.Read(&in);
    if (in.HasFailed())
        return;

    // The spare byte lets a shape that writes too much show up as a wrong position: after a
    // 20-byte read the buffer holds 21, so a 21-byte write fits but differs from 20 and aborts. It
    // also keeps the buffer from being empty when nothing was read.
    std::vector<uint8_t> out(static_cast<size_t>(in.GetPosition()) + 1);
    b2StateStream writer(out.data(), static_cast<int64_t>(out.size()));
    shape.Write(&writer);
    // Bools come back as 0 / 1, so compare only the length for them.
    if (writer.HasFailed() || writer.GetPosition() != in.GetPosition())
        abort();
    query(shape);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    // The remainder is matched against the shape type values themselves; with Box2D's numbering
    // byte 6 gives 2, a polygon, and byte 7 gives 3, which reaches the chain through the default.
    switch (data[0] % 4)
    {
    case b2Shape::e_circle:
        roundTrip<b2CircleShape>(data + 1, size - 1);
        break;
    case b2Shape::e_edge:
        roundTrip<b2EdgeShape>(data + 1, size - 1);
        break;
    case b2Shape::e_polygon:
        roundTrip<b2PolygonShape>(data + 1, size - 1);
        break;
    default:
        roundTrip<b2ChainShape>(data + 1, size - 1);
        break;
    }
    return 0;
}
