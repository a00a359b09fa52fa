#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// A working array borrowed from its thread and handed back, emptied, when done. Layout runs again and
// again on maps of about the same size: reusing the arrays spares the allocator the megabytes it would
// otherwise give back to the system after every run and fault in again on the next. Nested runs simply
// borrow further arrays; very large ones are freed rather than kept.
template <typename T> class ScratchVector {
public:
    ScratchVector() {
        std::vector<std::vector<T>>& kept = pool();
        if (!kept.empty()) {
            m_items = std::move(kept.back());
            kept.pop_back();
        }
    }
    ~ScratchVector() {
        std::vector<std::vector<T>>& kept = pool();
        if (kept.size() < kKeptPerThread && m_items.capacity() * sizeof(T) <= kMaxKeptBytes) {
            m_items.clear();
            kept.push_back(std::move(m_items));
        }
    }
    ScratchVector(const ScratchVector&) = delete;
    ScratchVector& operator=(const ScratchVector&) = delete;

    std::vector<T>& operator*() { return m_items; }
    const std::vector<T>& operator*() const { return m_items; }
    std::vector<T>* operator->() { return &m_items; }
    const std::vector<T>* operator->() const { return &m_items; }

private:
    static constexpr std::size_t kKeptPerThread = 8;
    static constexpr std::size_t kMaxKeptBytes = std::size_t(16) << 20;

    static std::vector<std::vector<T>>& pool() {
        thread_local std::vector<std::vector<T>> kept;
        return kept;
    }

    std::vector<T> m_items;
};
