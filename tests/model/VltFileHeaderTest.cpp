#include <gtest/gtest.h>

#include <cstring>

#include "foundation/KwScrambler.h"
#include "model/base/VltFileError.h"
#include "model/base/VltFileHeader.h"

namespace {

VltFileHeader MakeHeader(const char* identity, const char* password, bool scramble) {
  VltFileHeader h;
  h.bytes[0] = 0xF0;  // 496
  h.bytes[1] = 0x01;
  h.bytes[4] = VltFileHeader::kLegacyLayer;
  std::memcpy(h.bytes.data() + 16, identity, std::strlen(identity));
  h.bytes[32] = 5;
  std::memcpy(h.bytes.data() + 240, password, std::strlen(password));
  h.bytes[304] = 3;
  if (scramble) KwScrambleBytes(h.bytes.data() + 16, 480, VltFileHeader::kHeaderKey);
  const uint32_t sum = VltFileHeader::Checksum(h.bytes.data() + 16, 480);
  for (int i = 0; i < 4; ++i) h.bytes[8 + size_t(i)] = uint8_t(sum >> (8 * i));
  return h;
}

}  // namespace

TEST(VltFileHeader, ChecksumRotatesEachByteByItsIndexAndWeightsIt) {
  uint8_t bytes[9] = {};
  bytes[1] = 0x80;
  EXPECT_EQ(VltFileHeader::Checksum(bytes, 9), 514u);
  bytes[1] = 0;
  bytes[8] = 0x01;
  EXPECT_EQ(VltFileHeader::Checksum(bytes, 9), 2313u);
  bytes[0] = 7;  // index 0: no rotation, weight 1
  EXPECT_EQ(VltFileHeader::Checksum(bytes, 9), 2320u);
}

TEST(VltFileHeader, CheckAcceptsAndRefusesAsTheIdentityAndPasswordSay) {
  struct Case {
    const char* what;
    const char* identity;
    const char* stored;
    bool scrambled;
    const char* offered;
    int result;
    int32_t error;
  } cases[] = {
      {"plain Ver5", "VT-Veltras Ver5", "", false, nullptr, 1, 0},
      {"plain Ver4", "VT-Veltras Ver4", "", false, nullptr, 1, 0},
      {"plain Ver5, password ignored", "VT-Veltras Ver5", "pw", false, "other", 1, 0},
      {"other identity, no password", "Something", "", false, nullptr, 1, 0},
      {"other identity, password stored", "Something", "pw", false, nullptr, 0, kVltErrPassword},
      {"protected, none offered", "VT-Veltras Ver5", "pw", true, nullptr, 0, kVltErrPassword},
      {"protected, empty offered", "VT-Veltras Ver5", "pw", true, "", 0, kVltErrPassword},
      {"protected, right password", "VT-Veltras Ver5", "pw", true, "pw", 1, 0},
      {"protected, wrong password", "VT-Veltras Ver5", "pw", true, "pX", 0, kVltErrPassword},
      {"protected, empty stored", "VT-Veltras Ver5", "", true, "any", 1, 0},
      {"protected Ver4", "VT-Veltras Ver4", "pw", true, "pw", 0, kVltErrPassword},
  };
  for (const Case& c : cases) {
    VltFileHeader h = MakeHeader(c.identity, c.stored, c.scrambled);
    const auto before = h.bytes;
    int32_t error = 0;
    EXPECT_EQ(h.Check(&error, c.offered), c.result) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    if (c.result == 0) {
      EXPECT_EQ(h.bytes, before) << c.what;  // a refused header stays as it was
    }
    if (c.result == 1 && c.scrambled) {
      EXPECT_EQ(h.GetIdentity(), "VT-Veltras Ver5") << c.what;
    }
  }
}

TEST(VltFileHeader, SizeOrChecksumWrongGives1001) {
  VltFileHeader h = MakeHeader("VT-Veltras Ver5", "", false);
  h.bytes[400] ^= 1;
  int32_t error = 0;
  EXPECT_EQ(h.Check(&error, nullptr), 0);
  EXPECT_EQ(error, kVltErrBadLegacyHeader);
  h = MakeHeader("VT-Veltras Ver5", "", false);
  h.bytes[0] = 0x60;
  EXPECT_EQ(h.Check(&error, nullptr), 0);
  EXPECT_EQ(error, kVltErrBadLegacyHeader);
}

TEST(VltFileHeader, FieldsReadAtTheirOffsets) {
  VltFileHeader h = MakeHeader("VT-Veltras Ver5", "", false);
  EXPECT_EQ(h.GetHeaderSize(), 496u);
  EXPECT_EQ(h.GetKind(), 1u);
  EXPECT_EQ(h.GetVersion(), 5);
  EXPECT_EQ(h.GetStamp().b0, 3);
  EXPECT_EQ(h.CompareStamp(FileStamp{3, 0, 0, 0, 0}), 0);
  EXPECT_EQ(h.CompareStamp(FileStamp{4, 0, 0, 0, 0}), -1);
}
