// What a large sync frees stays returnable: after a large block was freed on a worker, later
// large blocks still get pages of their own and the worker's arena still gives back its top.
// (glibc would otherwise raise both thresholds to the freed block's size.)

#include "platform/memory_release.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Under the address sanitizer its allocator answers instead of glibc's.
#if defined(__SANITIZE_ADDRESS__)
#define MEMORY_RELEASE_TEST_GLIBC_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MEMORY_RELEASE_TEST_GLIBC_HEAP 0
#endif
#endif
#if !defined(MEMORY_RELEASE_TEST_GLIBC_HEAP) && defined(__GLIBC__)
#define MEMORY_RELEASE_TEST_GLIBC_HEAP 1
#elif !defined(MEMORY_RELEASE_TEST_GLIBC_HEAP)
#define MEMORY_RELEASE_TEST_GLIBC_HEAP 0
#endif

namespace bruneld {
namespace {

#if MEMORY_RELEASE_TEST_GLIBC_HEAP
void *touchedBlock(std::size_t bytes)
{
    auto *block = static_cast<volatile char *>(std::malloc(bytes));
    for (std::size_t at = 0; at < bytes; at += 4096)
        block[at] = 1;
    return const_cast<char *>(block);
}
#endif

#if MEMORY_RELEASE_TEST_GLIBC_HEAP
void checkFreedBlocksStayReturnable()
{
    keepFreedBlocksReturnable();
    std::thread worker([] {
        std::free(touchedBlock(16 * 1024 * 1024));
        const struct mallinfo2 before = mallinfo2();

        void *large = touchedBlock(1024 * 1024);
        EXPECT_GE(mallinfo2().hblkhd, before.hblkhd + 1024 * 1024) << "not a mapping of its own";
        std::free(large);

        std::vector<void *> small;
        small.reserve(320); // not grown after the blocks, where it would hold the top in place
        for (int i = 0; i < 320; ++i)
            small.push_back(touchedBlock(64 * 1024));
        EXPECT_GE(mallinfo2().arena, before.arena + 16 * 1024 * 1024);
        for (auto block = small.rbegin(); block != small.rend(); ++block)
            std::free(*block);
        EXPECT_LE(mallinfo2().arena, before.arena + 2 * kReturnedBlockBytes) << "the arena kept its free top";
    });
    worker.join();
}
#endif

TEST(MemoryRelease, BlocksFreedAfterALargerOneAreStillHandedBack)
{
#if !MEMORY_RELEASE_TEST_GLIBC_HEAP
    GTEST_SKIP() << "glibc's allocator only";
#else
    // In a fresh process: in one that ran other tests first, the memory they freed answers the
    // small blocks without the arena growing, and the figures say nothing.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            checkFreedBlocksStayReturnable();
            std::exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
#endif
}

} // namespace
} // namespace bruneld
