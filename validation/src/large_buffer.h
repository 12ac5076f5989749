// Memory for the large arrays of a whole-file check: the file's text, its
// lines and the look-ahead tables. Blocks of 2 MB and more come straight
// from the system in whole huge pages where it gives them: a check of a
// large file would otherwise spend a good part of its time taking fresh
// 4 KB pages one at a time.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace nortak {

inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

template <typename T>
class LargeAllocator {
public:
    using value_type = T;

    LargeAllocator() = default;
    template <typename U>
    LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n * sizeof(T) < kHugePage) return std::allocator<T>().allocate(n);
        void* block = ::mmap(nullptr, mappedSize(n), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) throw std::bad_alloc();
        // Only a wish: without huge pages the block serves all the same.
        ::madvise(block, mappedSize(n), MADV_HUGEPAGE);
        return static_cast<T*>(block);
    }

    void deallocate(T* p, std::size_t n) noexcept {
        if (n * sizeof(T) < kHugePage) return std::allocator<T>().deallocate(p, n);
        ::munmap(p, mappedSize(n));
    }

    friend bool operator==(const LargeAllocator&, const LargeAllocator&) { return true; }

private:
    // Whole huge pages, which the system then places on huge-page bounds.
    static std::size_t mappedSize(std::size_t n) { return (n * sizeof(T) + kHugePage - 1) / kHugePage * kHugePage; }
};

template <typename T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

}  // namespace nortak
