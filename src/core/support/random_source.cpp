#include "core/support/random_source.h"

#include <QString>
#include <QtGlobal>
#include <limits>

namespace quillory::rnd {

namespace {

// Read on the first draw, so that the window and the command line need not know about it.
// A value that is no seed is passed over: the draws are then as random as without one.
std::uint64_t initial_seed() {
    if (const auto seed = parse_seed(qEnvironmentVariable("QUILLORY_SEED"))) return *seed;
    return std::random_device{}();
}

}  // namespace

std::mt19937_64& engine() {
    static std::mt19937_64 gen{initial_seed()};
    return gen;
}

std::mutex& engine_mutex() {
    static std::mutex m;
    return m;
}

std::optional<std::uint64_t> parse_seed(QStringView text) {
    text = text.trimmed();
    if (text.isEmpty()) return std::nullopt;
    std::uint64_t value = 0;
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        const std::uint64_t digit = c.unicode() - u'0';
        if (value > (max - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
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
