#include "platform/ObjectPool.h"

#include <new>

namespace {
constexpr size_t kGrain = alignof(std::max_align_t);
// Blocks up to this size come from the lists; bigger ones from the heap.
constexpr size_t kLargest = 4096;
constexpr size_t kSizes = kLargest / kGrain;
constexpr size_t kChunk = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct Lists {
    FreeBlock* free[kSizes] {};
    char* chunk { nullptr };
    size_t left { 0 };
};

thread_local Lists lists;

size_t SizeClass(size_t bytes)
{
    return (bytes + kGrain - 1) / kGrain - 1;
}
}

void* ObjectPool::Take(size_t bytes)
{
    if (bytes == 0 || bytes > kLargest)
        return ::operator new(bytes);
    const size_t k = SizeClass(bytes);
    if (FreeBlock* block = lists.free[k]) {
        lists.free[k] = block->next;
        // The freed blocks lie wherever the last stage's objects were; the next one is fetched
        // now so that the next object of this size does not wait for it.
        if (block->next)
            __builtin_prefetch(block->next, 1);
        return block;
    }
    const size_t size = (k + 1) * kGrain;
    if (lists.left < size) {
        // What is left of the old chunk is too small for this size; it stays unused.
        lists.chunk = static_cast<char*>(::operator new(kChunk));
        lists.left = kChunk;
    }
    void* block = lists.chunk;
    lists.chunk += size;
    lists.left -= size;
    return block;
}

void ObjectPool::Give(void* block, size_t bytes)
{
    if (!block)
        return;
    if (bytes == 0 || bytes > kLargest) {
        ::operator delete(block);
        return;
    }
    auto* freed = static_cast<FreeBlock*>(block);
    const size_t k = SizeClass(bytes);
    freed->next = lists.free[k];
    lists.free[k] = freed;
}
