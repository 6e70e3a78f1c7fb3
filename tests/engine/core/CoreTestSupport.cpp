/*
 * Holds the one journal the core tests share, built on first use.
 */
#include "CoreTestSupport.h"

namespace ovalon::test {
Journal& journal() {
  static Journal j;
  return j;
}
}  // namespace ovalon::test
