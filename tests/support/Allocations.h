#pragma once
// The bytes the process allocates while a meter lives, counted by the address sanitizer's
// allocation hooks: what a request costs in memory, which no timing shows reliably. Without the
// sanitizer there is nothing to count with and Available() is false.

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace zeptest {

class TAllocationMeter {
public:
    static bool Available() {
#if defined(__SANITIZE_ADDRESS__)
        static const bool installed =
            __sanitizer_install_malloc_and_free_hooks(&Count, &Ignore) != 0;
        return installed;
#else
        return false;
#endif
    }

    TAllocationMeter() {
        Available();
        Bytes_().store(0);
        Counting().store(true);
    }
    ~TAllocationMeter() {
        Counting().store(false);
    }
    TAllocationMeter(const TAllocationMeter&) = delete;
    TAllocationMeter& operator=(const TAllocationMeter&) = delete;

    /// Bytes allocated since the meter was made, on every thread.
    std::size_t Bytes() const {
        return Bytes_().load();
    }

private:
    static std::atomic<bool>& Counting() {
        static std::atomic<bool> counting{false};
        return counting;
    }
    static std::atomic<std::size_t>& Bytes_() {
        static std::atomic<std::size_t> bytes{0};
        return bytes;
    }
    static void Count(const volatile void*, std::size_t size) {
        if (Counting().load(std::memory_order_relaxed))
            Bytes_().fetch_add(size, std::memory_order_relaxed);
    }
    static void Ignore(const volatile void*) {}
};

} // namespace zeptest
