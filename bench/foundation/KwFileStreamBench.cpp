// Throughput of the file object, the text reader and the stream codecs on data of the
// sizes importers and model files move.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/KwBiLevelCodec.h"
#include "foundation/KwCompress.h"
#include "foundation/KwFile.h"
#include "foundation/KwTextFile.h"

namespace {

std::string BenchPath(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("trh-bench-") + std::to_string(::getpid()) + name))
      .string();
}

// Many 16-byte records through the 64 KiB buffer versus straight to the system.
void BM_KwFileSmallRecordWrites(benchmark::State& state) {
  const std::string path = BenchPath("-records.bin");
  const int32_t type = static_cast<int32_t>(state.range(0));
  const char record[16] = "0123456789abcde";
  constexpr int kRecords = 100000;
  for (auto _ : state) {
    std::unique_ptr<KwFile> file = KwCreateFileEx(KwUtf8ToUtf16(path), type, 0);
    for (int i = 0; i < kRecords; ++i) file->Write(record, sizeof(record));
    file->Close();
  }
  state.SetBytesProcessed(state.iterations() * kRecords * static_cast<int64_t>(sizeof(record)));
  std::filesystem::remove(path);
}
BENCHMARK(BM_KwFileSmallRecordWrites)->Arg(KwFile::kPlain)->Arg(KwFile::kBuffered)->Unit(benchmark::kMillisecond);

// CSV lines with quoted fields through the text reader.
void BM_KwTextFileReadLines(benchmark::State& state) {
  const std::string path = BenchPath("-lines.csv");
  {
    std::unique_ptr<KwFile> file = KwCreateFile(KwUtf8ToUtf16(path));
    const std::string line = "12345,\"field, with comma\",67.890,\"x\",abcdefghij\r\n";
    for (int i = 0; i < 200000; ++i) file->Write(line.data(), static_cast<uint32_t>(line.size()));
    file->Close();
  }
  const int64_t size = static_cast<int64_t>(std::filesystem::file_size(path));
  for (auto _ : state) {
    KwTextFile text(KwOpenFileEx(KwUtf8ToUtf16(path), KwFile::kPlain));
    KwString line;
    int64_t lines = 0;
    while (text.ReadLine(line, 4096)) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * size);
  std::filesystem::remove(path);
}
BENCHMARK(BM_KwTextFileReadLines)->Unit(benchmark::kMillisecond);

std::string TextBlock(size_t n) {
  std::string s;
  while (s.size() < n) s += "layer,arc," + std::to_string(s.size() % 10007) + ",135.12345,35.6789\n";
  s.resize(n);
  return s;
}

void BM_KwDeflateMem(benchmark::State& state) {
  const std::string plain = TextBlock(8 << 20);
  std::vector<uint8_t> out(KwCompressBound(plain.size()));
  for (auto _ : state)
    benchmark::DoNotOptimize(KwDeflateMem(plain.data(), plain.size(), out.data(), out.size(), nullptr));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(plain.size()));
}
BENCHMARK(BM_KwDeflateMem)->Unit(benchmark::kMillisecond);

void BM_KwInflateMem(benchmark::State& state) {
  const std::string plain = TextBlock(8 << 20);
  std::vector<uint8_t> packed(KwCompressBound(plain.size()));
  packed.resize(KwDeflateMem(plain.data(), plain.size(), packed.data(), packed.size(), nullptr));
  std::vector<uint8_t> out(plain.size());
  for (auto _ : state)
    benchmark::DoNotOptimize(KwInflateMem(packed.data(), packed.size(), out.data(), out.size(), nullptr));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(plain.size()));
}
BENCHMARK(BM_KwInflateMem)->Unit(benchmark::kMillisecond);

// A 4000 x 4000 scanned-map-like page: text-like blocks on white.
std::vector<uint8_t> Page(int32_t w, int32_t h) {
  std::vector<uint8_t> rows(KwBiLevelStride(w) * h, 0xFF);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if ((y / 40) % 3 == 0 && (x / 9) % 5 < 3 && (x + y) % 7 < 4) rows[y * KwBiLevelStride(w) + x / 8] &= ~(0x80 >> (x % 8));
  return rows;
}

void BM_KwBiLevelEncode(benchmark::State& state) {
  const std::vector<uint8_t> rows = Page(4000, 4000);
  for (auto _ : state) {
    KwMemFile file(true);
    KwBiLevelCodec codec(&file);
    benchmark::DoNotOptimize(KwBiLevelEncode(codec, rows.data(), 4000, 4000, 0, nullptr));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(rows.size()));
}
BENCHMARK(BM_KwBiLevelEncode)->Unit(benchmark::kMillisecond);

void BM_KwBiLevelDecode(benchmark::State& state) {
  const std::vector<uint8_t> rows = Page(4000, 4000);
  KwMemFile coded(true);
  KwBiLevelCodec encoder(&coded);
  KwBiLevelEncode(encoder, rows.data(), 4000, 4000, 0, nullptr);
  std::vector<uint8_t> out(rows.size());
  for (auto _ : state) {
    coded.SeekToBegin();
    KwBiLevelCodec codec(&coded);
    benchmark::DoNotOptimize(KwBiLevelDecode(codec, out.data(), 4000, 4000, nullptr));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(rows.size()));
}
BENCHMARK(BM_KwBiLevelDecode)->Unit(benchmark::kMillisecond);

}  // namespace
