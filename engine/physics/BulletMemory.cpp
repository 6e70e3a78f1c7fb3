// Bullet's memory. Bullet allocates and frees small blocks while it runs (tree nodes as objects move between
// its broadphase trees, contact manifolds as pairs come and go). Small blocks are kept on free lists by size
// class and handed out again, so a steady run stops allocating once every list has been filled; larger
// blocks go straight to the global allocator. Everything goes through operator new, so allocation counts
// see Bullet too. Installed before main, ahead of any Bullet object.
#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

#include "engine/physics/PhysicsProxies.h"

namespace ovalon::physics {
namespace {

constexpr std::size_t kHeader = 16;     // keeps the payload 16-byte aligned
constexpr std::size_t kClassBytes = 32;
constexpr uint32_t kClasses = 16;       // blocks up to 512 bytes, header included
constexpr uint32_t kLarge = 0xFFFFFFFFu;

struct FreeBlock {
  FreeBlock* next;
};

FreeBlock* g_free[kClasses] = {};
std::mutex g_mutex;

void* Allocate(std::size_t size) {
  std::size_t total = size + kHeader;
  uint32_t sizeClass = static_cast<uint32_t>((total + kClassBytes - 1) / kClassBytes - 1);
  unsigned char* raw = nullptr;
  if (sizeClass < kClasses) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (FreeBlock* block = g_free[sizeClass]) {
      g_free[sizeClass] = block->next;
      raw = reinterpret_cast<unsigned char*>(block);
    }
  } else {
    sizeClass = kLarge;
  }
  if (!raw)
    raw = static_cast<unsigned char*>(::operator new(sizeClass == kLarge ? total : (sizeClass + 1) * kClassBytes));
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
