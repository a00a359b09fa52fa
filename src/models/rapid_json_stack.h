#pragma once

// Included ahead of every source file of the program (see CMakeLists.txt), so every RapidJSON reader,
// document, writer and string buffer uses the stack below.
//
// The packaged RapidJSON release computes "top + size" on a stack that has no memory yet: pointer
// arithmetic on null, undefined behaviour on the first push of every parse and every write (reported by
// the sanitizer). This stack, for the default allocator, compares the room left with the size needed
// instead, so that path no longer exists. Otherwise it behaves as the packaged one.

#include <algorithm>
#include <cstddef>
#include <rapidjson/allocators.h>
#include <rapidjson/internal/stack.h>
#include <utility>

namespace rapidjson::internal {

template <> class Stack<CrtAllocator> {
public:
    Stack(CrtAllocator* allocator, size_t stackCapacity)
        : m_allocator(allocator), m_initialCapacity(stackCapacity) {}
    Stack(Stack&& other) noexcept { swap(other); }
    Stack& operator=(Stack&& other) noexcept {
        if (&other != this) {
            Stack gone(std::move(*this));
            swap(other);
        }
        return *this;
    }
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;
    ~Stack() {
        CrtAllocator::Free(m_bottom);
        delete m_ownAllocator;
    }

    void Swap(Stack& other) noexcept { swap(other); }
    void Clear() { m_top = m_bottom; }
    void ShrinkToFit() {
        if (Empty()) {
            CrtAllocator::Free(m_bottom);
            m_bottom = m_top = m_end = nullptr;
        } else {
            resize(GetSize());
        }
    }

    template <typename T> void Reserve(size_t count = 1) {
        if (sizeof(T) * count > size_t(m_end - m_top)) // both null on a new stack: 0, no arithmetic
            expand(sizeof(T) * count);
    }
    template <typename T> T* Push(size_t count = 1) {
        Reserve<T>(count);
        return PushUnsafe<T>(count);
    }
    template <typename T> T* PushUnsafe(size_t count = 1) {
        T* pushed = reinterpret_cast<T*>(m_top);
        m_top += sizeof(T) * count;
        return pushed;
    }
    template <typename T> T* Pop(size_t count) {
        m_top -= count * sizeof(T);
        return reinterpret_cast<T*>(m_top);
    }
    template <typename T> T* Top() { return reinterpret_cast<T*>(m_top - sizeof(T)); }
    template <typename T> const T* Top() const { return reinterpret_cast<T*>(m_top - sizeof(T)); }
    template <typename T> T* End() { return reinterpret_cast<T*>(m_top); }
    template <typename T> const T* End() const { return reinterpret_cast<T*>(m_top); }
    template <typename T> T* Bottom() { return reinterpret_cast<T*>(m_bottom); }
    template <typename T> const T* Bottom() const { return reinterpret_cast<T*>(m_bottom); }

    bool HasAllocator() const { return m_allocator != nullptr; }
    CrtAllocator& GetAllocator() { return *m_allocator; }
    bool Empty() const { return m_top == m_bottom; }
    size_t GetSize() const { return size_t(m_top - m_bottom); }
    size_t GetCapacity() const { return size_t(m_end - m_bottom); }

private:
    void expand(size_t bytes) {
        size_t capacity = GetCapacity();
        if (!m_bottom) {
            if (!m_allocator)
                m_allocator = m_ownAllocator = new CrtAllocator();
            capacity = m_initialCapacity;
        } else {
            capacity += (capacity + 1) / 2;
        }
        resize(std::max(capacity, GetSize() + bytes));
    }
    void resize(size_t capacity) {
        const size_t size = GetSize();
        m_bottom = static_cast<char*>(m_allocator->Realloc(m_bottom, GetCapacity(), capacity));
        m_top = m_bottom + size;
        m_end = m_bottom + capacity;
    }
    void swap(Stack& other) noexcept {
        std::swap(m_allocator, other.m_allocator);
        std::swap(m_ownAllocator, other.m_ownAllocator);
        std::swap(m_bottom, other.m_bottom);
        std::swap(m_top, other.m_top);
        std::swap(m_end, other.m_end);
        std::swap(m_initialCapacity, other.m_initialCapacity);
    }

    CrtAllocator* m_allocator = nullptr;
    CrtAllocator* m_ownAllocator = nullptr;
    char* m_bottom = nullptr;
    char* m_top = nullptr;
    char* m_end = nullptr;
    size_t m_initialCapacity = 0;
};

} // namespace rapidjson::internal
