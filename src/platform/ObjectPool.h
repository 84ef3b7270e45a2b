#pragma once

#include <cstddef>
#include <memory>
#include <utility>

// Memory for the world's objects and components. A stage is thousands of small objects made
// and thrown away together; the general heap, fragmented by the last stage's, spends more on
// finding room for each than on making it. Here blocks of a few sizes wait on free lists and are
// handed out again, a list pop and push each. Memory taken is never given back to the system:
// the next objects reuse it. Every thread keeps its own lists, so a block freed on another
// thread simply joins that thread's list. The sanitizer build leaves every object to the heap,
// so that it still sees each one's life.
namespace ObjectPool {
void* Take(size_t bytes);
void Give(void* block, size_t bytes);

template <typename T> struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <typename U> Allocator(const Allocator<U>&) { }
    T* allocate(size_t n)
    {
        if constexpr (alignof(T) > alignof(std::max_align_t))
            return std::allocator<T>().allocate(n);
        else
            return static_cast<T*>(Take(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n)
    {
        if constexpr (alignof(T) > alignof(std::max_align_t))
            std::allocator<T>().deallocate(p, n);
        else
            Give(p, n * sizeof(T));
    }
    template <typename U> bool operator==(const Allocator<U>&) const { return true; }
};

template <typename T, typename... Args> std::shared_ptr<T> MakeShared(Args&&... args)
{
#if defined(__SANITIZE_ADDRESS__)
    return std::make_shared<T>(std::forward<Args>(args)...);
#else
    return std::allocate_shared<T>(Allocator<T>(), std::forward<Args>(args)...);
#endif
}
}
