// How much the portable arithmetic costs per step against x87's long double,
// and what our cosine and sine cost against the C library's cosl and sinl.
// Prints the ratios at the end; the absolute times depend on the machine.
//
//   build/arith_bench --benchmark_min_time=0.5

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "trig/cos_sin.hpp"
#include "trig/cos_sin_lanes.hpp"
#include "trig/cos_sin_many.hpp"
#include "trig/cos_sin_variants.hpp"
#include "arith/portable_extended.hpp"

namespace walk {
namespace {

constexpr int kSteps = 4096;

struct BenchStep {
    std::int32_t heading;
    std::int32_t distance;
};

const std::vector<BenchStep>& bench_steps() {
    static const std::vector<BenchStep> steps = [] {
        std::mt19937 rng(42);
        std::uniform_int_distribution<std::int32_t> heading(INT32_MIN, INT32_MAX);
        std::uniform_int_distribution<std::int32_t> distance(-1000, 1000);
        std::vector<BenchStep> result;
        for (int i = 0; i < kSteps; ++i) result.push_back(BenchStep{heading(rng), distance(rng)});
        return result;
    }();
    return steps;
}

std::vector<double> bench_angles() {
    std::vector<double> angles;
    for (const BenchStep& step : bench_steps()) angles.push_back(step.heading * (3.14159 / 180.0));
    return angles;
}

// One step of the walk with the arithmetic written out for each path: the
// angle, cosine and sine brought to 64 bits, and the two coordinate updates.
struct NativeOps {
    using Value = long double;
    static Value from_int32(std::int32_t v) { return v; }
    static Value from_double(double v) { return v; }
    static Value mul(Value a, Value b) { return a * b; }
    static Value add(Value a, Value b) { return a + b; }
    static double to_double(Value v) { return static_cast<double>(v); }
    static Value inverse_180() { return 1.0L / 180.0L; }
};

struct PortableOps {
    using Value = PortableExtended;
    static Value from_int32(std::int32_t v) { return portable_from_int32(v); }
    static Value from_double(double v) { return portable_from_double(v); }
    static Value mul(Value a, Value b) { return portable_mul(a, b); }
    static Value add(Value a, Value b) { return portable_add(a, b); }
    static double to_double(Value v) { return portable_to_double(v); }
    static Value inverse_180() { return kPortableInverse180; }
};

template <typename Ops>
void walk_steps(benchmark::State& state) {
    const std::vector<BenchStep>& steps = bench_steps();
    double x = 0;
    double y = 0;
    for (auto _ : state) {
        for (const BenchStep& step : steps) {
            const auto degrees_pi = Ops::mul(Ops::from_int32(step.heading), Ops::from_double(3.14159));
            const double theta = Ops::to_double(Ops::mul(degrees_pi, Ops::inverse_180()));
            const CosSinPair pair = cos_sin_double_double(theta);
            const auto c = Ops::add(Ops::from_double(pair.cos.hi), Ops::from_double(pair.cos.lo));
            const auto s = Ops::add(Ops::from_double(pair.sin.hi), Ops::from_double(pair.sin.lo));
            const auto distance = Ops::from_int32(step.distance);
            x = Ops::to_double(Ops::add(Ops::mul(distance, c), Ops::from_double(x)));
            y = Ops::to_double(Ops::add(Ops::mul(distance, s), Ops::from_double(y)));
        }
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_StepNative(benchmark::State& state) { walk_steps<NativeOps>(state); }
void BM_StepPortable(benchmark::State& state) { walk_steps<PortableOps>(state); }

template <CosSinPair (*kCosSin)(double)>
void cos_sin_calls(benchmark::State& state) {
    const std::vector<double> angles = bench_angles();
    for (auto _ : state) {
        for (double theta : angles) {
            CosSinPair pair = kCosSin(theta);
            benchmark::DoNotOptimize(pair);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

// What the walk calls: the fused multiply-add build where the processor has it.
void BM_CosSinOurs(benchmark::State& state) { cos_sin_calls<cos_sin_double_double>(state); }
// The baseline x86-64 build, Dekker's products.
void BM_CosSinOursBaseline(benchmark::State& state) { cos_sin_calls<cos_sin_double_double_baseline>(state); }

// What the walk uses: the pairs rounded once to the extended precision.
void BM_CosSinRounded(benchmark::State& state) {
    const std::vector<double> angles = bench_angles();
    for (auto _ : state) {
        for (double theta : angles) {
            CosSin rounded = cos_sin(theta);
            benchmark::DoNotOptimize(rounded);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

// The same angles all at once, on each path cos_sin_many can take: per
// angle, what a block of the walk pays for its directions.
template <CosSinLanes kLanes>
void BM_CosSinMany(benchmark::State& state) {
    if (!cos_sin_lanes_available(kLanes)) {
        state.SkipWithError("not on this processor");
        return;
    }
    force_cos_sin_lanes(kLanes);
    const std::vector<double> angles = bench_angles();
    std::vector<CosSin> out(angles.size());
    for (auto _ : state) {
        cos_sin_many(angles.data(), angles.size(), out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    force_cos_sin_lanes(CosSinLanes::best);
    state.SetItemsProcessed(state.iterations() * kSteps);
}

#if defined(WALK_COS_SIN_AVX2_LANES)
// The four lanes' pairs alone, without the rounding to 64 bits: what the
// vector evaluation costs of BM_CosSinManyFourAvx2Fma.
void BM_CosSinPairsFourAvx2Fma(benchmark::State& state) {
    if (!cos_sin_lanes_available(CosSinLanes::four_avx2_fma)) {
        state.SkipWithError("not on this processor");
        return;
    }
    const std::vector<double> angles = bench_angles();
    std::vector<CosSinPair> pairs(angles.size());
    for (auto _ : state) {
        std::uint64_t in_doubt = 0;
        for (std::size_t first = 0; first < angles.size(); first += kMostLaneAngles) {
            in_doubt |= cos_sin_pairs_avx2_fma(&angles[first], kMostLaneAngles, &pairs[first]);
        }
        benchmark::DoNotOptimize(in_doubt);
        benchmark::DoNotOptimize(pairs.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_CosSinPairsFourAvx2Fma);
#endif

void BM_CosSinGlibcLongDouble(benchmark::State& state) {
    const std::vector<double> angles = bench_angles();
    for (auto _ : state) {
        for (double theta : angles) {
            long double argument = theta;
            long double c = std::cos(argument);
            long double s = std::sin(argument);
            benchmark::DoNotOptimize(c);
            benchmark::DoNotOptimize(s);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

BENCHMARK(BM_StepNative);
BENCHMARK(BM_StepPortable);
BENCHMARK(BM_CosSinOurs);
BENCHMARK(BM_CosSinOursBaseline);
BENCHMARK(BM_CosSinRounded);
BENCHMARK(BM_CosSinMany<CosSinLanes::four_avx2_fma>)->Name("BM_CosSinManyFourAvx2Fma");
BENCHMARK(BM_CosSinMany<CosSinLanes::two_sse2>)->Name("BM_CosSinManyTwoSse2");
BENCHMARK(BM_CosSinMany<CosSinLanes::scalar>)->Name("BM_CosSinManyScalar");
BENCHMARK(BM_CosSinGlibcLongDouble);

// Remembers nanoseconds per item for each benchmark, for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nanoseconds_per_item;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            nanoseconds_per_item[run.benchmark_name()] =
                run.GetAdjustedCPUTime() / kSteps;  // CPU time, in ns: steadier on a shared machine
        }
    }
};

void print_ratio(const std::map<std::string, double>& times, const char* label, const std::string& numerator,
                 const std::string& denominator) {
    auto top = times.find(numerator);
    auto bottom = times.find(denominator);
    if (top == times.end() || bottom == times.end()) return;
    std::printf("%-40s %7.1f ns / %7.1f ns = %.2f\n", label, top->second, bottom->second, top->second / bottom->second);
}

}  // namespace
}  // namespace walk

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    walk::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nper step / per call:\n");
    walk::print_ratio(reporter.nanoseconds_per_item, "portable step / long double step", "BM_StepPortable",
                      "BM_StepNative");
    walk::print_ratio(reporter.nanoseconds_per_item, "our cos_sin / glibc cosl + sinl", "BM_CosSinOurs",
                      "BM_CosSinGlibcLongDouble");
    walk::print_ratio(reporter.nanoseconds_per_item, "our cos_sin without fma / cosl + sinl",
                      "BM_CosSinOursBaseline", "BM_CosSinGlibcLongDouble");
    walk::print_ratio(reporter.nanoseconds_per_item, "cos_sin rounded to 64 bits / the pairs",
                      "BM_CosSinRounded", "BM_CosSinOurs");
    std::printf("\ncos_sin_many per angle / cos_sin per call:\n");
    walk::print_ratio(reporter.nanoseconds_per_item, "four AVX2+fma lanes / cos_sin", "BM_CosSinManyFourAvx2Fma",
                      "BM_CosSinRounded");
    walk::print_ratio(reporter.nanoseconds_per_item, "four lanes' pairs alone / cos_sin", "BM_CosSinPairsFourAvx2Fma",
                      "BM_CosSinRounded");
    walk::print_ratio(reporter.nanoseconds_per_item, "two SSE2 lanes / cos_sin", "BM_CosSinManyTwoSse2",
                      "BM_CosSinRounded");
    walk::print_ratio(reporter.nanoseconds_per_item, "one angle at a time / cos_sin", "BM_CosSinManyScalar",
                      "BM_CosSinRounded");
    return 0;
}
