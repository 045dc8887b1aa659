#pragma once
// A table of items found by key during one read: slots of (hash, item index) probed in turn from
// the hash, half empty at most; the items and their keys stay with the caller, who says whether
// an item is the one sought. No widgets.
#include <QtGlobal>

#include <cstddef>
#include <vector>

namespace reports {

class SlotTable {
public:
    static constexpr quint32 kNone = quint32(-1);

    // Room for `items` without growing.
    explicit SlotTable(std::size_t items = 0) { reset(items); }
    void reset(std::size_t items = 0)
    {
        std::size_t n = 1024;
        while (n < items * 2)
            n *= 2;
        m_slots.assign(n, Slot{});
        m_count = 0;
    }
    // Gives the slots back.
    void release()
    {
        m_slots = {};
        m_count = 0;
    }
    std::size_t size() const { return m_count; }

    // The slot of the item of this hash that `same(item)` accepts, or the empty slot where it goes.
    template <typename Same> std::size_t place(quint32 hash, Same same) const
    {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& s = m_slots[i];
            if (s.item == kNone || (s.hash == hash && same(s.item)))
                return i;
        }
    }
    // The item in a slot `place` gave; kNone when it is empty.
    quint32 item(std::size_t slot) const { return m_slots[slot].item; }
    // Puts an item into the empty slot `place` gave for its hash (the slots found before are
    // spent once it grows).
    void put(std::size_t slot, quint32 hash, quint32 item)
    {
        m_slots[slot] = Slot{hash, item};
        if (++m_count * 2 > m_slots.size())
            grow();
    }
    template <typename Each> void forEach(Each each) const
    {
        for (const Slot& s : m_slots)
            if (s.item != kNone)
                each(s.item);
    }

private:
    struct Slot {
        quint32 hash = 0, item = kNone;
    };
    void grow()
    {
        std::vector<Slot> table(m_slots.size() * 2);
        const std::size_t mask = table.size() - 1;
        for (const Slot& s : m_slots) {
            if (s.item == kNone)
                continue;
            std::size_t i = s.hash & mask;
            while (table[i].item != kNone)
                i = (i + 1) & mask;
            table[i] = s;
        }
        m_slots = std::move(table);
    }

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

} // namespace reports
