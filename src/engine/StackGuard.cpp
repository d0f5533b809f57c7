// The stack check, from the bounds the thread library reports for the calling thread.
#include "engine/StackGuard.h"

#include "engine/EngineError.h"

#include <pthread.h>

namespace {

// Room kept for unwinding and for SQLite's own frames below the last check. Sanitizers make
// frames several times larger.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t StackMargin = std::size_t(2) << 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::size_t StackMargin = std::size_t(2) << 20;
#else
constexpr std::size_t StackMargin = std::size_t(512) << 10;
#endif
#else
constexpr std::size_t StackMargin = std::size_t(512) << 10;
#endif

// The lowest address of the calling thread's stack (stacks grow down), read once per thread.
const char* StackLimit()
{
    thread_local const char* limit = [] {
        const char* low = nullptr;
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            void* address = nullptr;
            std::size_t size = 0;
            if (pthread_attr_getstack(&attributes, &address, &size) == 0)
                low = static_cast<const char*>(address);
            pthread_attr_destroy(&attributes);
        }
        return low;
    }();
    return limit;
}

} // namespace

void CheckStackRoom()
{
    const char* low = StackLimit();
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    if (low && here > low && std::size_t(here - low) < StackMargin)
        throw TEngineError::Oracle(6500, QStringLiteral("PL/SQL: storage error"));
}
