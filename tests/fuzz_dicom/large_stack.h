// Runs a function on a thread of its own with a large stack, and waits for it:
// DCMTK's parse recurses once per level of nested sequences, and a fuzz input
// of 1 MiB can nest some 50,000 deep.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdlib>
#include <functional>

inline void runWithLargeStack(size_t stackBytes, const std::function<void()>& work)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stackBytes);
    pthread_t thread;
    auto body = [](void* w) -> void* {
        (*static_cast<const std::function<void()>*>(w))();
        return nullptr;
    };
    if (pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&work)) != 0) std::abort();
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}
