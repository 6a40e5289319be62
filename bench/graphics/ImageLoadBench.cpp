// A 10,000 x 10,000 JPEG and PNG, written at start into a private temporary folder, loaded
// by KwWIC beside python3-pil loading the same files (Image.open + load). PIL runs in one
// python process kept open for the run, so only its load is timed, not its start-up; the
// rounds alternate and the ratio is printed. Both decode through the same libjpeg and
// libpng, so the check wants the same pixels: the CRC-32 of the RGB rows top down, taken
// after the timing on both sides. Without python3-pil only ours is timed.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/PeerTiming.h"
#include "graphics/KwDib.h"
#include "graphics/image/KwWIC.h"

namespace {

constexpr int kSide = 10000;

struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    std::string t = (std::filesystem::temp_directory_path() / "trh-image-bench-XXXXXX").string();
    if (mkdtemp(t.data())) path = t;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

// A smooth picture with fine texture, so both codecs have real work.
PackedDib Picture() {
  PackedDib dib = NewDib(nullptr, kSide, kSide, 24, nullptr, 0, 0);
  const BITMAPINFOHEADER h = DibHeader(dib);
  const size_t stride = DibRowBytes(static_cast<uint32_t>(h.biWidth) * 24);
  for (int y = 0; y < kSide; ++y) {
    uint8_t* row = dib.data() + 40 + stride * y;
    for (int x = 0; x < kSide; ++x) {
      row[3 * x] = static_cast<uint8_t>(x * 255 / kSide);
      row[3 * x + 1] = static_cast<uint8_t>(y * 255 / kSide);
      row[3 * x + 2] = static_cast<uint8_t>(((x * 7) ^ (y * 13)) & 0x3F);
    }
  }
  return dib;
}

struct Files {
  TempFolder folder;
  std::string jpg, png;
  Files() {
    const PackedDib dib = Picture();
    KwWIC wic;
    jpg = (folder.path / "big.jpg").string();
    png = (folder.path / "big.png").string();
    if (!wic.SaveDib(&dib, KwUtf8ToUtf16(jpg), 0.9) || !wic.SaveDib(&dib, KwUtf8ToUtf16(png), 0.9))
      std::fprintf(stderr, "could not write the benchmark images\n");
  }
};

Files& TheFiles() {
  static Files files;
  return files;
}

// One python3 process with PIL that loads the file named on each input line and answers.
class PilPeer {
 public:
  PilPeer() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      execl("/usr/bin/python3", "python3", "-c",
            "import sys\n"
            "from PIL import Image\n"
            "Image.MAX_IMAGE_PIXELS = None\n"
            "print('ready', flush=True)\n"
            "import zlib\n"
            "for line in sys.stdin:\n"
            "    what, path = line.rstrip('\\n').split(' ', 1)\n"
            "    im = Image.open(path); im.load()\n"
            "    if what == 'check':\n"
            "        print(im.size[0], im.size[1], zlib.crc32(im.convert('RGB').tobytes()), flush=True)\n"
            "    else:\n"
            "        print('ok', flush=True)\n"
            "    del im\n",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    m_to = fdopen(in[1], "w");
    m_from = fdopen(out[0], "r");
    char line[16] = {};
    m_ok = m_from && std::fgets(line, sizeof line, m_from) && std::string(line) == "ready\n";
  }
  ~PilPeer() {
    if (m_to) std::fclose(m_to);
    if (m_from) std::fclose(m_from);
    if (m_pid > 0) waitpid(m_pid, nullptr, 0);
  }
  bool Ok() const { return m_ok; }
  void Load(const std::string& path) { Ask("load", path); }
  // "width height crc" of the decoded pixels.
  std::string Check(const std::string& path) { return Ask("check", path); }

 private:
  pid_t m_pid = -1;
  FILE* m_to = nullptr;
  FILE* m_from = nullptr;
  bool m_ok = false;

  std::string Ask(const char* what, const std::string& path) {
    std::fprintf(m_to, "%s %s\n", what, path.c_str());
    std::fflush(m_to);
    char line[64] = {};
    if (!std::fgets(line, sizeof line, m_from)) m_ok = false;
    std::string answer(line);
    while (!answer.empty() && answer.back() == '\n') answer.pop_back();
    return answer;
  }
};

// "width height crc" of our decoded pixels, as RGB rows from the top.
std::string OursCheck(const KwString& path) {
  KwWIC wic;
  int32_t status = 1;
  PackedDib dib = wic.LoadFile(path, &status);
  if (status != kWicOk) return "decode failed";
  const BITMAPINFOHEADER h = DibHeader(dib);
  if (h.biBitCount != 24) return "not 24-bit";
  const int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  const size_t stride = DibRowBytes(static_cast<uint32_t>(width) * 24);
  const uint8_t* bits = DibBits(&dib).data();
  std::vector<uint8_t> rgb(size_t(width) * 3);
  uLong crc = crc32(0, nullptr, 0);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = bits + stride * size_t(h.biHeight < 0 ? y : height - 1 - y);
    for (int x = 0; x < width; ++x) {
      rgb[3 * x] = row[3 * x + 2];
      rgb[3 * x + 1] = row[3 * x + 1];
      rgb[3 * x + 2] = row[3 * x];
    }
    crc = crc32(crc, rgb.data(), static_cast<uInt>(rgb.size()));
  }
  return std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(crc);
}

void Load(benchmark::State& state, const char* label, const std::string& path) {
  const KwString wide = KwUtf8ToUtf16(path);
  auto ours = [&] {
    KwWIC wic;
    int32_t status = 1;
    PackedDib dib = wic.LoadFile(wide, &status);
    if (status != kWicOk) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(dib.data());
  };
  static PilPeer pil;
  if (!pil.Ok()) {
    std::printf("%s: python3-pil not available, ours only\n", label);
    for (auto _ : state) ours();
    return;
  }
  bench_peer::RunInterleaved(state, label, 3, ours, [&] { pil.Load(path); }, [&] {
    const std::string o = OursCheck(wide), p = pil.Check(path);
    const std::string what = "width height CRC-32 of the RGB pixels: ours " + o + ", PIL " + p;
    return o == p && pil.Ok() ? bench_peer::Passed(what) : bench_peer::Failed(what);
  });
}

void BM_LoadJpeg10k(benchmark::State& state) { Load(state, "JPEG 10000x10000 KwWIC vs PIL", TheFiles().jpg); }
void BM_LoadPng10k(benchmark::State& state) { Load(state, "PNG 10000x10000 KwWIC vs PIL", TheFiles().png); }

}  // namespace

BENCHMARK(BM_LoadJpeg10k)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPng10k)->Iterations(1)->Unit(benchmark::kMillisecond);
