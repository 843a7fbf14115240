// generate_steps: writes a deterministic walking-instruction file to
// standard output, for benchmarks and for comparing walk with the baseline.
//
// usage: generate_steps SEED RECORDS SHAPE
//   SHAPE is one of
//     right    turns of 0, +-90 and +-180
//     compass  turns that are multiples of 15 in [-180, 180]
//     degrees  any whole turn in [-360, 360]
//     int32    any 32-bit turn, so almost every heading is new
//
// Distances are drawn from 1..1000, never 0, so no record before the final
// "0,0" can end the walk early. The same arguments give the same bytes on
// every machine: the random numbers come from splitmix64, not from
// <random>'s distributions, whose output is left to each library.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

struct SplitMix64 {
    std::uint64_t state;
};

std::uint64_t next_random(SplitMix64& generator) {
    std::uint64_t z = (generator.state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// A value in [0, bound); the slight bias of the modulo does not matter here.
std::uint32_t random_below(SplitMix64& generator, std::uint32_t bound) {
    return static_cast<std::uint32_t>((next_random(generator) >> 32) % bound);
}

enum class Shape { right, compass, degrees, int32 };

bool parse_shape(std::string_view name, Shape& shape) {
    if (name == "right") shape = Shape::right;
    else if (name == "compass") shape = Shape::compass;
    else if (name == "degrees") shape = Shape::degrees;
    else if (name == "int32") shape = Shape::int32;
    else return false;
    return true;
}

std::int32_t random_turn(SplitMix64& generator, Shape shape) {
    switch (shape) {
        case Shape::right: {
            static constexpr std::int32_t kTurns[] = {0, 90, -90, 180, -180};
            return kTurns[random_below(generator, 5)];
        }
        case Shape::compass:
            return 15 * (static_cast<std::int32_t>(random_below(generator, 25)) - 12);
        case Shape::degrees:
            return static_cast<std::int32_t>(random_below(generator, 721)) - 360;
        case Shape::int32:
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(next_random(generator) >> 32));
    }
    return 0;
}

// Appends the decimal form of `value` at `out`; returns the new end.
char* put_int32(char* out, std::int32_t value) {
    std::uint32_t magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) {
        *out++ = '-';
        magnitude = 0u - magnitude;
    }
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);
    while (count > 0) *out++ = digits[--count];
    return out;
}

int usage() {
    std::fprintf(stderr, "usage: generate_steps SEED RECORDS right|compass|degrees|int32\n");
    return 2;
}

bool parse_count(const char* text, std::uint64_t& value) {
    errno = 0;
    char* end = nullptr;
    unsigned long long parsed = std::strtoull(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-') return false;
    value = parsed;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return usage();
    std::uint64_t seed = 0;
    std::uint64_t records = 0;
    Shape shape{};
    if (!parse_count(argv[1], seed) || !parse_count(argv[2], records) || !parse_shape(argv[3], shape)) {
        return usage();
    }

    SplitMix64 generator{seed};
    static char buffer[1 << 16];
    constexpr std::size_t kLongestRecord = 24;  // "1000," + "-2147483648" + "\n"
    std::size_t used = 0;
    auto flush = [&]() {
        if (std::fwrite(buffer, 1, used, stdout) != used) {
            std::fprintf(stderr, "generate_steps: write error: %s\n", std::strerror(errno));
            std::exit(1);
        }
        used = 0;
    };
    for (std::uint64_t i = 0; i < records; ++i) {
        if (sizeof buffer - used < kLongestRecord) flush();
        auto distance = static_cast<std::int32_t>(1 + random_below(generator, 1000));
        std::int32_t turn = random_turn(generator, shape);
        char* out = buffer + used;
        out = put_int32(out, distance);
        *out++ = ',';
        out = put_int32(out, turn);
        *out++ = '\n';
        used = static_cast<std::size_t>(out - buffer);
    }
    std::memcpy(buffer + used, "0,0\n", 4);
    used += 4;
    flush();
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "generate_steps: write error: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
