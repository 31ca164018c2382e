#pragma once

// The standard scenes of the side-by-side comparison, written once over an
// engine adapter `Ops` so that our fixed-point world and a float engine of the
// same design build exactly the same bodies. Each program links one engine
// (both define the same global class names) and runs one scene per call:
//
//   prog --list                       scene names, one a line
//   prog --scene NAME [--steps N]     one line: name, microseconds per step,
//                                     mean contacts, figure name, figure,
//                                     body-steps at the motion limit, past
//                                     the 16.16 range, peak memory (MiB)
//   prog --scene NAME --trace K       instead, every K steps: step, energy
//                                     (kinetic + potential), mean and largest
//                                     joint gap (distance between the two
//                                     anchors of a joint), mean height, the
//                                     largest speed and angular speed
//
// bench/compare/compare.sh runs the two programs interleaved.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/resource.h>

namespace compare {

// What a scene reports besides its time: one number that shows whether the
// two engines did the same thing.
struct Figure
{
    const char* name;
    double value;
};

template <class Ops>
struct Scenes
{
    using World = typename Ops::World;
    using Body = typename Ops::Body;

    struct Scene
    {
        const char* name;
        int steps;
        void (*build)(World*);
        // Called before step i (the explosion goes off inside a timed step).
        void (*beforeStep)(World*, int);
        Figure (*figure)(World*, double measuredEarly);
        int measureAfterStep;  // -1: the figure reads the world at the end
    };

    static void pyramid(World* w)
    {
        Body* ground = Ops::staticBody(w);
        Ops::edge(ground, -40.0, 0.0, 40.0, 0.0);
        for (int row = 0; row < 20; ++row)
        {
            const int count = 20 - row;
            for (int i = 0; i < count; ++i)
                Ops::box(w, -(count - 1) * 0.5 + i * 1.0, 0.5 + row * 1.0, 0.5, 0.5);
        }
    }

    static void rainCircles(World* w)
    {
        for (int i = 0; i < 500; ++i)
        {
            const int column = i % 16;
            const int row = i / 16;
            Ops::circle(w, -4.5 + column * 0.6 + (row % 2) * 0.15, 1.0 + row * 0.6, 0.25);
        }
    }

    // A box 10 wide and 30 high built of 2-unit edges.
    static void rainShortEdges(World* w)
    {
        Body* box = Ops::staticBody(w);
        for (int i = 0; i < 5; ++i)
            Ops::edge(box, -5.0 + 2.0 * i, 0.0, -3.0 + 2.0 * i, 0.0);
        for (int i = 0; i < 15; ++i)
        {
            Ops::edge(box, -5.0, 2.0 * i, -5.0, 2.0 * i + 2.0);
            Ops::edge(box, 5.0, 2.0 * i, 5.0, 2.0 * i + 2.0);
        }
        rainCircles(w);
    }

    // The same rain onto one 40-unit floor between two 40-unit walls.
    static void rainLongEdges(World* w)
    {
        Body* box = Ops::staticBody(w);
        Ops::edge(box, -20.0, 0.0, 20.0, 0.0);
        Ops::edge(box, -5.0, 0.0, -5.0, 40.0);
        Ops::edge(box, 5.0, 0.0, 5.0, 40.0);
        rainCircles(w);
    }

    static void chain(World* w)
    {
        Body* previous = Ops::staticBodyAt(w, 0.0, 30.0);
        for (int i = 0; i < 40; ++i)
        {
            Body* link = Ops::box(w, 0.5 + i * 1.0, 30.0, 0.5, 0.125);
            Ops::revolute(w, previous, link, i * 1.0, 30.0);
            previous = link;
        }
    }

    static void column(World* w)
    {
        Body* ground = Ops::staticBody(w);
        Ops::edge(ground, -40.0, 0.0, 40.0, 0.0);
        for (int i = 0; i < 20; ++i)
            Ops::box(w, 0.0, 0.5 + i * 1.0, 0.5, 0.5);
    }

    static void scatter(World* w)
    {
        Body* ground = Ops::staticBody(w);
        Ops::edge(ground, -60.0, 0.0, 60.0, 0.0);
        for (int i = 0; i < 100; ++i)
        {
            const double x = -4.5 + (i % 10) * 1.0;
            const double y = 0.5 + (i / 10) * 1.0;
            if ((i + i / 10) % 2 == 0)
                Ops::box(w, x, y, 0.45, 0.45);
            else
                Ops::circle(w, x, y, 0.45);
        }
    }

    static void blast(World* w, int i)
    {
        if (i == 10)
            Ops::explode(w, 0.0, 2.0, 8.0, 6.0);
    }

    // --- The wider set: scenes of the common public benchmark set, sized to
    // what the 16.16 range and our per-step motion limit (0.58 units, 34.8
    // units a second) hold.

    // One of four small shapes of about `size` across its half: a circle, a
    // square, a triangle or a long board, friction as the scenes above.
    static Body* piece(World* w, double x, double y, int kind, double size, double density)
    {
        Body* b = Ops::dynamicBodyAt(w, x, y);
        switch (kind % 4)
        {
        case 0:
            Ops::circleFixture(b, size, density, 0.4);
            break;
        case 1:
        {
            const double q[] = {-size, -size, size, -size, size, size, -size, size};
            Ops::polygonFixture(b, q, 4, density, 0.6);
            break;
        }
        case 2:
        {
            const double t[] = {-size, -0.577 * size, size, -0.577 * size, 0.0, 1.155 * size};
            Ops::polygonFixture(b, t, 3, density, 0.6);
            break;
        }
        default:
        {
            const double l[] = {-2.0 * size, -0.5 * size, 2.0 * size, -0.5 * size, 2.0 * size, 0.5 * size,
                                -2.0 * size, 0.5 * size};
            Ops::polygonFixture(b, l, 4, density, 0.6);
            break;
        }
        }
        return b;
    }

    // A straight ground or wall of edges 10 units long: our circle-against-
    // edge test forms products of the edge's squared length and its end
    // points, which leave the 16.16 range for long edges far from the
    // origin (a 40-unit wall reaching y = 40 already does).
    static void segments(Body* b, double x1, double y1, double x2, double y2)
    {
        const int n = static_cast<int>(std::ceil(std::hypot(x2 - x1, y2 - y1) / 10.0));
        for (int i = 0; i < n; ++i)
            Ops::edge(b, x1 + (x2 - x1) * i / n, y1 + (y2 - y1) * i / n, x1 + (x2 - x1) * (i + 1) / n,
                      y1 + (y2 - y1) * (i + 1) / n);
    }

    // A box of half extents hx, hy centred at (cx, cy) on a static or
    // kinematic body.
    static void wall(Body* b, double cx, double cy, double hx, double hy)
    {
        const double q[] = {cx - hx, cy - hy, cx + hx, cy - hy, cx + hx, cy + hy, cx - hx, cy + hy};
        Ops::polygonFixture(b, q, 4, 0.0, 0.6);
    }

    // A 30 x 30 grid of circles, each joined to its right and lower
    // neighbour by a revolute joint half-way between them, hanging from
    // three pinned circles of the top row; sleeping off.
    static void jointGrid(World* w)
    {
        constexpr int n = 30;
        Ops::setAllowSleeping(w, false);
        Body* grid[n][n];
        for (int row = 0; row < n; ++row)
        {
            for (int col = 0; col < n; ++col)
            {
                const double x = -14.5 + col * 1.0;
                const double y = 40.0 - row * 1.0;
                const bool pinned = row == 0 && (col == 0 || col == n / 2 || col == n - 1);
                Body* b = pinned ? Ops::staticBodyAt(w, x, y) : Ops::dynamicBodyAt(w, x, y);
                Ops::circleFixture(b, 0.4, 1.0, 0.4);
                grid[row][col] = b;
                if (col > 0)
                    Ops::revolute(w, grid[row][col - 1], b, x - 0.5, y);
                if (row > 0)
                    Ops::revolute(w, grid[row - 1][col], b, x, y + 0.5);
            }
        }
    }

    // A pyramid with a base of 100 unit boxes (5050 boxes).
    static void largePyramid(World* w)
    {
        Body* ground = Ops::staticBody(w);
        Ops::edge(ground, -60.0, 0.0, 60.0, 0.0);
        for (int row = 0; row < 100; ++row)
        {
            const int count = 100 - row;
            for (int i = 0; i < count; ++i)
                Ops::box(w, -(count - 1) * 0.5 + i * 1.0, 0.5 + row * 1.0, 0.5, 0.5);
        }
    }

    // Twenty pyramids with a base of 10 boxes side by side (1100 boxes).
    static void manyPyramids(World* w)
    {
        // Edges of 40: the square of a longer one leaves the 16.16 range.
        Body* ground = Ops::staticBody(w);
        for (int i = 0; i < 6; ++i)
            Ops::edge(ground, -120.0 + i * 40.0, 0.0, -80.0 + i * 40.0, 0.0);
        for (int p = 0; p < 20; ++p)
        {
            const double centre = -114.0 + p * 12.0;
            for (int row = 0; row < 10; ++row)
            {
                const int count = 10 - row;
                for (int i = 0; i < count; ++i)
                    Ops::box(w, centre - (count - 1) * 0.5 + i * 1.0, 0.5 + row * 1.0, 0.5, 0.5);
            }
        }
    }

    // Rain: a row of 20 mixed small shapes every 10 steps, dropped at 8
    // units a second so that it clears the row before, falls onto an
    // 80-unit ground and piles up (800 bodies over 400 steps).
    static void rainGround(World* w)
    {
        segments(Ops::staticBody(w), -40.0, 0.0, 40.0, 0.0);
    }

    static void rainDrops(World* w, int i)
    {
        if (i % 10 != 0)
            return;
        const int row = i / 10;
        for (int col = 0; col < 20; ++col)
        {
            Body* b = piece(w, -19.0 + col * 2.0 + (row % 3) * 0.4, 30.0, row + col,
                            0.25 + ((row * 7 + col) % 3) * 0.05, 1.0 + (col % 2));
            Ops::setVelocity(b, 0.0, -8.0, 0.0);
        }
    }

    // Smash: without gravity, a heavy 4 x 4 block at 15 units a second into
    // a wall of 20 x 40 boxes of 0.4 (faster, the boxes it hits leave at
    // more than our motion limit).
    static void smash(World* w)
    {
        Ops::setGravity(w, 0.0, 0.0);
        for (int col = 0; col < 20; ++col)
            for (int row = 0; row < 40; ++row)
                Ops::box(w, col * 0.4, -7.8 + row * 0.4, 0.2, 0.2);
        Body* block = Ops::dynamicBodyAt(w, -20.0, 0.0);
        const double q[] = {-2.0, -2.0, 2.0, -2.0, 2.0, 2.0, -2.0, 2.0};
        Ops::polygonFixture(block, q, 4, 8.0, 0.6);
        Ops::setVelocity(block, 15.0, 0.0, 0.0);
    }

    // Spinner: a kinematic paddle 32 long turning at 1 radian a second
    // (tips at 16 units a second) in a closed 40 x 40 box of 600 shapes.
    static void spinner(World* w)
    {
        Body* box = Ops::staticBody(w);
        segments(box, -20.0, 0.0, 20.0, 0.0);
        segments(box, 20.0, 0.0, 20.0, 40.0);
        segments(box, 20.0, 40.0, -20.0, 40.0);
        segments(box, -20.0, 40.0, -20.0, 0.0);
        Body* paddle = Ops::kinematicBodyAt(w, 0.0, 20.0);
        wall(paddle, 0.0, 0.0, 16.0, 0.4);
        Ops::setVelocity(paddle, 0.0, 0.0, 1.0);
        for (int i = 0; i < 600; ++i)
            piece(w, -17.4 + (i % 30) * 1.2, 1.0 + (i / 30) * 0.9, i + i / 30, 0.3, 1.0);
    }

    // Tumbler: a kinematic 20 x 20 box turning at 0.25 radians a second
    // about its centre with 576 small boxes inside.
    static void tumbler(World* w)
    {
        Body* drum = Ops::kinematicBodyAt(w, 0.0, 20.0);
        wall(drum, 0.0, -10.5, 11.0, 0.5);
        wall(drum, 0.0, 10.5, 11.0, 0.5);
        wall(drum, -10.5, 0.0, 0.5, 10.0);
        wall(drum, 10.5, 0.0, 0.5, 10.0);
        Ops::setVelocity(drum, 0.0, 0.0, 0.25);
        for (int i = 0; i < 576; ++i)
            Ops::box(w, -8.05 + (i % 24) * 0.7, 12.0 + (i / 24) * 0.7, 0.2, 0.2);
    }

    // Blast: without gravity, 196 bodies of mixed shapes and densities (1 to
    // 5) fly out from the middle of a closed 60 x 60 box with posts, at 10
    // to 30 units a second; every other one is a bullet.
    static void blastOut(World* w)
    {
        Ops::setGravity(w, 0.0, 0.0);
        Body* box = Ops::staticBody(w);
        segments(box, -30.0, 0.0, 30.0, 0.0);
        segments(box, 30.0, 0.0, 30.0, 60.0);
        segments(box, 30.0, 60.0, -30.0, 60.0);
        segments(box, -30.0, 60.0, -30.0, 0.0);
        for (int i = 0; i < 8; ++i)
            wall(box, -21.0 + i * 6.0, 10.0 + (i % 3) * 15.0, 0.5, 0.5);
        for (int i = 0; i < 196; ++i)
        {
            const double dx = -5.2 + (i % 14) * 0.8;
            const double dy = -5.2 + (i / 14) * 0.8;
            Body* b = piece(w, dx, 30.0 + dy, i, 0.15 + (i % 3) * 0.05, 1.0 + (i % 5));
            const double len = std::sqrt(dx * dx + dy * dy) + 0.01;
            const double speed = 10.0 + (i % 5) * 5.0;
            Ops::setVelocity(b, speed * dx / len, speed * dy / len, (i % 7) - 3.0);
            if (i % 2 == 0)
                Ops::setBullet(b);
        }
    }

    static Figure meanX(World* w, double)
    {
        double sum = 0.0;
        int n = 0;
        Ops::forEachDynamic(w, [&](const typename Ops::State& s) {
            sum += s.x;
            ++n;
        });
        return {"mean_x", n ? sum / n : 0.0};
    }

    static Figure kinetic(World* w, double) { return {"energy", energy(w)}; }

    static Figure topHeight(World* w, double)
    {
        double top = -1e9;
        Ops::forEachDynamic(w, [&](const typename Ops::State& s) { top = std::fmax(top, s.y); });
        return {"top_y", top};
    }

    static Figure meanHeight(World* w, double)
    {
        double sum = 0.0;
        int n = 0;
        Ops::forEachDynamic(w, [&](const typename Ops::State& s) {
            sum += s.y;
            ++n;
        });
        return {"mean_y", n ? sum / n : 0.0};
    }

    static Figure drift(World* w, double)
    {
        double most = 0.0;
        Ops::forEachDynamic(w, [&](const typename Ops::State& s) { most = std::fmax(most, std::fabs(s.x)); });
        return {"drift_x", most};
    }

    static double energy(World* w)
    {
        double e = 0.0;
        Ops::forEachDynamic(w, [&](const typename Ops::State& s) {
            e += 0.5 * s.mass * (s.vx * s.vx + s.vy * s.vy) + 0.5 * s.inertia * s.w * s.w;
        });
        return e;
    }

    static Figure blastEnergy(World*, double early) { return {"energy", early}; }

    // Kinetic plus potential energy (gravity 10 downwards, height 0 at y = 0).
    static double totalEnergy(World* w)
    {
        double e = energy(w);
        Ops::forEachDynamic(w, [&](const typename Ops::State& s) { e += s.mass * 10.0 * s.y; });
        return e;
    }

    static void traceLine(World* w, int step)
    {
        double gapSum = 0.0, gapMost = 0.0;
        int joints = 0;
        Ops::forEachJoint(w, [&](double ax, double ay, double bx, double by) {
            const double gap = std::hypot(bx - ax, by - ay);
            gapSum += gap;
            gapMost = std::fmax(gapMost, gap);
            ++joints;
        });
        double fastest = 0.0, fastestTurn = 0.0;
        Ops::forEachDynamic(w, [&](const typename Ops::State& s) {
            fastest = std::fmax(fastest, std::hypot(s.vx, s.vy));
            fastestTurn = std::fmax(fastestTurn, std::fabs(s.w));
        });
        std::printf("%d\t%.4f\t%.6f\t%.6f\t%.4f\t%.3f\t%.3f\n", step, totalEnergy(w), joints ? gapSum / joints : 0.0,
                    gapMost, meanHeight(w, 0.0).value, fastest, fastestTurn);
    }

    static const Scene* all(int* count)
    {
        static const Scene scenes[] = {
            {"pyramid20", 600, pyramid, nullptr, topHeight, -1},
            {"rain500_edges2", 300, rainShortEdges, nullptr, meanHeight, -1},
            {"rain500_walls40", 300, rainLongEdges, nullptr, meanHeight, -1},
            {"chain40", 300, chain, nullptr, meanHeight, -1},
            {"column20", 600, column, nullptr, drift, -1},
            {"explosion100", 240, scatter, blast, blastEnergy, 11},
            {"joint_grid30", 300, jointGrid, nullptr, meanHeight, -1},
            {"pyramid100", 200, largePyramid, nullptr, topHeight, -1},
            {"pyramids20x10", 300, manyPyramids, nullptr, topHeight, -1},
            {"rain_mixed800", 400, rainGround, rainDrops, meanHeight, -1},
            {"smash", 240, smash, nullptr, meanX, -1},
            {"spinner600", 400, spinner, nullptr, kinetic, -1},
            {"tumbler576", 400, tumbler, nullptr, meanHeight, -1},
            {"blast196", 240, blastOut, nullptr, kinetic, -1},
        };
        *count = static_cast<int>(sizeof(scenes) / sizeof(scenes[0]));
        return scenes;
    }

    static int main(int argc, char** argv)
    {
        int count = 0;
        const Scene* scenes = all(&count);
        const char* wanted = nullptr;
        int steps = 0;
        int traceEvery = 0;
        for (int i = 1; i < argc; ++i)
        {
            if (std::strcmp(argv[i], "--list") == 0)
            {
                for (int k = 0; k < count; ++k)
                    std::printf("%s\n", scenes[k].name);
                return 0;
            }
            if (std::strcmp(argv[i], "--scene") == 0 && i + 1 < argc)
                wanted = argv[++i];
            else if (std::strcmp(argv[i], "--steps") == 0 && i + 1 < argc)
                steps = std::atoi(argv[++i]);
            else if (std::strcmp(argv[i], "--trace") == 0 && i + 1 < argc)
                traceEvery = std::atoi(argv[++i]);
        }
        for (int k = 0; k < count; ++k)
        {
            const Scene& s = scenes[k];
            if (wanted != nullptr && std::strcmp(wanted, s.name) != 0)
                continue;
            if (traceEvery > 0)
                trace(s, steps > 0 ? steps : s.steps, traceEvery);
            else
                run(s, steps > 0 ? steps : s.steps);
            if (wanted != nullptr)
                return 0;
        }
        if (wanted != nullptr)
        {
            std::fprintf(stderr, "unknown scene %s\n", wanted);
            return 2;
        }
        return 0;
    }

    static void trace(const Scene& s, int steps, int every)
    {
        World* w = Ops::create();
        s.build(w);
        std::printf("step\tenergy\tgap_mean\tgap_max\tmean_y\tv_max\tw_max\n");
        traceLine(w, 0);
        for (int i = 0; i < steps; ++i)
        {
            if (s.beforeStep)
                s.beforeStep(w, i);
            Ops::step(w);
            if ((i + 1) % every == 0)
                traceLine(w, i + 1);
        }
        Ops::destroy(w);
    }

    // Where a scene leaves what our 16.16 world can follow: bodies that end a
    // step at our per-step motion limit (0.58 units a step, 34.8 units a
    // second, where ours clamps and the float engine does not yet; or
    // 0.2 pi radians a step) and bodies past the 16.16 range (|x| or |y|
    // beyond 32000). Counted alike in both engines, per body and step.
    struct Limits
    {
        int atLimit = 0;
        int pastRange = 0;
        void count(World* w)
        {
            Ops::forEachDynamic(w, [&](const typename Ops::State& s) {
                if (std::hypot(s.vx, s.vy) >= 34.7 || std::fabs(s.w) >= 37.6)
                    ++atLimit;
                if (std::fabs(s.x) > 32000.0 || std::fabs(s.y) > 32000.0)
                    ++pastRange;
            });
        }
    };

    static void run(const Scene& s, int steps)
    {
        World* w = Ops::create();
        s.build(w);
        double contacts = 0.0;
        double early = 0.0;
        Limits limits;
        std::chrono::nanoseconds spent{0};
        for (int i = 0; i < steps; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            if (s.beforeStep)
                s.beforeStep(w, i);
            Ops::step(w);
            spent += std::chrono::steady_clock::now() - start;
            contacts += Ops::contactCount(w);
            if (i == s.measureAfterStep)
                early = energy(w);
            limits.count(w);
        }
        const Figure f = s.figure(w, early);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%s\t%.2f\t%.1f\t%s\t%.4f\t%d\t%d\t%.1f\n", s.name, spent.count() / 1000.0 / steps,
                    contacts / steps, f.name, f.value, limits.atLimit, limits.pastRange, usage.ru_maxrss / 1024.0);
        Ops::destroy(w);
    }
};

}  // namespace compare
