/*
 * Writes a dictionary as a binary-formatter stream in one pass. WriteNrbfDictionary emits the
 * header, the root object, the comparer and, unless the dictionary is empty, the array of pairs,
 * followed by the end record. Out appends the basic encodings to the caller's buffer, and
 * StringWriter decides whether a text is written in full or as a reference. Pairs and texts draw
 * their ids from one shared counter, so the order of the calls determines the ids in the stream.
 */
#include <cstring>
#include <string>
#include <string_view>

#include "game/data/Nrbf.h"

namespace ovalon {

namespace nrbf {

namespace {
const std::string& DictionaryName() {
  static const std::string name = std::string("System.Collections.Generic.Dictionary`2[[System.String, ") +
                                  kMscorlib + "],[System.Object, " + kMscorlib + "]]";
  return name;
}
const std::string& ComparerName() {
  static const std::string name =
      std::string("System.Collections.Generic.GenericEqualityComparer`1[[System.String, ") + kMscorlib + "]]";
  return name;
}
const std::string& PairName() {
  static const std::string name = std::string("System.Collections.Generic.KeyValuePair`2[[System.String, ") +
                                  kMscorlib + "],[System.Object, " + kMscorlib + "]]";
  return name;
}

bool IsPrime(int64_t candidate) {
  // An even number is settled here, so the loop needs to try odd divisors only, up to the square
  // root.
  if ((candidate & 1) == 0) return candidate == 2;
  for (int64_t divisor = 3; divisor * divisor <= candidate; divisor += 2)
    if (candidate % divisor == 0) return false;
  return true;
}

int64_t GetPrime(int64_t min) {
  static constexpr int32_t kPrimes[] = {
      3,      7,      11,     17,     23,     29,     37,      47,      59,      71,      89,      107,
      131,    163,    197,    239,    293,    353,    431,     521,     631,     761,     919,     1103,
      1327,   1597,   1931,   2333,   2801,   3371,   4049,    4861,    5839,    7013,    8419,    10103,
      12143,  14591,  17519,  21023,  25229,  30293,  36353,   43627,   52361,   62851,   75431,   90523,
      108631, 130363, 156437, 187751, 225307, 270371, 324449,  389357,  467237,  560689,  672827,  807403,
      968897, 1162687, 1395263, 1674319, 2009191, 2411033, 2893249, 3471899, 4166287, 4999559, 5999471, 7199369};
  // The table ascends, so the first entry that is large enough is also the smallest.
  for (int32_t p : kPrimes)
    if (p >= min) return p;
  // min | 1 makes the start odd, and the step of 2 keeps it odd. Primes that are one more than a
  // multiple of 101 are passed over.
  for (int64_t i = min | 1; i < 0x7FFFFFFF; i += 2)
    if (IsPrime(i) && (i - 1) % 101 != 0) return i;
  return min;
}
}  // namespace

int32_t HashSizeAfterAdds(size_t count) {
  int64_t size = 0;
  // The size grows only when an addition finds the table full. Four additions give 7: the first
  // sets 3, and the fourth (n = 3) asks for a prime of at least 6. No additions give 0.
  for (size_t n = 0; n < count; ++n) {
    if (size == 0) size = GetPrime(0);
    else if (static_cast<int64_t>(n) == size) size = GetPrime(2 * size);
  }
  return static_cast<int32_t>(size);
}

}  // namespace nrbf

namespace {

class Out {
 public:
  explicit Out(std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
  void Byte(uint8_t b) { m_bytes.push_back(b); }
  void I32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                    static_cast<uint8_t>(u >> 24)};
    m_bytes.insert(m_bytes.end(), b, b + 4);
  }
  template <typename T>
  void Raw(T v) {
    uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));  // the stream is little-endian, like every machine the game runs on
    m_bytes.insert(m_bytes.end(), b, b + sizeof(T));
  }
  void String(std::string_view s) {
    uint32_t n = static_cast<uint32_t>(s.size());
    // Seven bits per byte, lowest group first, with the top bit set while more follow: 300 becomes
    // 0xAC 0x02. An empty text is the single byte 0.
    while (n >= 0x80) {
      Byte(static_cast<uint8_t>(n | 0x80));
      n >>= 7;
    }
    Byte(static_cast<uint8_t>(n));
    m_bytes.insert(m_bytes.end(), s.begin(), s.end());
  }

 private:
  std::vector<uint8_t>& m_bytes;
};

// Object ids as the platform's formatter hands them out: one counter, advanced by every identity look-up
// except a repeated look-up of the object looked up just before (pairs, being values, do not count as looked
// up); the pairs take the negated counter; every empty text is the one shared empty-string object.
class StringWriter {
 public:
  StringWriter(Out& out, int32_t& counter) : m_out(out), m_counter(counter) {}
  void Write(const std::string& s) {
    // No id is used up here. Pairs and number values do not pass through this class, so an empty
    // value followed by an empty key in the next pair also counts as repeated.
    if (s.empty() && m_previousWasEmpty) {  // the same object as the one just looked up
      Reference(m_emptyId);
      return;
    }
    // The id is taken even if a reference is written below, which leaves a gap. With "a" and "b"
    // both mapped to empty texts, the pairs are -4 and -7, the keys 5 and 8, the first empty text
    // is 6, and the second takes 9 but is written as a reference to 6.
    int32_t id = m_counter++;
    if (s.empty() && m_emptyId != 0) {
      Reference(m_emptyId);
      m_previousWasEmpty = true;
      return;
    }
    // Equal texts that are not empty are still written in full each time, each under its own id.
    m_out.Byte(nrbf::BinaryObjectString);
    m_out.I32(id);
    m_out.String(s);
    m_previousWasEmpty = s.empty();
    if (s.empty()) m_emptyId = id;
  }

 private:
  void Reference(int32_t id) {
    m_out.Byte(nrbf::MemberReference);
    m_out.I32(id);
  }
  Out& m_out;
  int32_t& m_counter;
  int32_t m_emptyId = 0;
  bool m_previousWasEmpty = false;
};

}  // namespace

void WriteNrbfDictionary(const SaveDictionary& dictionary, std::vector<uint8_t>& bytes) {
  using namespace nrbf;
  bytes.clear();
  Out out(bytes);
  const bool hasPairs = !dictionary.empty();

  out.Byte(SerializedStreamHeader);
  out.I32(1);   // root id
  out.I32(-1);  // header id
  out.I32(1);   // major version
  out.I32(0);   // minor version

  out.Byte(SystemClassWithMembersAndTypes);
  out.I32(1);
  out.String(DictionaryName());
  // An empty dictionary has no KeyValuePairs member. The names, type codes, type details and
  // values below must all leave it out together, or the reader loses its place.
  out.I32(hasPairs ? 4 : 3);
  out.String("Version");
  out.String("Comparer");
  out.String("HashSize");
  if (hasPairs) out.String("KeyValuePairs");
  out.Byte(0);  // primitive
  out.Byte(3);  // system class
  out.Byte(0);
  if (hasPairs) out.Byte(3);
  out.Byte(Int32);
  out.String(ComparerName());
  out.Byte(Int32);
  if (hasPairs) out.String(PairName() + "[]");

  out.I32(static_cast<int32_t>(dictionary.size()));  // version: one per addition
  // References to objects 2 and 3, which follow the root under exactly these ids.
  out.Byte(MemberReference);
  out.I32(2);
  out.I32(HashSizeAfterAdds(dictionary.size()));
  if (hasPairs) {
    out.Byte(MemberReference);
    out.I32(3);
  }

  out.Byte(SystemClassWithMembersAndTypes);
  out.I32(2);
  out.String(ComparerName());
  out.I32(0);

  if (hasPairs) {
    out.Byte(BinaryArray);
    out.I32(3);
    out.Byte(0);  // single-dimensional
    out.I32(1);   // rank
    out.I32(static_cast<int32_t>(dictionary.size()));
    out.Byte(3);  // system class
    out.String(PairName());

    // Ids 1 to 3 belong to the root, the comparer and the array.
    int32_t counter = 4;
    int32_t pairMetadataId = 0;
    StringWriter strings(out, counter);
    for (const auto& [key, value] : dictionary) {
      // The counter is advanced, then its old value negated: the first pair gets -4 and the
      // counter becomes 5.
      int32_t pairId = -counter++;
      // 0 means no pair has been written yet, as real pair ids are negative. The first pair
      // describes the class, and the rest point to its id.
      if (pairMetadataId == 0) {
        pairMetadataId = pairId;
        out.Byte(SystemClassWithMembersAndTypes);
        out.I32(pairId);
        out.String(PairName());
        out.I32(2);
        out.String("key");
        out.String("value");
        out.Byte(1);  // string
        out.Byte(2);  // object
      } else {
        out.Byte(ClassWithId);
        out.I32(pairId);
        out.I32(pairMetadataId);
      }
      strings.Write(key);
      switch (TypeOf(value)) {
        case SaveValueType::Int:
          out.Byte(MemberPrimitiveTyped);
          out.Byte(Int32);
          out.I32(std::get<int32_t>(value));
          break;
        case SaveValueType::Bool:
          out.Byte(MemberPrimitiveTyped);
          out.Byte(Boolean);
          out.Byte(std::get<bool>(value) ? 1 : 0);
          break;
        case SaveValueType::Float:
          out.Byte(MemberPrimitiveTyped);
          out.Byte(Single);
          out.Raw(std::get<float>(value));
          break;
        case SaveValueType::Double:
          out.Byte(MemberPrimitiveTyped);
          out.Byte(Double);
          out.Raw(std::get<double>(value));
          break;
        case SaveValueType::String:
          strings.Write(std::get<std::string>(value));
          break;
      }
    }
  }
  out.Byte(MessageEnd);
}

}  // namespace ovalon
