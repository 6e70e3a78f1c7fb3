// Bullet's memory. Bullet allocates and frees small blocks while it runs (tree nodes as objects move between
// its broadphase trees, contact manifolds as pairs come and go). Small blocks are kept on free lists by size
// class and handed out again (a list that runs dry is refilled in a batch), so a steady run stops
// allocating once every list has been filled; larger
// blocks go straight to the global allocator. Everything goes through operator new, so allocation counts
// see Bullet too. Installed before main, ahead of any Bullet object.
#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

#include "engine/physics/internal/PhysicsProxies.h"

namespace ovalon::physics {
namespace {

constexpr std::size_t kHeader = 16;     // keeps the payload 16-byte aligned
constexpr std::size_t kClassBytes = 32;
constexpr uint32_t kClasses = 16;       // blocks up to 512 bytes, header included
constexpr uint32_t kLarge = 0xFFFFFFFFu;
constexpr uint32_t kMinRefill = 16;     // blocks a class gets at least when it runs dry

struct FreeBlock {
  FreeBlock* next;
};

FreeBlock* g_free[kClasses] = {};
uint32_t g_made[kClasses] = {};  // blocks of each class made so far
std::mutex g_mutex;

// A class that runs dry gets as many new blocks as it has made so far (at least kMinRefill), so that a run's
// biggest pile-up yet (more pairs, manifolds and tree nodes at once than ever) still finds blocks waiting.
// Called with the lock held; returns one of the new blocks.
unsigned char* Refill(uint32_t sizeClass) {
  const uint32_t count = g_made[sizeClass] < kMinRefill ? kMinRefill : g_made[sizeClass];
  const std::size_t bytes = (sizeClass + 1) * kClassBytes;
  for (uint32_t i = 1; i < count; ++i) {
    auto* block = static_cast<FreeBlock*>(::operator new(bytes));
    block->next = g_free[sizeClass];
    g_free[sizeClass] = block;
  }
  g_made[sizeClass] += count;
  return static_cast<unsigned char*>(::operator new(bytes));
}

void* Allocate(std::size_t size) {
  std::size_t total = size + kHeader;
  uint32_t sizeClass = static_cast<uint32_t>((total + kClassBytes - 1) / kClassBytes - 1);
  unsigned char* raw = nullptr;
  if (sizeClass < kClasses) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (FreeBlock* block = g_free[sizeClass]) {
      g_free[sizeClass] = block->next;
      raw = reinterpret_cast<unsigned char*>(block);
    } else {
      raw = Refill(sizeClass);
    }
  } else {
    sizeClass = kLarge;
    raw = static_cast<unsigned char*>(::operator new(total));
  }
  *reinterpret_cast<uint32_t*>(raw) = sizeClass;
  return raw + kHeader;
}

void Free(void* block) {
  if (!block) return;
  unsigned char* raw = static_cast<unsigned char*>(block) - kHeader;
  uint32_t sizeClass = *reinterpret_cast<uint32_t*>(raw);
  if (sizeClass == kLarge) {
    ::operator delete(raw);
    return;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  auto* free = reinterpret_cast<FreeBlock*>(raw);
  free->next = g_free[sizeClass];
  g_free[sizeClass] = free;
}

const bool g_installed = [] {
  btAlignedAllocSetCustom(&Allocate, &Free);
  return true;
}();

}  // namespace

bool BulletMemoryInstalled() { return g_installed; }

}  // namespace ovalon::physics
