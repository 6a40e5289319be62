#include "foundation/KwCompress.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "KwProgressDouble.h"
#include "foundation/KwFile.h"
#include "support/TestSupport.h"

namespace {

std::string Text(size_t n) {
  std::string s;
  while (s.size() < n) s += "The quick brown fox jumps over the lazy dog " + std::to_string(s.size() % 977) + "\n";
  s.resize(n);
  return s;
}

std::string Noise(size_t n) {
  std::mt19937 random(42);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(random());
  return s;
}

std::string Deflate(const std::string& plain, int* status = nullptr) {
  std::string out(KwCompressBound(plain.size()), '\0');
  out.resize(KwDeflateMem(plain.data(), plain.size(), out.data(), out.size(), nullptr, status));
  return out;
}

std::string Inflate(const std::string& stream, size_t capacity, uint64_t* produced = nullptr, int* status = nullptr) {
  std::string out(capacity, '\0');
  const uint64_t n = KwInflateMem(stream.data(), stream.size(), out.data(), capacity, nullptr, status);
  if (produced) *produced = n;
  out.resize(std::min<uint64_t>(n, capacity));
  return out;
}

// The system interpreter starts fastest; any python3 on the path will do.
std::string Python() { return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }
int RunPython(const std::string& script) { return std::system((Python() + " -c '" + script + "'").c_str()); }

}  // namespace

TEST(KwCompress, MemoryRoundTripsAcrossChunkBoundaries) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{8192}, size_t{100000}}) {
    for (const std::string& plain : {Text(size), Noise(size)}) {
      int status = 99;
      const std::string stream = Deflate(plain, &status);
      ASSERT_EQ(status, Z_OK) << size;
      uint64_t produced = 0;
      EXPECT_EQ(Inflate(stream, plain.size() + 10, &produced, &status), plain) << size;
      EXPECT_EQ(status, Z_OK);
      EXPECT_EQ(produced, plain.size());
    }
  }
  EXPECT_EQ(Deflate("").size(), 8u);  // header, empty final block and Adler-32
}

TEST(KwCompress, SmallTargetsKeepTheirPrefixAndReportTheFullSize) {
  const std::string plain = Text(10000);
  const std::string stream = Deflate(plain);
  uint64_t produced = 0;
  EXPECT_EQ(Inflate(stream, 100, &produced), plain.substr(0, 100));
  EXPECT_EQ(produced, plain.size());

  // Trailing bytes after the stream are not an error.
  EXPECT_EQ(Inflate(stream + "trailing", plain.size()), plain);

  // A capacity of 0 takes nothing: the byte beside the buffer stays as it was.
  std::vector<char> guard(1, 'x');
  EXPECT_EQ(KwInflateMem(stream.data(), stream.size(), guard.data(), 0, nullptr), plain.size());
  EXPECT_EQ(KwDeflateMem(plain.data(), plain.size(), guard.data(), 0, nullptr), stream.size());
  EXPECT_EQ(guard[0], 'x');
}

TEST(KwCompress, DamagedOrEmptySourcesFail) {
  const std::string stream = Deflate(Text(10000));
  struct Case {
    const char* name;
    std::string bytes;
    int status;
  } cases[] = {{"empty", "", Z_BUF_ERROR},
               {"truncated", stream.substr(0, stream.size() / 2), Z_BUF_ERROR},
               {"not zlib", "plain text, not a stream", Z_DATA_ERROR}};
  for (const Case& c : cases) {
    int status = 0;
    uint64_t produced = 1;
    Inflate(c.bytes, 20000, &produced, &status);
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(produced, 0u) << c.name;
  }
}

TEST(KwCompress, CompressNeverReturnsATruncatedBlock) {
  const std::string noise = Noise(4 << 20);  // incompressible: its stream exceeds in size + 256
  std::string out(KwCompressBound(noise.size()), '\0');
  const uint64_t n = KwCompress(out.data(), noise.data(), noise.size(), nullptr);
  ASSERT_GT(n, noise.size() + 256);
  out.resize(n);
  EXPECT_EQ(Inflate(out, noise.size()), noise);
  std::string back(noise.size(), '\0');
  EXPECT_EQ(KwUncompress(back.data(), out.data(), n, back.size(), nullptr), noise.size());
}

TEST(KwCompress, CancelStopsBothDirectionsWithAFailure) {
  const std::string plain = Text(50000);
  std::string out(KwCompressBound(plain.size()), '\0');
  KwProgressDouble stopDeflate(3);
  int status = 0;
  EXPECT_EQ(KwDeflateMem(plain.data(), plain.size(), out.data(), out.size(), &stopDeflate, &status), 0u);
  EXPECT_EQ(status, Z_BUF_ERROR);

  const std::string stream = Deflate(plain);
  KwProgressDouble stopInflate(1);
  EXPECT_EQ(KwInflateMem(stream.data(), stream.size(), out.data(), out.size(), &stopInflate, &status), 0u);
  EXPECT_EQ(status, Z_BUF_ERROR);

  KwProgressDouble watch;
  EXPECT_EQ(KwInflateMem(stream.data(), stream.size(), out.data(), out.size(), &watch, &status), plain.size());
  ASSERT_FALSE(watch.ratios.empty());
  EXPECT_DOUBLE_EQ(watch.ratios.back(), 1.0);
}

TEST(KwCompress, FilesStreamFromTheirPositions) {
  const std::string plain = Text(30000);
  KwMemFile source(true), packed(true), unpacked(true);
  source.Write("skip", 4);
  source.Write(plain.data(), static_cast<uint32_t>(plain.size()));
  source.Seek(4, CFile::begin);
  int status = 99;
  const uint64_t n = KwDeflateFile(&packed, &source, nullptr, &status);
  EXPECT_EQ(status, Z_OK);
  EXPECT_EQ(n, packed.GetLength());
  packed.SeekToBegin();
  EXPECT_EQ(KwInflateFile(&unpacked, &packed, nullptr), plain.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(unpacked.GetBuffer()), plain.size()), plain);

  KwMemFile empty(true);
  status = 99;
  EXPECT_EQ(KwDeflateFile(&packed, &empty, nullptr, &status), 0u);
  EXPECT_EQ(status, 99);
  EXPECT_EQ(KwCompressFile(nullptr, &source, nullptr), 0u);

  KwMemFile streamed(true);
  const uint64_t streamedSize = KwDeflateMemToFile(plain.data(), plain.size(), &streamed, nullptr);
  EXPECT_EQ(streamedSize, streamed.GetLength());
  streamed.SeekToBegin();
  std::string back(plain.size(), '\0');
  EXPECT_EQ(KwUncompressFileToMem(&streamed, back.data(), back.size(), nullptr), plain.size());
  EXPECT_EQ(back, plain);
}

TEST(KwCompress, StreamsInteroperateWithPythonZlib) {
  if (RunPython("import zlib") != 0) GTEST_SKIP() << "python3 with zlib is not installed";
  trh_test::TempDir dir;
  const std::string plain = Text(70000) + Noise(5000);
  trh_test::WriteFileBytes(dir / "plain.bin", plain);
  trh_test::WriteFileBytes(dir / "ours.z", Deflate(plain));
  const std::string p = dir.path().string();
  ASSERT_EQ(RunPython("import zlib; d=zlib.decompress(open(\"" + p + "/ours.z\",\"rb\").read()); "
                      "assert d==open(\"" + p + "/plain.bin\",\"rb\").read(); "
                      "open(\"" + p + "/theirs.z\",\"wb\").write(zlib.compress(d, 9))"),
            0);
  const std::string theirs = trh_test::ReadFileBytes(dir / "theirs.z");
  EXPECT_EQ(Inflate(theirs, plain.size()), plain);
}
