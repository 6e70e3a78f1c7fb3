// Sound written to a WAV file: a header that says what follows, samples rounded and clipped, failures told.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/WavWriter.h"

namespace ovalon::test {
namespace {

// Puts four bytes together lowest first: 22050 is stored as 22 56 00 00 in hex. The cast to
// unsigned char comes first because plain char may be signed, and a byte from 0x80 up would then
// fill the higher bits with ones.
uint32_t U32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
int16_t S16(const std::string& b, size_t at) {
  // The last cast restores the sign: bytes 01 80 make 0x8001, which is -32767.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned char>(b[at])) |
                              static_cast<uint16_t>(static_cast<unsigned char>(b[at + 1])) << 8);
}

TEST(WavWriter, WritesAHeaderAndRoundedClippedSamples) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("ovalon-wav-" + std::to_string(::getpid()) + ".wav")).string();
  WavWriter wav;
  std::string error;
  ASSERT_TRUE(wav.Open(path, 2, 22050, &error)) << error;
  // Two stereo frames here and one in the next block: six samples, three frames, 12 bytes of data.
  const std::vector<float> first{0.0f, 1.0f, -1.0f, 0.5f};
  const std::vector<float> second{2.0f, -3.0f};
  EXPECT_TRUE(wav.Write(first));
  EXPECT_TRUE(wav.Write(second));
  EXPECT_EQ(wav.frames(), 3);
  ASSERT_TRUE(wav.Close(&error)) << error;

  std::ifstream in(path, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), {});
  std::filesystem::remove(path);
  ASSERT_EQ(b.size(), 44u + 12u);
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  // This size leaves out the first eight bytes of the file: 44 + 12 - 8 = 48.
  EXPECT_EQ(U32(b, 4), 36u + 12u);
  EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(U32(b, 24), 22050u);           // rate
  EXPECT_EQ(U32(b, 28), 22050u * 4u);      // bytes per second
  EXPECT_EQ(S16(b, 22), 2);                // channels
  EXPECT_EQ(S16(b, 34), 16);               // bits
  EXPECT_EQ(b.substr(36, 4), "data");
  EXPECT_EQ(U32(b, 40), 12u);
  // Full scale is 32767 both ways, so -1 gives -32767. 0.5 gives 16383.5, rounded to 16384; 2 and
  // -3 are clipped to the ends.
  const int16_t expected[] = {0, 32767, -32767, 16384, 32767, -32767};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(S16(b, 44 + 2 * i), expected[i]) << i;
}

TEST(WavWriter, AFileThatCannotBeWrittenIsReported) {
  WavWriter wav;
  std::string error;
  EXPECT_FALSE(wav.Open("/nonexistent-folder/sound.wav", 2, 44100, &error));
  EXPECT_NE(error.find("/nonexistent-folder/sound.wav"), std::string::npos);
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // /dev/full opens normally but refuses data as if the disk were full, so the failure comes after
  // Open.
  ASSERT_TRUE(wav.Open("/dev/full", 2, 44100, &error)) << error;
  const std::vector<float> second(2 * 44100, 0.25f);
  // The result is ignored because buffering may hide the failure for a while; Close has to report
  // it.
  wav.Write(second);
  error.clear();
  EXPECT_FALSE(wav.Close(&error));
  EXPECT_NE(error.find("could not write"), std::string::npos) << error;
}

}  // namespace
}  // namespace ovalon::test
