/*
 * Replaces the global allocation functions so that a test can count its thread's heap allocations.
 * The operator new forms go through one of two helpers, which raise a thread-local count while a
 * Scope is alive on the calling thread and then take memory from malloc or posix_memalign. A Scope
 * keeps the count it started from and reports the difference. The delete forms only free, so
 * releasing memory does not lower a count.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace ovalon::test {
namespace {
// Only the arming thread counts, so the counter needs no atomics.
thread_local int t_armed = 0;
// Runs on across scopes and is not reset, because live scopes hold start values taken from it.
thread_local int64_t t_count = 0;

inline void Note() {
  if (t_armed) ++t_count;
}

void* Allocate(std::size_t size) {
  Note();
  // malloc(0) may return null, which would be taken for a failure here, so an empty request asks
  // for one byte.
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  Note();
  std::size_t a = static_cast<std::size_t>(align);
  // posix_memalign rejects alignments below the pointer size; with 8-byte pointers, a request for
  // 4 becomes 8.
  if (a < sizeof(void*)) a = sizeof(void*);
  void* p = nullptr;
  if (posix_memalign(&p, a, size ? size : 1) != 0) throw std::bad_alloc();
  return p;
}
}  // namespace

// The armed value is a depth: when an inner scope ends it falls from 2 to 1 and the outer one goes
// on counting. Create and destroy a Scope on the same thread, since both values are thread-local.
AllocationCounter::Scope::Scope() : m_start(t_count) { ++t_armed; }
AllocationCounter::Scope::~Scope() { --t_armed; }
int64_t AllocationCounter::Scope::count() const { return t_count - m_start; }
int64_t AllocationCounter::total() { return t_count; }

}  // namespace ovalon::test

using ovalon::test::Allocate;
using ovalon::test::AllocateAligned;

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // The nothrow forms report failure as null; an exception leaving a noexcept function would end
  // the program.
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(size, align);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(size, align);
  } catch (...) {
    return nullptr;
  }
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
