// VKB_OWN_ALLOCATOR is defined when the test program runs under
// AddressSanitizer, whose allocator keeps a heap of its own: glibc's
// thresholds, trimming and reuse of freed pages do not apply there.
#ifndef VKB_TESTS_OWNALLOCATOR_H
#define VKB_TESTS_OWNALLOCATOR_H

#if defined(__SANITIZE_ADDRESS__)
#define VKB_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VKB_OWN_ALLOCATOR 1
#endif
#endif

#endif
