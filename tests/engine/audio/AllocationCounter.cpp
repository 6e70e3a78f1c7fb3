/*
 * Replaces the global new and delete operators so that a test can count the heap allocations its
 * own thread makes. The replaced forms of new go through two helpers, which raise a per-thread
 * tally while at least one counter is alive. A counter remembers the tally at its construction and
 * reports the growth since then; frees are not subtracted.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local int64_t t_allocations = 0;
// A depth, not a flag, so destroying a nested counter leaves the outer one counting.
thread_local int t_counting = 0;

void* Allocate(std::size_t size) {
  if (t_counting > 0) ++t_allocations;
  // malloc(0) may return null, which the next line would take for exhausted memory.
  if (size == 0) size = 1;
  if (void* p = std::malloc(size)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  if (t_counting > 0) ++t_allocations;
  std::size_t a = static_cast<std::size_t>(align);
  // aligned_alloc wants a multiple of the alignment: 100 bytes at 64 become 163 / 64 * 64 = 128.
  std::size_t rounded = (size + a - 1) / a * a;
  if (void* p = std::aligned_alloc(a, rounded ? rounded : a)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try { return Allocate(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try { return Allocate(size); } catch (...) { return nullptr; }
}
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace ovalon::test {

AllocationCounter::AllocationCounter() : m_start(t_allocations) { ++t_counting; }
AllocationCounter::~AllocationCounter() { --t_counting; }
int64_t AllocationCounter::count() const { return t_allocations - m_start; }

}  // namespace ovalon::test
