/*
 * Holds one generator for the whole process, seeded from the random device on first use. Reseeding
 * and drawing lock the mutex themselves; engine() does not, so a direct caller must hold
 * engine_mutex().
 */
#include "core/names/random_source.h"

namespace quillory::rnd {

std::mt19937_64& engine() {
    static std::mt19937_64 gen{std::random_device{}()};
    return gen;
}

std::mutex& engine_mutex() {
    static std::mutex m;
    return m;
}

void reseed(std::uint64_t seed) {
    std::lock_guard lock(engine_mutex());
    engine().seed(seed);
}

long long integer(long long a, long long b) {
    std::lock_guard lock(engine_mutex());
    std::uniform_int_distribution<long long> d(a, b);
    return d(engine());
}

double unit() {
    std::lock_guard lock(engine_mutex());
    std::uniform_real_distribution<double> d(0.0, 1.0);
    return d(engine());
}

}  // namespace quillory::rnd
