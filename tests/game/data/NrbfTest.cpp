// The save stream reader and writer on their own: round trips, and a reader that refuses every stream a save
// cannot be, cleanly, whatever the damage.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/data/Nrbf.h"
#include "tests/game/data/SaveTestSupport.h"

namespace ovalon {
namespace {

using savetest::SameEntries;

// Writes dictionary streams record by record, so that a test can get one thing wrong on purpose.
class Stream {
 public:
  std::vector<uint8_t> bytes;

  Stream& U8(uint8_t b) { bytes.push_back(b); return *this; }
  // Low byte first. The cast to unsigned comes before the shift so that negative ids work too: -4
  // is written as FC FF FF FF.
  Stream& I32(int32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
  }
  // Length prefix in groups of 7 bits, lowest group first, with the high bit set while more
  // follow: 200 bytes gives C8 01, 5 bytes gives 05. The length counts bytes, not characters.
  Stream& Str(const std::string& s) {
    uint32_t n = static_cast<uint32_t>(s.size());
    while (n >= 0x80) { U8(static_cast<uint8_t>(n | 0x80)); n >>= 7; }
    U8(static_cast<uint8_t>(n));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  static std::string Lib() { return nrbf::kMscorlib; }
  static std::string DictName(const std::string& valueType = "System.Object") {
    return "System.Collections.Generic.Dictionary`2[[System.String, " + Lib() + "],[" + valueType + ", " + Lib() + "]]";
  }
  static std::string Comparer() {
    return "System.Collections.Generic.GenericEqualityComparer`1[[System.String, " + Lib() + "]]";
  }
  static std::string Pair() {
    return "System.Collections.Generic.KeyValuePair`2[[System.String, " + Lib() + "],[System.Object, " + Lib() + "]]";
  }

  // Record 0 names object 1 as the root, then header id -1 and format version 1.0. The id must
  // match the one Root() writes.
  Stream& Header() { return U8(0).I32(1).I32(-1).I32(1).I32(0); }
  // Object 1, the dictionary itself. It refers ahead to object 2 (the comparer) and object 3 (the
  // pair array), so a valid stream goes on with ComparerRecord() and Array(). Without pairs the
  // fourth member has to go from the count, the names, the types and the values alike.
  Stream& Root(int32_t hashSize, bool withPairs = true, const std::string& name = DictName(), int32_t version = 2) {
    U8(4).I32(1).Str(name).I32(withPairs ? 4 : 3).Str("Version").Str("Comparer").Str("HashSize");
    if (withPairs) Str("KeyValuePairs");
    // All the type bytes come first (0 a primitive, 3 a system class) and only then the details
    // they call for: 8 for an Int32, a class name for an object.
    U8(0).U8(3).U8(0);
    if (withPairs) U8(3);
    U8(8).Str(Comparer()).U8(8);
    if (withPairs) Str(Pair() + "[]");
    // Member values carry no names here, so they have to follow the order of the names above.
    I32(version).U8(9).I32(2).I32(hashSize);
    if (withPairs) U8(9).I32(3);
    return *this;
  }
  Stream& ComparerRecord() { return U8(4).I32(2).Str(Comparer()).I32(0); }
  // Object 3: one dimension, `length` elements, each a pair. The elements are not part of this
  // record; the caller writes as many pairs as it announced.
  Stream& Array(int32_t length) { return U8(7).I32(3).U8(0).I32(1).I32(length).U8(3).Str(Pair()); }
  // Declares the pair class and opens its first instance. Type bytes 1 and 2 stand for a string
  // and an object, so the next two records must be the key and the value.
  Stream& PairFull(int32_t id) { return U8(4).I32(id).Str(Pair()).I32(2).Str("key").Str("value").U8(1).U8(2); }
  // A further pair that borrows the class layout from the object with id `metadata`, which must
  // come earlier in the stream. Key and value follow as after PairFull().
  Stream& PairRef(int32_t id, int32_t metadata) { return U8(1).I32(id).I32(metadata); }
  Stream& Text(int32_t id, const std::string& s) { return U8(6).I32(id).Str(s); }
  Stream& Ref(int32_t id) { return U8(9).I32(id); }
  // A primitive with its type in front, the second 8 being Int32. It takes no object id, which is
  // why the ids around it have no gap for it.
  Stream& Int(int32_t v) { return U8(8).U8(8).I32(v); }
  Stream& End() { return U8(11); }
};

// {"a": 5, "b": "x"} as the formatter writes it.
Stream TwoEntries() {
  // Left without its end record on purpose: callers add End() themselves, leave it out, or write
  // more after it. The ids run -4, 5, -6, 7, 8 because the number 5 uses none.
  Stream s;
  s.Header().Root(3).ComparerRecord().Array(2);
  s.PairFull(-4).Text(5, "a").Int(5);
  s.PairRef(-6, -4).Text(7, "b").Text(8, "x");
  return s;
}

// The same two entries with the second value replaced by `value`.
void TwoEntriesWith(Stream& s, const std::function<void(Stream&)>& value) {
  s.Header().Root(3).ComparerRecord().Array(2);
  s.PairFull(-4).Text(5, "a").Int(5);
  s.PairRef(-6, -4).Text(7, "b");
  // Everything around this call is valid, so a refusal can be put down to the value alone.
  value(s);
  s.End();
}

TEST(NrbfTest, RoundTripKeepsEveryValueAndTheOrder) {
  SaveDictionary d = savetest::EveryTypeDictionary();
  EXPECT_TRUE(SameEntries(ReadNrbfDictionary(WriteNrbfDictionary(d)), d));
  EXPECT_TRUE(SameEntries(ReadNrbfDictionary(WriteNrbfDictionary(SaveDictionary())), SaveDictionary()));
}

// A round trip cannot show a mistake that reader and writer share; comparing bytes with a stream
// built by hand can. It also proves the builder's baseline valid, which the refusal cases rely on.
TEST(NrbfTest, HandWrittenStreamMatchesTheWriter) {
  Stream s = TwoEntries();
  s.End();
  SaveDictionary d;
  d.Add("a", 5);
  d.Add("b", std::string("x"));
  EXPECT_EQ(s.bytes, WriteNrbfDictionary(d));  // the builder below speaks the same stream
  EXPECT_TRUE(SameEntries(ReadNrbfDictionary(s.bytes), d));
}

TEST(NrbfTest, ReaderAcceptsWhatOtherWritersMayProduce) {
  // A repeated text written once and referenced, a null comparer, and an empty dictionary that once held
  // entries (buckets but no pairs).
  Stream shared;
  shared.Header().Root(3).ComparerRecord().Array(2);
  // "same" gets id 6 here, so the second pair can name it with Ref(6), and the ids after it move
  // up by one to -7 and 8.
  shared.PairFull(-4).Text(5, "a").Text(6, "same");
  shared.PairRef(-7, -4).Text(8, "b").Ref(6).End();
  SaveDictionary d = ReadNrbfDictionary(shared.bytes);
  EXPECT_EQ(std::get<std::string>(*d.Find("b")), "same");

  Stream cleared;
  cleared.Header().Root(3).ComparerRecord().Array(0).End();
  EXPECT_TRUE(ReadNrbfDictionary(cleared.bytes).empty());
}

TEST(NrbfTest, ReaderRefusesWhatASaveCannotHold) {
  struct Case {
    const char* name;
    std::function<void(Stream&)> build;
  };
  // Most cases take a valid stream and spoil one thing. In "text longer than the data" the prefix
  // FF FF 7F means 2,097,151 bytes, with none behind it.
  const std::vector<Case> cases = {
      {"not a stream", [](Stream& s) { s.U8(0x42).I32(1); }},
      {"wrong version", [](Stream& s) { s.U8(0).I32(1).I32(-1).I32(2).I32(0); }},
      {"another dictionary type",
       [](Stream& s) { s.Header().Root(3, true, Stream::DictName("System.Int32")).ComparerRecord().Array(0).End(); }},
      {"a hashtable",
       [](Stream& s) { s.Header().Root(3, true, "System.Collections.Hashtable").ComparerRecord().Array(0).End(); }},
      {"a user class from a library", [](Stream& s) { s.Header().U8(12).I32(2).Str("Game, Version=1.0.0.0"); }},
      {"int64 value", [](Stream& s) { TwoEntriesWith(s, [](Stream& t) { t.U8(8).U8(9).I32(1).I32(0); }); }},
      {"decimal value", [](Stream& s) { TwoEntriesWith(s, [](Stream& t) { t.U8(8).U8(5).Str("1.5"); }); }},
      {"null value", [](Stream& s) { TwoEntriesWith(s, [](Stream& t) { t.U8(10); }); }},
      {"nested object value",
       [](Stream& s) { TwoEntriesWith(s, [](Stream& t) { t.U8(4).I32(9).Str("System.Version").I32(0); }); }},
      {"array value", [](Stream& s) { TwoEntriesWith(s, [](Stream& t) { t.U8(15).I32(9).I32(1).U8(8).I32(1); }); }},
      {"reference to a text not yet written",
       [](Stream& s) { TwoEntriesWith(s, [](Stream& t) { t.Ref(99); }); }},
      {"reference to a pair", [](Stream& s) { TwoEntriesWith(s, [](Stream& t) { t.Ref(-4); }); }},
      {"duplicate key",
       [](Stream& s) {
         s.Header().Root(3).ComparerRecord().Array(2);
         // The two key texts have different ids, 5 and 7, so it is the repeated key that must be
         // refused and not a repeated id.
         s.PairFull(-4).Text(5, "a").Int(1).PairRef(-6, -4).Text(7, "a").Int(2).End();
       }},
      {"null key",
       [](Stream& s) { s.Header().Root(3).ComparerRecord().Array(1).PairFull(-4).U8(10).Int(1).End(); }},
      {"duplicate object id",
       [](Stream& s) {
         s.Header().Root(3).ComparerRecord().Array(2);
         // The reverse of the case above: the keys differ, but both texts claim id 5.
         s.PairFull(-4).Text(5, "a").Int(1).PairRef(-6, -4).Text(5, "b").Int(2).End();
       }},
      {"pair metadata never declared",
       [](Stream& s) { s.Header().Root(3).ComparerRecord().Array(1).PairRef(-4, -40).Text(5, "a").Int(1).End(); }},
      {"array longer than the data",
       [](Stream& s) { s.Header().Root(3).ComparerRecord().Array(0x7FFFFFFF).End(); }},
      {"negative array length", [](Stream& s) { s.Header().Root(3).ComparerRecord().Array(-1).End(); }},
      {"text longer than the data",
       [](Stream& s) { s.Header().Root(3).ComparerRecord().Array(1).PairFull(-4).U8(6).I32(5).U8(0xFF).U8(0xFF).U8(0x7F); }},
      {"length prefix of six bytes",
       [](Stream& s) {
         s.Header().Root(3).ComparerRecord().Array(1).PairFull(-4).U8(6).I32(5);
         // Every 0x80 announces another byte. Five groups of 7 bits already cover a 32-bit length,
         // so the sixth byte can belong to no valid prefix.
         for (int i = 0; i < 6; ++i) s.U8(0x80);
       }},
      {"pairs missing", [](Stream& s) { s.Header().Root(3).ComparerRecord().End(); }},
      {"comparer missing", [](Stream& s) { s.Header().Root(3).Array(0).End(); }},
      {"size but no pairs", [](Stream& s) { s.Header().Root(3, false).ComparerRecord().End(); }},
      {"pairs but no size",
       [](Stream& s) { s.Header().Root(0).ComparerRecord().Array(1).PairFull(-4).Text(5, "a").Int(1).End(); }},
      {"comparer with members",
       [](Stream& s) {
         // Well formed as a record: one Boolean member with the value 1. It has to fail for what
         // it is, not for how it is written.
         s.Header().Root(3).U8(4).I32(2).Str("System.OrdinalComparer").I32(1).Str("_ignoreCase").U8(0).U8(1).U8(1);
         s.Array(0).End();
       }},
      {"two-dimensional pairs",
       [](Stream& s) { s.Header().Root(3).ComparerRecord().U8(7).I32(3).U8(2).I32(2).I32(1).I32(1).U8(3).Str(Stream::Pair()); }},
      {"unknown record", [](Stream& s) { s.Header().Root(3).ComparerRecord().U8(0x16).End(); }},
      {"no end", [](Stream& s) { TwoEntries().bytes.swap(s.bytes); }},
      {"data after the end",
       [](Stream& s) {
         s = TwoEntries();
         s.End().U8(0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stream s;
    c.build(s);
    // Only NrbfError will do. An allocation failure from the huge array length, for instance,
    // would fail the case.
    EXPECT_THROW(ReadNrbfDictionary(s.bytes), NrbfError);
  }
}

TEST(NrbfTest, EveryTruncationAndEverySingleByteChangeFailsCleanly) {
  SaveDictionary d = savetest::EveryTypeDictionary();
  const std::vector<uint8_t> good = WriteNrbfDictionary(d);
  // Stops one short of the full size, since the whole stream is valid. The empty prefix is
  // included.
  for (size_t n = 0; n < good.size(); ++n) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_THROW(ReadNrbfDictionary(cut), NrbfError) << "prefix of " << n << " bytes";
  }
  // A changed byte may still give a valid dictionary (inside a text, an id, a number); it never crashes or
  // hangs, and what it gives is still a dictionary of the same shape that writes and reads back the same.
  auto types = [](const SaveDictionary& dict) {
    // One digit per entry, the index of the type its value holds, so equal strings mean the same
    // number of entries with the same types in the same order.
    std::string t;
    for (const auto& entry : dict) t += static_cast<char>('0' + entry.second.index());
    return t;
  };
  for (size_t i = 0; i < good.size(); ++i) {
    // Flips the lowest bit, the highest bit and all bits: 0x08 becomes 0x09, 0x88 and 0xF7.
    for (uint8_t x : {uint8_t{0x01}, uint8_t{0x80}, uint8_t{0xFF}}) {
      std::vector<uint8_t> bad = good;
      bad[i] ^= x;
      try {
        SaveDictionary got = ReadNrbfDictionary(bad);
        EXPECT_EQ(types(got), types(d)) << "byte " << i << " ^ " << int{x};
        // Compared with itself after another round trip, not with `d`, because the changed byte
        // may have altered a key or a value.
        EXPECT_TRUE(SameEntries(ReadNrbfDictionary(WriteNrbfDictionary(got)), got));
      } catch (const NrbfError&) {
      }
    }
  }
}

}  // namespace
}  // namespace ovalon
