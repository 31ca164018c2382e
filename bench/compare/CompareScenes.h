#pragma once

// The standard scenes of the side-by-side comparison, written once over an
// engine adapter `Ops` so that our fixed-point world and a float engine of the
// same design build exactly the same bodies. Each program links one engine
// (both define the same global class names) and runs one scene per call:
//
//   prog --list                       scene names, one a line
//   prog --scene NAME [--steps N]     one line: name, microseconds per step,
//                                     mean contacts, figure name, figure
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

    static void run(const Scene& s, int steps)
    {
        World* w = Ops::create();
        s.build(w);
        double contacts = 0.0;
        double early = 0.0;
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
        }
        const Figure f = s.figure(w, early);
        std::printf("%s\t%.2f\t%.1f\t%s\t%.4f\n", s.name, spent.count() / 1000.0 / steps, contacts / steps, f.name,
                    f.value);
        Ops::destroy(w);
    }
};

}  // namespace compare
