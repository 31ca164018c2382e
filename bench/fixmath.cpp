// Throughput of the 16.16 scalar operations the solver leans on.

#include "physics/common/b2Math.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{

// Times scalar operations over arrays of 4096 fixed-point inputs made before the timed loop
// starts. makeInputs draws raw values from -limit up to limit - 1 with a seeded generator, so each
// run sees the same numbers; limits are in raw units, where 1 << 16 stands for 1.0. Each benchmark
// sums its results into acc and passes that to DoNotOptimize, or the compiler could drop the work.
// The item counts turn the times into a rate per operation.
std::vector<b2Fixed> makeInputs(uint32_t seed, int32_t limit, bool nonZero)
{
    std::vector<b2Fixed> v(4096);
    uint32_t x = seed;
    for (b2Fixed& f : v)
    {
        // A xorshift step. The seed must not be 0, since 0 maps to itself and the inputs would all
        // be equal.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // With limit 1 << 20 the remainder runs from 0 to 2097151, so raw runs from -1048576 to
        // 1048575: from -16 to just under 16.
        int32_t raw = static_cast<int32_t>(x % (2u * static_cast<uint32_t>(limit))) - limit;
        // Zero becomes the smallest positive value, so the inputs can serve as divisors.
        if (nonZero && raw == 0)
            raw = 1;
        f = b2Fixed::fromRaw(raw);
    }
    return v;
}

void BM_Multiply(benchmark::State& state)
{
    // a stays within 256 and b within 16 in size, so a single product is at most 4096 and fits
    // 16.16.
    const std::vector<b2Fixed> a = makeInputs(1, 1 << 24, false);
    const std::vector<b2Fixed> b = makeInputs(2, 1 << 20, false);
    for (auto _ : state)
    {
        b2Fixed acc;
        for (size_t i = 0; i < a.size(); ++i)
            acc += a[i] * b[i];
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(a.size()));
}
BENCHMARK(BM_Multiply);

void BM_Divide(benchmark::State& state)
{
    const std::vector<b2Fixed> a = makeInputs(3, 1 << 24, false);
    const std::vector<b2Fixed> b = makeInputs(4, 1 << 20, true);
    for (auto _ : state)
    {
        b2Fixed acc;
        for (size_t i = 0; i < a.size(); ++i)
            acc += a[i] / b[i];
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(a.size()));
}
BENCHMARK(BM_Divide);

void BM_Reciprocal(benchmark::State& state)
{
    const std::vector<b2Fixed> a = makeInputs(5, 1 << 24, true);
    for (auto _ : state)
    {
        b2Fixed acc;
        for (b2Fixed f : a)
            acc += f.reciprocal();
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(a.size()));
}
BENCHMARK(BM_Reciprocal);

void BM_Sqrt(benchmark::State& state)
{
    // Raw values up to 1 << 30 in size reach 16384, half the positive range of 16.16.
    const std::vector<b2Fixed> a = makeInputs(6, 1 << 30, false);
    for (auto _ : state)
    {
        b2Fixed acc;
        // b2Sqrt returns 0 for negative input, so without b2Abs about half the calls would not
        // time a real root.
        for (b2Fixed f : a)
            acc += b2Sqrt(b2Abs(f));
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(a.size()));
}
BENCHMARK(BM_Sqrt);

void BM_Sin(benchmark::State& state)
{
    // Angles from -64 to 64 radians, about ten turns each way, so the reduction to one turn is
    // timed too.
    const std::vector<b2Fixed> a = makeInputs(7, 1 << 22, false);
    for (auto _ : state)
    {
        b2Fixed acc;
        for (b2Fixed f : a)
            acc += b2Sin(f);
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(a.size()));
}
BENCHMARK(BM_Sin);

void BM_RotSet(benchmark::State& state)
{
    const std::vector<b2Fixed> a = makeInputs(8, 1 << 22, false);
    for (auto _ : state)
    {
        b2Rot q;
        b2Fixed acc;
        for (b2Fixed f : a)
        {
            q.Set(f);
            // Adding both parts keeps the sine and the cosine in use.
            acc += q.s + q.c;
        }
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(a.size()));
}
BENCHMARK(BM_RotSet);

void BM_Atan2(benchmark::State& state)
{
    const std::vector<b2Fixed> y = makeInputs(9, 1 << 22, false);
    // A seed of its own keeps x from equalling y, which would leave every point on one diagonal.
    const std::vector<b2Fixed> x = makeInputs(10, 1 << 22, false);
    for (auto _ : state)
    {
        b2Fixed acc;
        for (size_t i = 0; i < y.size(); ++i)
            acc += b2Atan2(y[i], x[i]);
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(y.size()));
}
BENCHMARK(BM_Atan2);

void BM_Normalize(benchmark::State& state)
{
    const std::vector<b2Fixed> a = makeInputs(11, 100 << 16, false);
    for (auto _ : state)
    {
        b2Fixed acc;
        // Takes the inputs two at a time, giving 2048 vectors, which is why the item count below
        // halves the size.
        for (size_t i = 0; i + 1 < a.size(); i += 2)
        {
            b2Vec2 v(a[i], a[i + 1]);
            acc += v.Normalize() + v.x;
        }
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(a.size() / 2));
}
BENCHMARK(BM_Normalize);

}  // namespace
