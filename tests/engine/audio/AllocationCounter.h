#pragma once
// Counts heap allocations made by the calling thread while a counter lives (audio tests).
#include <cstdint>

namespace ovalon::test {

class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;
  int64_t count() const;

 private:
  int64_t m_start;
};

}  // namespace ovalon::test
