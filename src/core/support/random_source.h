#pragma once
// The one process-wide random source. It starts from the random device, or from the seed in
// QUILLORY_SEED when that is set, so that a user can have the same names made again.
// Draws are serialised by a mutex because jobs run on worker threads.

#include <QList>
#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>

namespace quillory::rnd {

std::mt19937_64& engine();
std::mutex& engine_mutex();

// A seed as the user writes it: a whole number from 0 to 2^64 - 1 in decimal digits, white
// space around it allowed; nullopt for anything else.
std::optional<std::uint64_t> parse_seed(QStringView text);

// Makes the following draws repeatable: for a seed the user gives (--seed), and for tests.
void reseed(std::uint64_t seed);

// Uniform whole number in [a, b], both included.
long long integer(long long a, long long b);

// Uniform number in [0, 1).
double unit();

template <class T>
void shuffle(QList<T>& list) {
    std::lock_guard lock(engine_mutex());
    for (qsizetype i = list.size() - 1; i > 0; --i) {
        std::uniform_int_distribution<qsizetype> d(0, i);
        list.swapItemsAt(i, d(engine()));
    }
}

// Uniform pick from a non-empty list.
template <class T>
const T& pick(const QList<T>& list) {
    return list.at(static_cast<qsizetype>(integer(0, list.size() - 1)));
}

// k distinct elements (by position) in random order; k is clamped to the list size.
template <class T>
QList<T> sample(const QList<T>& list, qsizetype k) {
    QList<T> pool = list;
    k = std::clamp<qsizetype>(k, 0, pool.size());
    std::lock_guard lock(engine_mutex());
    for (qsizetype i = 0; i < k; ++i) {
        std::uniform_int_distribution<qsizetype> d(i, pool.size() - 1);
        pool.swapItemsAt(i, d(engine()));
    }
    pool.resize(k);
    return pool;
}

}  // namespace quillory::rnd
