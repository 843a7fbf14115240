// baseline_walk: the straightforward walk, written plainly, as the yardstick
// for walk's speed and as a second opinion on its digits. One fscanf per
// record, cosl and sinl on every step, with the same roundings as walk: the
// angle and the sums at long double (a 64-bit significand on x86), the
// coordinates stored as doubles.
//
// It reads "019.dat" in the current directory and prints x and y. Unlike
// walk it does not explain bad input; it only refuses it.

#include <cmath>
#include <cstdint>
#include <cstdio>

#if !(defined(__x86_64__) || defined(__i386__))
#error "the baseline relies on x87's 80-bit long double"
#endif

static std::int32_t truncate_to_int32(double coordinate) {
    double reduced = std::trunc(std::fmod(coordinate, 4294967296.0));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(reduced)));
}

int main() {
    std::FILE* in = std::fopen("019.dat", "r");
    if (in == nullptr) {
        std::perror("baseline_walk: 019.dat");
        return 1;
    }
    const double pi = 3.14159;
    const long double inverse_180 = 1.0L / 180.0L;
    double x = 0.0;
    double y = 0.0;
    std::int32_t heading = 90;
    int distance = 0;
    int turn = 0;
    for (;;) {
        if (std::fscanf(in, "%d,%d\n", &distance, &turn) != 2) {
            std::fprintf(stderr, "baseline_walk: 019.dat: bad record or no terminator\n");
            return 1;
        }
        if (distance == 0 && turn == 0) break;
        long double degrees_times_pi = static_cast<long double>(heading) * static_cast<long double>(pi);
        double theta = static_cast<double>(degrees_times_pi * inverse_180);
        long double cosine = cosl(static_cast<long double>(theta));
        long double sine = sinl(static_cast<long double>(theta));
        x = static_cast<double>(static_cast<long double>(distance) * cosine + static_cast<long double>(x));
        y = static_cast<double>(static_cast<long double>(distance) * sine + static_cast<long double>(y));
        // The heading wraps modulo 2^32; unsigned arithmetic keeps that defined.
        heading = static_cast<std::int32_t>(static_cast<std::uint32_t>(heading) - static_cast<std::uint32_t>(turn));
    }
    std::fclose(in);
    std::printf("%d\n%d\n", truncate_to_int32(x), truncate_to_int32(y));
    return 0;
}
