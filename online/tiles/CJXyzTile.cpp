#include "online/tiles/CJXyzTile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "net/KwHttpTransport.h"
#include "online/tiles/CJHttpGet.h"
#include "online/tiles/CJTileDiskCache.h"
#include "online/tiles/CJTileNames.h"
#include "online/tiles/VltCJBK.h"
#include "platform/CFile.h"
#include "platform/KwReplaceFile.h"

namespace fs = std::filesystem;

namespace {

KwString Decimal(int v) { return KwUtf8ToUtf16(std::to_string(v)); }

// The whole file, or nullopt when it cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

int CJFetchXyzTile(const KwString& mapId, int z, int x, int y, CFile* out) {
  if (!out) return 0;
  const KwString ext = mapId.find(u"png") != KwString::npos ? u".png" : u".txt";
  const KwString folder = CJCacheFolder4(nullptr) + mapId + u"/" + Decimal(z) + u"/" + Decimal(x);
  std::error_code ec;
  fs::create_directories(KwUtf16ToUtf8(folder), ec);
  const KwString path = folder + u"/" + Decimal(y) + ext;
  const std::string native = KwUtf16ToUtf8(path);
  if (auto bytes = ReadAll(native)) {
    try {
      if (!bytes->empty()) out->Write(bytes->data(), static_cast<uint32_t>(bytes->size()));
    } catch (const CFileException&) {
      return 0;
    }
    CJStampAccessTime(path);
    return 1;
  }
  const KwString url = CJBKGetUrlBase(kCJUrlBaseXyz, nullptr) + mapId + u"/" + Decimal(z) + u"/" + Decimal(x) + u"/" +
                       Decimal(y) + ext;
  uint64_t bytes = 0;
  if (CJHttpGet(url, out, &bytes) != 200 || bytes == 0) return 0;
  // The whole of out goes to the cache, as the caller's file holds it.
  out->SeekToBegin();
  KwReplaceFile file(native);
  if (file.Open()) {
    std::vector<uint8_t> buffer(65536);
    for (uint32_t n; (n = out->Read(buffer.data(), static_cast<uint32_t>(buffer.size()))) > 0;) file.Write(buffer.data(), n);
    file.Commit();
  }
  out->SeekToBegin();
  return 1;
}

uint8_t CJFadeChannel(uint8_t c, int percent) {
  const int v = ((100 - percent) * c + percent * 255) / 100;
  return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

std::optional<PackedDib> VltCJBK::ApplyTileEffects(const PackedDib* dib, int* applied) const {
  if (!dib || (monotone == 0 && contrastReduction == 0 && whitening == 0)) return std::nullopt;
  const std::optional<gfx::DibView> view = ViewDib(dib);
  if (!view) return std::nullopt;
  PackedDib copy = *dib;
  const int bits = view->BitCount();
  const size_t tableOffset = view->colors ? static_cast<size_t>(view->colors - dib->data()) : 40;
  uint8_t* table = copy.data() + tableOffset;
  const uint32_t tableCount = view->colorCount;
  const int height = view->Height();
  const size_t rowBytes = static_cast<size_t>(view->Width()) * (bits / 8);
  // Calls f on the blue-green-red bytes of every table entry (palette depths) or pixel.
  const auto eachColour = [&](auto&& f) {
    if (bits <= 8) {
      for (uint32_t i = 0; i < tableCount; ++i) f(table + 4 * i);
      return;
    }
    const int step = bits / 8;
    for (int row = 0; row < height; ++row) {
      uint8_t* p = DibRow(copy, row);
      for (size_t b = 0; b < rowBytes; b += step) f(p + b);
    }
  };
  int done = 0;
  if ((monotone & 1) && bits != 16) {
    const int lift = bits == 32 ? 0 : 30;
    eachColour([lift](uint8_t* c) {
      const int grey = std::min(255, (11 * c[0] + 59 * c[1] + 30 * c[2]) / 100 + lift);
      c[0] = c[1] = c[2] = static_cast<uint8_t>(grey);
    });
    done |= kCJEffectMonotone;
  }
  if (contrastReduction > 0) {
    const double gamma = std::clamp((100 - contrastReduction) / 100.0, 0.0, 2000.0);
    uint8_t map[256];
    map[0] = 0;
    for (int i = 1; i < 256; ++i) map[i] = static_cast<uint8_t>(std::pow(i / 255.0, gamma) * 255.0);
    if (bits == 8 || bits == 24)
      eachColour([&map](uint8_t* c) {
        c[0] = map[c[0]];
        c[1] = map[c[1]];
        c[2] = map[c[2]];
      });
    done |= kCJEffectContrast;
  }
  if (whitening > 0 && (bits == 8 || bits == 24 || bits == 32)) {
    const int f = whitening;
    eachColour([f](uint8_t* c) {
      c[0] = CJFadeChannel(c[0], f);
      c[1] = CJFadeChannel(c[1], f);
      c[2] = CJFadeChannel(c[2], f);
    });
    done |= kCJEffectWhitening;
  }
  if (applied) *applied |= done;
  return copy;
}
