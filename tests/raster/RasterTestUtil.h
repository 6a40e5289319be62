#pragma once
// Shared pieces of the raster tests: a started Runtime, small DIBs built pixel by pixel,
// memory files and a recording clipboard sink.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "foundation/KwFile.h"
#include "foundation/KwStartup.h"
#include "platform/KwBinary.h"
#include "platform/Runtime.h"
#include <filesystem>

#include "foundation/KwProfile.h"
#include "raster/image/VltImage.h"
#include "raster/image/VltImageClipboard.h"
#include "raster/image/VltRasterStartup.h"
#include "support/TestSupport.h"

namespace raster_test {

class RasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KwFoundationStartup(runtime);
    // Settings of its own: test processes run side by side and must not share a file.
    std::filesystem::create_directories(dir / "profile");
    KwSetProfilePath(Path("profile/settings.ini").c_str());
    VltRasterStartup(runtime);
  }
  KwString Path(const std::string& name) const { return KwUtf8ToUtf16((dir / name).string()); }

  Runtime runtime;
  trh_test::TempDir dir;
};

// A packed DIB of the size and depth with a table of `colors` entries, every byte of the
// rows from `pixel(x, y, byte)` (y counted from the top, byte within the row's pixel bytes
// for depths of 8 bits and more, or the whole row byte for smaller depths).
inline PackedDib MakeDib(int width, int height, int bits, const std::vector<RGBQUAD>& table,
                         const std::function<uint8_t(int x, int y, int byte)>& pixel, uint32_t compression = 0) {
  const uint32_t stride = gfx::DibStride(uint32_t(width) * uint32_t(bits));
  BITMAPINFOHEADER h;
  h.biWidth = width;
  h.biHeight = height;
  h.biBitCount = uint16_t(bits);
  h.biCompression = compression;
  h.biClrUsed = uint32_t(table.size());
  h.biSizeImage = stride * uint32_t(height);
  KwBinaryWriter w;
  h.Write(w);
  for (const RGBQUAD& q : table) q.Write(w);
  PackedDib dib = w.TakeBuffer();
  const size_t rows = dib.size();
  dib.resize(rows + size_t(stride) * size_t(height), 0);
  const int bytesPerPixel = bits >= 8 ? bits / 8 : 0;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = dib.data() + rows + size_t(stride) * size_t(height - 1 - y);
    if (bytesPerPixel == 0) {
      for (uint32_t i = 0; i < stride; ++i) row[i] = pixel(int(i), y, 0);
    } else {
      for (int x = 0; x < width; ++x)
        for (int b = 0; b < bytesPerPixel; ++b) row[x * bytesPerPixel + b] = pixel(x, y, b);
    }
  }
  return dib;
}

// A 24-bit gradient of the size.
inline PackedDib Gradient24(int width, int height) {
  return MakeDib(width, height, 24, {}, [](int x, int y, int b) { return uint8_t(x * 7 + y * 13 + b * 60); });
}

// The grey table (i, i, i) of 2^bits entries.
inline std::vector<RGBQUAD> GreyTable(int entries) {
  std::vector<RGBQUAD> t;
  for (int i = 0; i < entries; ++i) {
    const uint8_t v = uint8_t(i * 255 / std::max(entries - 1, 1));
    t.push_back(RGBQUAD{v, v, v, 0});
  }
  return t;
}

// The stored row of a DIB (bottom-up index) and its header.
inline const uint8_t* RowOf(const PackedDib& dib, int storedRow) {
  const BITMAPINFOHEADER h = DibHeader(dib);
  return dib.data() + 40 + 4 * size_t(h.biClrUsed) +
         size_t(gfx::DibStride(uint32_t(h.biWidth) * h.biBitCount)) * size_t(storedRow);
}

// An image holding the DIB as it is (no normalising, so 16- and 32-bit pixels stay).
inline std::unique_ptr<VltImage> ImageOf(PackedDib dib) {
  auto image = std::make_unique<VltImage>();
  image->SwapDibPointer(std::move(dib));
  return image;
}

// An axis-aligned plane frame (x0, y0)-(x1, y1) on the image.
inline void PlaneFrame(VltImage& image, double x0, double y0, double x1, double y1) {
  CoordInfoData d;
  image.GetData(d);
  d.Type = CoordInfoData::kTypePlane;
  d.FreeCorners = 0;
  d.RectFrameMode = 0;
  d.RectCorners[0].x = x0, d.RectCorners[0].y = y0;
  d.RectCorners[2].x = x1, d.RectCorners[2].y = y1;
  image.SetCoordParam(d);
  image.ResetGeoCache();
}

inline std::vector<uint8_t> BytesOf(const CMemFile& f) {
  return std::vector<uint8_t>(f.GetBuffer(), f.GetBuffer() + f.GetLength());
}

// A memory file over a copy of the bytes (read only).
class ByteFile : public KwMemFile {
 public:
  explicit ByteFile(std::vector<uint8_t> bytes) : KwMemFile(false), m_bytes(std::move(bytes)) {
    Attach(m_bytes.data(), m_bytes.size(), 0);
  }

 private:
  std::vector<uint8_t> m_bytes;
};

// Writes the image's body into a new memory file and gives the bytes back.
inline std::vector<uint8_t> BodyOf(VltImage& image, int32_t* error = nullptr) {
  KwMemFile file;
  EXPECT_TRUE(image.WriteBody(file, error, nullptr));
  return BytesOf(file);
}

// The clipboard of the tests: the last forms it was given.
struct RecordingClipboard : VltClipboardSink {
  bool SetForms(const VltClipboardForms& forms) override {
    ++calls;
    formats = forms.formats;
    dib = forms.dib;
    hasBitmap = forms.bitmap.has_value() && !forms.bitmap->IsNull();
    hasPalette = forms.palette != nullptr;
    return answer;
  }
  int calls = 0;
  bool answer = true;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> formats;
  PackedDib dib;
  bool hasBitmap = false, hasPalette = false;
};

}  // namespace raster_test
