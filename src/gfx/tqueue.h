// tqueue: a keep-alive queue of the most recently used assets. The engine's asset manager
// holds assets only weakly, so an image dropped and asked for again a moment later would be
// read from disk again; the queue's strong references keep the latest few alive.
#pragma once

#include <cstddef>
#include <list>

#include "foundation/str.h"
#include "util/zrlog.h"

template <class T>
class tqueue {
public:
    static constexpr size_t kCapacity = 22;
    using iterator = typename std::list<T>::iterator;

    // The first entry pointing to the same object as item, or end().
    iterator find(T const& item) {
        for (iterator entry = m_Items.begin(); entry != m_Items.end(); ++entry)
            if (entry->get() == item.get()) return entry;
        return m_Items.end();
    }

    // Marks item as the most recently used; the label only names it in the log.
    void Push(T item, str const& label) {
        iterator found = find(item);
        if (found != m_Items.end()) {
            m_Items.erase(found);
            m_Items.push_back(item);
            return;
        }
        LOGIT("[%s] Not in queue yet\n", label.c_str());
        m_Items.push_back(item);
        if (m_Items.size() > kCapacity) {
            LOGIT("Queue full, popping\n");
            m_Items.pop_front();
        }
    }

    iterator begin() { return m_Items.begin(); }
    iterator end() { return m_Items.end(); }
    size_t size() const { return m_Items.size(); }
    T const& back() const { return m_Items.back(); }
    void clear() { m_Items.clear(); }

private:
    std::list<T> m_Items;  // oldest first
};
