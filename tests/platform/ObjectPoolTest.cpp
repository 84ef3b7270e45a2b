#include "platform/ObjectPool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

TEST(ObjectPool, BlocksAreAlignedApartAndReused)
{
    // Blocks of many sizes, each filled with its own byte: a block handed out twice, or two
    // that overlap, would mix the bytes.
    struct Held {
        unsigned char* at;
        size_t bytes;
        unsigned char mark;
    };
    std::vector<Held> held;
    const size_t sizes[] = { 1, 8, 16, 17, 100, 250, 1000, 1024, 4096, 5000, 70000 };
    for (int round = 0; round < 40; ++round)
        for (size_t bytes : sizes) {
            auto* at = static_cast<unsigned char*>(ObjectPool::Take(bytes));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(at) % alignof(std::max_align_t), 0u) << bytes;
            const auto mark = static_cast<unsigned char>(held.size() % 251);
            std::memset(at, mark, bytes);
            held.push_back({ at, bytes, mark });
        }
    for (const Held& h : held)
        for (size_t i = 0; i < h.bytes; ++i)
            ASSERT_EQ(h.at[i], h.mark) << h.bytes << " bytes";
    // A block given back is the next one of its size handed out.
    void* given = held.back().at;
    const size_t size = held.back().bytes;
    for (const Held& h : held)
        ObjectPool::Give(h.at, h.bytes);
    if (size <= 4096) {
        EXPECT_EQ(ObjectPool::Take(size), given);
    }
    // 33 bytes and 32 plus one alignment step fall in one step, whatever the step is (16 bytes
    // on the desktop, 8 in WebAssembly).
    const size_t grain = alignof(std::max_align_t);
    void* small = ObjectPool::Take(33);
    ObjectPool::Give(small, 33);
    EXPECT_EQ(ObjectPool::Take(32 + grain), small) << "sizes are kept in steps of the alignment";
    ObjectPool::Give(small, 32 + grain);
}

TEST(ObjectPool, SharedObjectsLiveAndDieAsUsual)
{
    struct Counted {
        int* alive;
        explicit Counted(int* counter)
            : alive(counter)
        {
            ++*alive;
        }
        ~Counted() { --*alive; }
    };
    int alive = 0;
    {
        auto a = ObjectPool::MakeShared<Counted>(&alive);
        std::weak_ptr<Counted> watch = a;
        auto b = a;
        EXPECT_EQ(alive, 1);
        a.reset();
        EXPECT_EQ(alive, 1);
        b.reset();
        EXPECT_EQ(alive, 0);
        EXPECT_TRUE(watch.expired());
    }
    std::vector<std::shared_ptr<Counted>> many;
    for (int i = 0; i < 1000; ++i)
        many.push_back(ObjectPool::MakeShared<Counted>(&alive));
    EXPECT_EQ(alive, 1000);
    many.clear();
    EXPECT_EQ(alive, 0);
}
