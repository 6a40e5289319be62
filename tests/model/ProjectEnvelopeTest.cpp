// Encrypted and signed project envelopes: telling the front, the two variants, the password
// checks, chunked deciphering, the body digest and the sign records.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/KwCryptEx.h"
#include "foundation/KwFile.h"
#include "foundation/KwProgress.h"
#include "foundation/KwScrambler.h"
#include "foundation/KwSha1.h"
#include "foundation/KwStartup.h"
#include "model/base/VltSign.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "model/project/legacy/VltProjectEnvelope.h"
#include "platform/KwBinary.h"
#include "platform/Runtime.h"
#include "tests/model/OldProjectFixture.h"
#include "tests/model/ProjectTestFixture.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int32_t kRead = 0;  // the body read as a project

// A version-5 project named "Sealed" with one layer linked by a path relative to the
// envelope's file, padded to `size` bytes.
std::vector<uint8_t> Body(size_t size) {
  trh_test::V5 v5;
  const size_t name = v5.img.End();
  v5.img.Text(name, "Sealed");
  v5.Entry(0, 6, name);
  trh_test::AddLinkedLayers(v5, {"roads.nav"});
  std::vector<uint8_t> body = v5.img.b;
  if (body.size() < size) body.resize(size, 0x5A);
  return body;
}

std::array<uint8_t, 20> Digest(const std::vector<uint8_t>& bytes) {
  std::array<uint8_t, 20> out{};
  KwSha1 sha;
  sha.Add(bytes.data(), bytes.size());
  sha.Finish(out.data());
  return out;
}

void PutFront(KwMemFile& file, const std::array<uint8_t, 20>& digest, const _FILEPTR_S& e0, const _FILEPTR_S& e1) {
  KwBinaryWriter w;
  w.WriteI32(VltCryptFront::kSize);
  for (int i = 0; i < 8; ++i) w.WriteU8(0);
  w.WriteI32(VltCryptFront::kMarker);
  for (uint8_t b : digest) w.WriteU8(b);
  for (int i = 0; i < 16; ++i) w.WriteU8(0);
  e0.Write(w);
  e1.Write(w);
  for (int i = 2; i < 8; ++i) _FILEPTR_S{}.Write(w);
  file.Seek(0, CFile::begin);
  file.Write(w.Buffer().data(), uint32_t(w.Buffer().size()));
}

struct SignedOptions {
  std::string password = "himitsu";
  std::string checkText = kVltProjectCheckTextDefault;
  size_t bodySize = 5000;
  bool flipBodyByte = false;
  bool withSigns = true;
  bool projectBody = true;
};

// A signed envelope built from the layout: front, RC4 check block, the body enciphered
// piece by piece with a fresh key stream per 4 MiB, then the sign records.
std::unique_ptr<KwMemFile> SignedFile(const SignedOptions& o) {
  auto file = std::make_unique<KwMemFile>();
  const std::vector<uint8_t> body = o.projectBody ? Body(o.bodySize) : std::vector<uint8_t>(o.bodySize, 0x11);
  KwCryptEx cipher(o.password.data(), o.password.size());
  std::vector<uint8_t> check(o.checkText.begin(), o.checkText.end());
  cipher._Encrypt(check.data(), uint32_t(check.size()), uint32_t(check.size()));
  file->Seek(VltCryptFront::kSize, CFile::begin);
  _FILEPTR_S e0{int32_t(check.size()), 1, VltCryptFront::kSize};
  file->Write(check.data(), uint32_t(check.size()));
  for (size_t at = 0; at < body.size(); at += kVltCryptChunk) {
    std::vector<uint8_t> piece(body.begin() + at, body.begin() + std::min(body.size(), at + kVltCryptChunk));
    cipher._Encrypt(piece.data(), uint32_t(piece.size()), uint32_t(piece.size()));
    if (o.flipBodyByte && at == 0) piece[piece.size() / 2] ^= 0x40;
    file->Write(piece.data(), uint32_t(piece.size()));
  }
  const int64_t signAt = int64_t(file->GetPosition());
  if (o.withSigns) {
    VltSignList signs;
    signs.AddOrTouch(1700000000, 1);
    signs.Write(*file, &cipher);
  }
  _FILEPTR_S e1{int32_t(int64_t(file->GetPosition()) - signAt), 1, signAt};
  PutFront(*file, Digest(body), e0, e1);
  file->Seek(0, CFile::begin);
  return file;
}

// A scrambled envelope: an optional password section, then the body as one scrambled stream.
std::unique_ptr<KwMemFile> ScrambledFile(const std::u16string& storedPassword, const std::string& key, size_t size) {
  auto file = std::make_unique<KwMemFile>();
  std::vector<uint8_t> body = Body(size);
  const auto digest = Digest(body);
  file->Seek(VltCryptFront::kSize, CFile::begin);
  _FILEPTR_S e0;
  if (!storedPassword.empty()) {
    KwBinaryWriter w;
    w.WriteI32(int32_t(storedPassword.size()));
    std::vector<uint8_t> text;
    for (char16_t c : storedPassword) {
      text.push_back(uint8_t(c));
      text.push_back(uint8_t(c >> 8));
    }
    KwScrambleBytes(text.data(), text.size(), kVltSectionKeyV6);
    e0 = {int32_t(4 + text.size()), int32_t(storedPassword.size()), VltCryptFront::kSize};
    file->Write(w.Buffer().data(), 4);
    file->Write(text.data(), uint32_t(text.size()));
  }
  KwScrambler scrambler(key.data(), key.size(), 1);
  // Scrambled in uneven pieces: the reader's 4 MiB pieces must give the same stream.
  for (size_t at = 0; at < body.size(); at += 3000000) {
    const size_t n = std::min<size_t>(3000000, body.size() - at);
    scrambler.Process(body.data() + at, n);
  }
  file->Write(body.data(), uint32_t(body.size()));
  PutFront(*file, digest, e0, _FILEPTR_S{});
  file->Seek(0, CFile::begin);
  return file;
}

class ProjectEnvelopeTest : public model_test::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    VltLayer layer;
    layer.SetName(u"Roads");
    ASSERT_TRUE(layer.SaveFileAs(KwUtf8ToUtf16((dir / "roads.nav").string()), nullptr, 0, nullptr, nullptr));
  }
  // The read's error code; a read that succeeds must have brought the project in, its
  // relative link resolved beside the envelope's file, not the deciphered temporary one.
  int32_t Read(CFile& file, const char16_t* password) {
    project = std::make_unique<VltMgr>(0);
    project->SetCurrentFilePath(KwUtf8ToUtf16((dir / "sealed.vlt").string()));
    project->SetPassword(password, 0);
    int32_t error = -1;
    const int32_t result = project->ReadProjectFront(file, &error, nullptr);
    EXPECT_EQ(result != 0, error == 0);
    if (result) {
      EXPECT_EQ(project->GetName(), u"Sealed");
      EXPECT_EQ(project->GetLayerCount(), 1);
    }
    return error;
  }
  trh_test::TempDir dir;
};

}  // namespace

TEST_F(ProjectEnvelopeTest, AFileWithoutAFrontGoesToTheOlderReadersFromItsStart) {
  KwMemFile plain;
  const std::vector<uint8_t> body = Body(0);
  plain.Write(body.data(), uint32_t(body.size()));
  plain.Seek(0, CFile::begin);
  EXPECT_EQ(Read(plain, u""), kRead);
  for (size_t size : {size_t(0), size_t(100), size_t(400)}) {
    KwMemFile file;
    std::vector<uint8_t> bytes(size, 0x11);
    file.Write(bytes.data(), uint32_t(bytes.size()));
    file.Seek(0, CFile::begin);
    EXPECT_NE(Read(file, u""), kRead) << size;
  }
}

TEST_F(ProjectEnvelopeTest, SignedVariantChecksPasswordDigestAndChunking) {
  struct Case {
    const char* name;
    SignedOptions options;
    const char16_t* password;
    uint32_t error;
  } cases[] = {
      {"right password", {}, u"himitsu", kRead},
      {"wrong password", {}, u"himitsu2", kVltEnvelopeWrongPassword},
      {"no password", {}, u"", kVltEnvelopeWrongPassword},
      {"check text with an extra character",
       {.checkText = std::string(kVltProjectCheckTextDefault) + "X"},
       u"himitsu",
       kVltEnvelopeWrongPassword},
      // Written elsewhere with another eleven-character check text: the digest decides.
      {"another writer's check text", {.checkText = "OtherWriter"}, u"himitsu", kRead},
      {"one flipped body byte", {.flipBodyByte = true}, u"himitsu", kVltEnvelopeBadDigest},
      {"exactly one piece", {.bodySize = kVltCryptChunk}, u"himitsu", kRead},
      {"one byte into a second piece", {.bodySize = kVltCryptChunk + 1}, u"himitsu", kRead},
  };
  for (const Case& c : cases) {
    auto file = SignedFile(c.options);
    EXPECT_EQ(Read(*file, c.password), c.error) << c.name;
  }
}

TEST_F(ProjectEnvelopeTest, ACheckBlockOf256BytesOrMoreIsRefused) {
  SignedOptions o;
  o.checkText = std::string(256, 'A');
  auto file = SignedFile(o);
  EXPECT_EQ(Read(*file, u"himitsu"), kVltEnvelopeWrongPassword);
}

TEST_F(ProjectEnvelopeTest, SignRecordsAreKeptEvenWhenTheBodyDoesNotRead) {
  auto file = SignedFile({.projectBody = false});
  EXPECT_NE(Read(*file, u"himitsu"), kRead);
  ASSERT_NE(project->GetSignList(), nullptr);
  ASSERT_EQ(project->GetSignList()->GetRecords().size(), 1u);
}

TEST_F(ProjectEnvelopeTest, ScrambledVariantComparesThePasswordSection) {
  struct Case {
    const char* name;
    std::u16string stored;
    const char16_t* password;
    size_t size;
    uint32_t error;
  } cases[] = {
      {"matching password", u"pass", u"pass", 5000, kRead},
      {"other password", u"pass", u"Pass", 5000, kVltEnvelopeWrongPassword},
      {"no section, no password", u"", u"", 5000, kRead},
      {"no section, a password", u"", u"pass", 5000, kVltEnvelopeWrongPassword},
      {"several pieces", u"pass", u"pass", 2 * size_t(kVltCryptChunk) + 17, kRead},
  };
  for (const Case& c : cases) {
    const std::u16string key16 = c.password;
    const std::string key(key16.begin(), key16.end());
    auto file = ScrambledFile(c.stored, key, c.size);
    EXPECT_EQ(Read(*file, c.password), c.error) << c.name;
  }
}

TEST_F(ProjectEnvelopeTest, ACancelledReadStops) {
  struct Stop : KwProgress {
    int32_t IsCancelled() override { return 1; }
  } stop;
  auto file = SignedFile({});
  project->SetPassword(u"himitsu", 0);
  int32_t error = 0;
  EXPECT_EQ(project->ReadProjectFront(*file, &error, &stop), 0);
  EXPECT_EQ(error, kVltEnvelopeCancelled);
}

TEST_F(ProjectEnvelopeTest, AnEnvelopeOpenedFromItsFileFindsItsLinksBesideIt) {
  auto sealed = SignedFile({});
  std::vector<uint8_t> bytes(size_t(sealed->GetLength()));
  sealed->Read(bytes.data(), uint32_t(bytes.size()));
  trh_test::WriteFileBytes(dir / "sealed.vlt", std::string(bytes.begin(), bytes.end()));
  VltMgr opened(0);
  opened.SetPassword(u"himitsu", 0);
  int32_t error = -1;
  ASSERT_TRUE(opened.LoadFile(KwUtf8ToUtf16((dir / "sealed.vlt").string()), &error, nullptr)) << error;
  EXPECT_EQ(opened.GetName(), u"Sealed");
  ASSERT_EQ(opened.GetLayerCount(), 1);
  EXPECT_EQ(opened.GetLayerBy(0)->GetName(), u"Roads");
}
