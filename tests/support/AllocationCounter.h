#pragma once
// Counts heap allocations (global operator new) made by the current thread while a Scope is alive.
// Linking the test support library replaces the global operator new/delete with a counting version that
// costs one thread-local check when no Scope is armed.
#include <cstdint>

namespace ovalon::test {

class AllocationCounter {
 public:
  class Scope {
   public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    // Allocations by this thread since the scope was created.
    int64_t count() const;

   private:
    int64_t m_start;
  };
  // Allocations counted on this thread while any scope was armed (monotonic).
  static int64_t total();
};

}  // namespace ovalon::test
