#pragma once
// What the set maker and the document poster share: the random source and the count cards.
#include <QList>
#include <QString>
#include <initializer_list>
#include <cstdint>
#include <random>

namespace sample {

// A fixed sequence per seed on every platform (std distributions are not portable).
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_gen(seed) {}
    int below(int n) { return n <= 1 ? 0 : int(m_gen() % std::uint64_t(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T> const T& pick(const QList<T>& list) { return list.at(below(int(list.size()))); }
    // An index into weights, each taken in proportion to its weight.
    int weighted(const QList<int>& weights)
    {
        int total = 0;
        for (int w : weights)
            total += w;
        int at = below(total);
        for (int i = 0; i < weights.size(); ++i) {
            if (at < weights.at(i))
                return i;
            at -= weights.at(i);
        }
        return 0;
    }

private:
    std::mt19937_64 m_gen;
};

// The texts joined in order. The elements of a braced list are evaluated left to right (the
// operands of + are not), so the random picks inside it come in a fixed order.
inline QString cat(std::initializer_list<QString> parts)
{
    QString out;
    for (const QString& part : parts)
        out += part;
    return out;
}

// A count card: its name and the usual price of one use.
struct Card {
    const char* name;
    int price;
};
inline constexpr Card kCards[] = {{"洗车", 20}, {"精洗", 50}, {"打蜡", 80}, {"空调清洗", 60}, {"小保养", 180}, {"四轮定位", 60}};

} // namespace sample
