/*
 * Passes a callable through pthread's void pointer to a new thread and joins it before returning.
 */
#include <pthread.h>

#include "platform/stack_thread.h"

namespace korvel::platform {
namespace {

void* runWork(void* work) {
    (*static_cast<const std::function<void()>*>(work))();
    return nullptr;
}

}  // namespace

bool runOnThreadWithStack(std::size_t stackBytes, const std::function<void()>& work) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_t thread;
    const bool created =
        pthread_attr_setstacksize(&attributes, stackBytes) == 0 &&
        pthread_create(&thread, &attributes, &runWork, const_cast<std::function<void()>*>(&work)) == 0;
    pthread_attr_destroy(&attributes);
    if (!created) return false;
    // The thread holds only a pointer to the caller's `work`, so returning before it ends could
    // leave that pointer dangling.
    pthread_join(thread, nullptr);
    return true;
}

}  // namespace korvel::platform
