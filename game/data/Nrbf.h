#pragma once
// The save's serialisation: a binary-formatter stream (MS-NRBF) of a generic dictionary from string to object
// whose values are boxed Int32, Boolean, Single, Double or String, written record for record the way the
// platform's own binary formatter writes a freshly built dictionary, and read back strictly: anything a save
// cannot hold is refused with NrbfError. The reader is a flat loop (no recursion), linear in time and in
// memory in the size of its input.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "game/data/SaveValue.h"

namespace ovalon {

class NrbfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace nrbf {

// Record types and primitive types used by the dictionary stream.
enum RecordType : uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembersAndTypes = 4,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
};
enum PrimitiveType : uint8_t { Boolean = 1, Double = 6, Int32 = 8, Single = 11 };

inline constexpr const char* kMscorlib =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

// The bucket count the platform's dictionary has after `count` additions to a new dictionary.
int32_t HashSizeAfterAdds(size_t count);

}  // namespace nrbf

// Appends the stream to `out` (which is cleared first).
void WriteNrbfDictionary(const SaveDictionary& dictionary, std::vector<uint8_t>& out);
inline std::vector<uint8_t> WriteNrbfDictionary(const SaveDictionary& dictionary) {
  std::vector<uint8_t> out;
  WriteNrbfDictionary(dictionary, out);
  return out;
}

// Throws NrbfError for anything but a complete dictionary stream of the five value types.
SaveDictionary ReadNrbfDictionary(std::span<const uint8_t> bytes);

}  // namespace ovalon
