/*
 * Turns the bytes of a save stream back into a dictionary, or throws NrbfError at the first thing
 * that does not fit. In is a cursor that checks the remaining length before it reads.
 * DictionaryReader uses it in stream order: header, root object, then the comparer and pair array
 * the root refers to, up to the end record. The ids found in the root decide which later records
 * are accepted, and the id tables let pairs and texts refer back to earlier ones. Texts stay views
 * into the input until they enter the result, so the input must stay alive throughout.
 */
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "game/data/Nrbf.h"

namespace ovalon {

namespace {

using namespace nrbf;

[[noreturn]] void Fail(const std::string& what) { throw NrbfError("Invalid save stream: " + what); }

class In {
 public:
  explicit In(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
  size_t remaining() const { return m_bytes.size() - m_pos; }
  uint8_t Byte() {
    Need(1);
    return m_bytes[m_pos++];
  }
  int32_t I32() {
    Need(4);
    // Assembled from the least significant byte in unsigned arithmetic, so the host's byte order
    // does not matter and no shift reaches a sign bit.
    uint32_t u = static_cast<uint32_t>(m_bytes[m_pos]) | static_cast<uint32_t>(m_bytes[m_pos + 1]) << 8 |
                 static_cast<uint32_t>(m_bytes[m_pos + 2]) << 16 | static_cast<uint32_t>(m_bytes[m_pos + 3]) << 24;
    m_pos += 4;
    return static_cast<int32_t>(u);
  }
  template <typename T>
  T Raw() {
    Need(sizeof(T));
    T v;
    // Copied with memcpy because the position in the stream need not be aligned for T. The bytes
    // are taken in the host's order.
    std::memcpy(&v, m_bytes.data() + m_pos, sizeof(T));
    m_pos += sizeof(T);
    return v;
  }
  // A length-prefixed UTF-8 text: 7-bit groups, at most five bytes, at most INT32_MAX.
  std::string_view String() {
    uint32_t length = 0;
    for (int shift = 0;; shift += 7) {
      if (shift > 28) Fail("text length too long");
      uint8_t b = Byte();
      // The fifth byte may hold only bits 28 to 30. The mask 0xF8 refuses higher bits and also the
      // continuation bit, so a sixth byte is not read.
      if (shift == 28 && (b & 0xF8) != 0) Fail("text length out of range");
      // The lowest group comes first: 0xAC 0x02 gives 44 + (2 << 7) = 300.
      length |= static_cast<uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) break;
    }
    Need(length);
    std::string_view s(reinterpret_cast<const char*>(m_bytes.data() + m_pos), length);
    m_pos += length;
    return s;
  }
  void Expect(uint8_t b, const char* what) {
    if (Byte() != b) Fail(what);
  }
  void ExpectString(std::string_view s, const char* what) {
    if (String() != s) Fail(what);
  }

 private:
  // Compared with the remainder, not as m_pos + n, which could wrap for a large n. m_pos stays
  // within the size, so remaining() cannot wrap either.
  void Need(size_t n) {
    if (n > remaining()) Fail("unexpected end of data");
  }
  std::span<const uint8_t> m_bytes;
  size_t m_pos = 0;
};

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Type names are checked up to the assembly details, so streams of other runtime versions read too.
bool IsGenericOfStringObject(std::string_view name, std::string_view generic) {
  // back() is reached only after the prefix matched, so the name is not empty there. The last test
  // also accepts the array form ending in "[]", which ReadRoot meets as the type of KeyValuePairs.
  return StartsWith(name, generic) && name.find("],[System.Object, ") != std::string_view::npos &&
         name.back() == ']';
}
constexpr std::string_view kDictionaryPrefix = "System.Collections.Generic.Dictionary`2[[System.String, ";
constexpr std::string_view kPairPrefix = "System.Collections.Generic.KeyValuePair`2[[System.String, ";

class DictionaryReader {
 public:
  explicit DictionaryReader(std::span<const uint8_t> bytes) : m_in(bytes) {}

  // Call it once per reader: it uses up the cursor and moves the result out.
  SaveDictionary Read() {
    ReadHeader();
    ReadRoot();
    // An id of 0 means the root held null or had no such member, so the object counts as seen and
    // a record for it is refused. The two records may come in either order, but each only once.
    bool comparerSeen = m_comparerId == 0, arraySeen = m_arrayId == 0;
    for (;;) {
      uint8_t record = m_in.Byte();
      if (record == MessageEnd) break;
      if (record == SystemClassWithMembersAndTypes && !comparerSeen) {
        ReadComparer();
        comparerSeen = true;
      } else if (record == BinaryArray && !arraySeen) {
        ReadPairs();
        arraySeen = true;
      } else {
        Fail("unexpected record " + std::to_string(record));
      }
    }
    if (!comparerSeen || !arraySeen) Fail("referenced object missing");
    if (m_in.remaining() != 0) Fail("data after the end of the stream");
    // This can be judged only after the pairs are read: a hash size of 0 may go with an empty
    // array, but not with pairs.
    if (m_hashSize == 0 && !m_result.empty()) Fail("dictionary size missing");
    return std::move(m_result);
  }

 private:
  void NewId(int32_t id) {
    // Negative ids are accepted, because the writer numbers its pairs downwards from -4. 0 is
    // refused, since in this class it stands for "no object".
    if (id == 0 || !m_ids.insert(id).second) Fail("bad object id");
    m_lastId = id;
  }

  void ReadHeader() {
    m_in.Expect(SerializedStreamHeader, "not a serialized stream");
    m_rootId = m_in.I32();
    m_in.I32();  // header id
    if (m_in.I32() != 1 || m_in.I32() != 0) Fail("unsupported stream version");
  }

  void ReadRoot() {
    m_in.Expect(SystemClassWithMembersAndTypes, "root is not a dictionary");
    int32_t id = m_in.I32();
    if (id != m_rootId || id <= 0) Fail("root id mismatch");
    NewId(id);
    if (!IsGenericOfStringObject(m_in.String(), kDictionaryPrefix)) Fail("root is not a string-to-object dictionary");
    int32_t members = m_in.I32();
    if (members != 3 && members != 4) Fail("unexpected dictionary members");
    m_in.ExpectString("Version", "member Version");
    m_in.ExpectString("Comparer", "member Comparer");
    m_in.ExpectString("HashSize", "member HashSize");
    if (members == 4) m_in.ExpectString("KeyValuePairs", "member KeyValuePairs");
    // After the member names come one type code per member, then the type details in the same
    // order, and only then the values. Code 0 is a primitive, detailed by its primitive type; code
    // 3 is a system class, detailed by its name.
    m_in.Expect(0, "Version type");
    m_in.Expect(3, "Comparer type");
    m_in.Expect(0, "HashSize type");
    if (members == 4) m_in.Expect(3, "KeyValuePairs type");
    m_in.Expect(Int32, "Version type");
    m_in.String();  // the comparer's declared class
    m_in.Expect(Int32, "HashSize type");
    if (members == 4 && !IsGenericOfStringObject(m_in.String(), kPairPrefix)) Fail("KeyValuePairs type");

    m_in.I32();  // version
    m_comparerId = ReadOptionalReference();
    m_hashSize = m_in.I32();
    if (m_hashSize < 0) Fail("negative dictionary size");
    if (members == 4) m_arrayId = ReadOptionalReference();
    if (m_comparerId != 0 && m_comparerId == m_arrayId) Fail("shared reference");
    // With three members m_arrayId stays 0, so such a root can only describe an empty dictionary.
    if (m_hashSize > 0 && m_arrayId == 0) Fail("the keys for this dictionary are missing");
  }

  int32_t ReadOptionalReference() {
    uint8_t record = m_in.Byte();
    if (record == ObjectNull) return 0;
    if (record != MemberReference) Fail("expected a reference");
    int32_t id = m_in.I32();
    if (id <= 0) Fail("bad reference");
    return id;
  }

  // The comparer: any system class without members (the default comparer of strings).
  void ReadComparer() {
    int32_t id = m_in.I32();
    if (id != m_comparerId) Fail("unexpected object");
    NewId(id);
    m_in.String();
    if (m_in.I32() != 0) Fail("unsupported comparer");
  }

  void ReadPairs() {
    int32_t id = m_in.I32();
    if (id != m_arrayId) Fail("unexpected array");
    NewId(id);
    m_in.Expect(0, "array is not single-dimensional");
    if (m_in.I32() != 1) Fail("array rank");
    int32_t length = m_in.I32();
    // Each pair takes at least 13 bytes, which bounds the count by the input before anything is reserved.
    if (length < 0 || static_cast<size_t>(length) > m_in.remaining() / 13) Fail("array length");
    m_in.Expect(3, "array element type");
    if (!IsGenericOfStringObject(m_in.String(), kPairPrefix)) Fail("array element type");
    m_result.reserve(static_cast<size_t>(length));
    // Room for three ids per pair (the pair, its key and a text value) besides those of the root,
    // comparer and array, so the tables need not grow while reading.
    m_ids.reserve(3 * static_cast<size_t>(length) + 4);
    m_strings.reserve(2 * static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i) ReadPair();
  }

  void ReadPair() {
    uint8_t record = m_in.Byte();
    // A pair either carries the full class description or names an earlier pair that did. The
    // first pair must therefore carry it, as there is nothing to refer to yet.
    if (record == SystemClassWithMembersAndTypes) {
      NewId(m_in.I32());
      if (!IsGenericOfStringObject(m_in.String(), kPairPrefix)) Fail("pair type");
      if (m_in.I32() != 2) Fail("pair members");
      m_in.ExpectString("key", "pair member key");
      m_in.ExpectString("value", "pair member value");
      m_in.Expect(1, "pair key type");
      m_in.Expect(2, "pair value type");
      // The metadata id is the pair's own object id.
      m_pairMetadataIds.insert(m_lastId);
    } else if (record == ClassWithId) {
      NewId(m_in.I32());
      if (!m_pairMetadataIds.count(m_in.I32())) Fail("unknown class metadata");
    } else {
      Fail("expected a key-value pair");
    }

    std::string key = ReadString("key");
    SaveValue value;
    // The record byte is consumed here to choose the branch, which is why a text value goes
    // straight to ReadStringBody while the key goes through ReadString. A null value ends in the
    // last branch and is refused.
    uint8_t kind = m_in.Byte();
    if (kind == MemberPrimitiveTyped) {
      switch (m_in.Byte()) {
        case Int32: value = m_in.I32(); break;
        case Boolean: value = m_in.Byte() != 0; break;
        case Single: value = m_in.Raw<float>(); break;
        case Double: value = m_in.Raw<double>(); break;
        default: Fail("unsupported value type");
      }
    } else if (kind == BinaryObjectString || kind == MemberReference) {
      value = std::string(ReadStringBody(kind, "value"));
    } else {
      Fail("unsupported value");
    }
    if (!m_result.Add(std::move(key), std::move(value))) Fail("an item with the same key has already been added");
  }

  std::string ReadString(const char* what) { return std::string(ReadStringBody(m_in.Byte(), what)); }

  std::string_view ReadStringBody(uint8_t record, const char* what) {
    if (record == BinaryObjectString) {
      int32_t id = m_in.I32();
      NewId(id);
      std::string_view s = m_in.String();
      // Kept under its id for later references. Only texts already read can be found, so a forward
      // reference fails.
      m_strings.emplace(id, s);
      return s;
    }
    if (record == MemberReference) {
      auto it = m_strings.find(m_in.I32());
      if (it == m_strings.end()) Fail(std::string("bad reference for a ") + what);
      return it->second;
    }
    Fail(std::string("expected a text for a ") + what);
  }

  struct IdHash {
    size_t operator()(int32_t id) const { return static_cast<size_t>(KeyedHash(int64_t{id})); }
  };
  In m_in;
  int32_t m_rootId = 0, m_comparerId = 0, m_arrayId = 0, m_hashSize = 0, m_lastId = 0;
  std::unordered_set<int32_t, IdHash> m_ids;
  std::unordered_set<int32_t, IdHash> m_pairMetadataIds;
  std::unordered_map<int32_t, std::string_view, IdHash> m_strings;
  SaveDictionary m_result;
};

}  // namespace

SaveDictionary ReadNrbfDictionary(std::span<const uint8_t> bytes) { return DictionaryReader(bytes).Read(); }

}  // namespace ovalon
