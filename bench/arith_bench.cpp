// How much the portable arithmetic costs per step against x87's long double,
// and what our cosine and sine cost against the C library's cosl and sinl;
// and the two parts of a step that the walk's blocks take apart: the
// products, made ahead, and the two chains that add them, each the old way
// and the new (arith/walk_chain.hpp). Prints the ratios at the end; the
// absolute times depend on the machine.
//
//   build/arith_bench --benchmark_min_time=0.5

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "arith/extended_precision_scope.hpp"
#include "arith/portable_extended.hpp"
#include "arith/portable_step_product.hpp"
#include "arith/step_product.hpp"
#include "arith/walk_chain.hpp"
#include "trig/cos_sin.hpp"
#include "trig/cos_sin_lanes.hpp"
#include "trig/cos_sin_many.hpp"
#include "trig/cos_sin_variants.hpp"

namespace walk {
namespace {

constexpr std::size_t kSteps = 4096;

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
        for (std::size_t i = 0; i < kSteps; ++i) result.push_back(BenchStep{heading(rng), distance(rng)});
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
    state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(kSteps));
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
    state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(kSteps));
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
    state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(kSteps));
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
    state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(kSteps));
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
    state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(kSteps));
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
    state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(kSteps));
}

// The products and chains of the bench steps, each way. The factors are
// the steps' own cosines and sines, on both arithmetics.
struct ChainInputs {
    std::vector<std::int32_t> distances;
    std::vector<long double> native_cos, native_sin;
    std::vector<PortableExtended> portable_cos, portable_sin;
    std::vector<StepProduct> native_x, native_y;
    std::vector<PortableExtended> portable_x, portable_y;
};

const ChainInputs& chain_inputs() {
    static const ChainInputs inputs = [] {
        ExtendedPrecisionScope precision;
        ChainInputs made;
        for (const BenchStep& step : bench_steps()) {
            const double theta = step.heading * (3.14159 / 180.0);
            const CosSinPair pair = cos_sin_double_double(theta);
            made.distances.push_back(step.distance);
            made.native_cos.push_back(static_cast<long double>(pair.cos.hi) + pair.cos.lo);
            made.native_sin.push_back(static_cast<long double>(pair.sin.hi) + pair.sin.lo);
            made.portable_cos.push_back(portable_add(portable_from_double(pair.cos.hi), portable_from_double(pair.cos.lo)));
            made.portable_sin.push_back(portable_add(portable_from_double(pair.sin.hi), portable_from_double(pair.sin.lo)));
            made.native_x.push_back(StepProduct{static_cast<long double>(step.distance) * made.native_cos.back()});
            made.native_y.push_back(StepProduct{static_cast<long double>(step.distance) * made.native_sin.back()});
            made.portable_x.push_back(portable_step_product(step.distance, made.portable_cos.back()));
            made.portable_y.push_back(portable_step_product(step.distance, made.portable_sin.back()));
        }
        return made;
    }();
    return inputs;
}

// Each chain bench runs the two chains over the same products again and
// again, going on from where the last pass ended, so that the coordinates
// wander as a walk's do. Per item: one record, both chains.
template <typename RunBoth>
void chains(benchmark::State& state, RunBoth run_both) {
    ExtendedPrecisionScope precision;
    double x = 0;
    double y = 0;
    for (auto _ : state) {
        run_both(x, y);
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(kSteps));
}

// The walk's step before the blocks: the sum stored as a double and loaded
// again for the next step.
void BM_ChainNativeOld(benchmark::State& state) {
    const ChainInputs& in = chain_inputs();
    chains(state, [&in](double& x, double& y) {
        for (std::size_t i = 0; i < kSteps; ++i) {
            x = static_cast<double>(in.native_x[i].value + x);
            y = static_cast<double>(in.native_y[i].value + y);
        }
    });
}

// x87's 80-bit format keeps the whole significand, its top bit included,
// in the low 8 bytes (little-endian, as x86 is), and the sign and the
// exponent (bias 16383) in the next two. A zero has significand 0; a
// denormal is far below any binade a chain guesses, and its exponent field
// of 0 reads as 2^-16383, which is as good.
ProductBits x87_product_bits(const long double& product) {
    std::uint64_t significand;
    std::uint16_t sign_exponent;
    std::memcpy(&significand, &product, sizeof significand);
    std::memcpy(&sign_exponent, reinterpret_cast<const unsigned char*>(&product) + 8, sizeof sign_exponent);
    return ProductBits{significand, static_cast<std::int32_t>(sign_exponent & 0x7FFFu) - 16383 - 63,
                       (sign_exponent >> 15) != 0};
}

// The chain by whole units of the binade (arith/binade_chain.hpp) on x87's
// products: tried, and slower here than the plain step, which the walk
// keeps on x87.
void x87_run_two_chains_in_units(double& x, double& y, const StepProduct* x_products,
                                 const StepProduct* y_products, std::size_t count) {
    run_two_binade_chains(
        x, y, x_products, y_products, count,
        [](const StepProduct& product) { return x87_product_bits(product.value); },
        [](double at, const StepProduct& product) { return plain_chain_step(at, product.value); });
}

void BM_ChainNativeUnits(benchmark::State& state) {
    const ChainInputs& in = chain_inputs();
    chains(state, [&in](double& x, double& y) {
        x87_run_two_chains_in_units(x, y, in.native_x.data(), in.native_y.data(), kSteps);
    });
}

void BM_ChainPortableOld(benchmark::State& state) {
    const ChainInputs& in = chain_inputs();
    chains(state, [&in](double& x, double& y) {
        for (std::size_t i = 0; i < kSteps; ++i) {
            x = portable_to_double(portable_add(in.portable_x[i], portable_from_double(x)));
            y = portable_to_double(portable_add(in.portable_y[i], portable_from_double(y)));
        }
    });
}

void BM_ChainPortableNew(benchmark::State& state) {
    const ChainInputs& in = chain_inputs();
    chains(state, [&in](double& x, double& y) {
        portable_run_two_chains(x, y, in.portable_x.data(), in.portable_y.data(), kSteps);
    });
}

// Both products of a record, made ahead of the chains.
template <typename Product, typename Make>
void products(benchmark::State& state, Make make) {
    ExtendedPrecisionScope precision;
    std::vector<Product> out_x(kSteps);
    std::vector<Product> out_y(kSteps);
    for (auto _ : state) {
        make(out_x.data(), out_y.data());
        benchmark::DoNotOptimize(out_x.data());
        benchmark::DoNotOptimize(out_y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(kSteps));
}

void BM_ProductsNative(benchmark::State& state) {
    const ChainInputs& in = chain_inputs();
    products<long double>(state, [&in](long double* x, long double* y) {
        for (std::size_t i = 0; i < kSteps; ++i) {
            x[i] = static_cast<long double>(in.distances[i]) * in.native_cos[i];
            y[i] = static_cast<long double>(in.distances[i]) * in.native_sin[i];
        }
    });
}

void BM_ProductsPortableOld(benchmark::State& state) {
    const ChainInputs& in = chain_inputs();
    products<PortableExtended>(state, [&in](PortableExtended* x, PortableExtended* y) {
        for (std::size_t i = 0; i < kSteps; ++i) {
            x[i] = portable_mul(portable_from_int32(in.distances[i]), in.portable_cos[i]);
            y[i] = portable_mul(portable_from_int32(in.distances[i]), in.portable_sin[i]);
        }
    });
}

void BM_ProductsPortableNew(benchmark::State& state) {
    const ChainInputs& in = chain_inputs();
    products<PortableExtended>(state, [&in](PortableExtended* x, PortableExtended* y) {
        for (std::size_t i = 0; i < kSteps; ++i) {
            x[i] = portable_step_product(in.distances[i], in.portable_cos[i]);
            y[i] = portable_step_product(in.distances[i], in.portable_sin[i]);
        }
    });
}

// The four chains must end on the same bits, or their times mean nothing.
bool chains_agree() {
    ExtendedPrecisionScope precision;
    const ChainInputs& in = chain_inputs();
    double old_x = 0, old_y = 0, new_x = 0, new_y = 0, portable_x = 0, portable_y = 0;
    for (int pass = 0; pass < 50; ++pass) {
        for (std::size_t i = 0; i < kSteps; ++i) {
            old_x = static_cast<double>(in.native_x[i].value + old_x);
            old_y = static_cast<double>(in.native_y[i].value + old_y);
        }
        x87_run_two_chains_in_units(new_x, new_y, in.native_x.data(), in.native_y.data(), kSteps);
        portable_run_two_chains(portable_x, portable_y, in.portable_x.data(), in.portable_y.data(), kSteps);
    }
    return old_x == new_x && old_y == new_y && old_x == portable_x && old_y == portable_y;
}

BENCHMARK(BM_ChainNativeOld);
BENCHMARK(BM_ChainNativeUnits);
BENCHMARK(BM_ChainPortableOld);
BENCHMARK(BM_ChainPortableNew);
BENCHMARK(BM_ProductsNative);
BENCHMARK(BM_ProductsPortableOld);
BENCHMARK(BM_ProductsPortableNew);

BENCHMARK(BM_StepNative);
BENCHMARK(BM_StepPortable);
BENCHMARK(BM_CosSinOurs);
BENCHMARK(BM_CosSinOursBaseline);
BENCHMARK(BM_CosSinRounded);
BENCHMARK(BM_CosSinMany<CosSinLanes::eight_avx512_fma>)->Name("BM_CosSinManyEightAvx512Fma");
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
                run.GetAdjustedCPUTime() / static_cast<double>(kSteps);  // CPU time, in ns: steadier on a shared machine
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
    if (!walk::chains_agree()) {
        std::fprintf(stderr, "arith_bench: the chains end on different coordinates\n");
        return 1;
    }
    walk::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nper step:\n");
    walk::print_ratio(reporter.nanoseconds_per_item, "portable step / long double step", "BM_StepPortable",
                      "BM_StepNative");
    std::printf("\nper record, both chains or both products:\n");
    walk::print_ratio(reporter.nanoseconds_per_item, "x87 chains, by units / plain", "BM_ChainNativeUnits",
                      "BM_ChainNativeOld");
    walk::print_ratio(reporter.nanoseconds_per_item, "portable chains, new / old", "BM_ChainPortableNew",
                      "BM_ChainPortableOld");
    walk::print_ratio(reporter.nanoseconds_per_item, "portable chains new / x87 chains", "BM_ChainPortableNew",
                      "BM_ChainNativeOld");
    walk::print_ratio(reporter.nanoseconds_per_item, "portable products, new / old", "BM_ProductsPortableNew",
                      "BM_ProductsPortableOld");
    walk::print_ratio(reporter.nanoseconds_per_item, "portable products new / x87 products", "BM_ProductsPortableNew",
                      "BM_ProductsNative");
    std::printf("\nper call:\n");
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
