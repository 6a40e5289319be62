// GIF through giflib: frame 0 only, as an 8-bit indexed bitmap with the frame's colour map
// (its own, else the global one). Records before the first image are skipped without
// reading later frames.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/image/KwImageCodecs.h"
#include "graphics/image/KwWIC.h"

namespace kwimage {
namespace {

int ReadFunc(GifFileType* gif, GifByteType* buf, int size) {
  return static_cast<int>(static_cast<KwImageStream*>(gif->UserData)->Read(buf, static_cast<size_t>(size)));
}
int WriteFunc(GifFileType* gif, const GifByteType* buf, int size) {
  return static_cast<KwImageStream*>(gif->UserData)->Write(buf, static_cast<size_t>(size)) ? size : 0;
}

int ReadFirstFrame(GifFileType* gif, KwImageFrame& out) {
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return kWicErrFrameCount;
    if (type == TERMINATE_RECORD_TYPE) return kWicErrFrameCount;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return kWicErrFrameCount;
      // The graphics control block before the frame names its transparent index.
      GraphicsControlBlock gcb;
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4 && DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK)
        out.transparency = gcb.TransparentColor >= 0 ? 0x80000000u | uint32_t(gcb.TransparentColor) : 0;
      while (ext)
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return kWicErrFrameCount;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return kWicErrFrame;
    const GifImageDesc& d = gif->Image;
    if (d.Width <= 0 || d.Height <= 0) return kWicErrSize;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map || map->ColorCount <= 0 || map->ColorCount > 256) return kWicErrFormatRefused;
    std::vector<uint8_t> table(4 * map->ColorCount, 0);
    for (int i = 0; i < map->ColorCount; ++i) {
      table[4 * i] = map->Colors[i].Blue;
      table[4 * i + 1] = map->Colors[i].Green;
      table[4 * i + 2] = map->Colors[i].Red;
    }
    if (!AllocFrame(out, d.Width, d.Height, 8, table.data(), static_cast<uint32_t>(map->ColorCount)))
      return kWicErrNoMemory;
    auto readRow = [&](int y) { return DGifGetLine(gif, TopRow(out, y), d.Width) != GIF_ERROR; };
    if (d.Interlace) {
      static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < d.Height; y += kStep[pass])
          if (!readRow(y)) return kWicErrCopy;
    } else {
      for (int y = 0; y < d.Height; ++y)
        if (!readRow(y)) return kWicErrCopy;
    }
    // Indices past the colour map would point outside the table.
    const uint8_t top = static_cast<uint8_t>(map->ColorCount - 1);
    for (int y = 0; y < d.Height; ++y) {
      uint8_t* row = TopRow(out, y);
      for (int x = 0; x < d.Width; ++x) row[x] = std::min(row[x], top);
    }
    return kWicOk;
  }
}

}  // namespace

int DecodeGif(KwImageStream& in, KwImageFrame& out) {
  char sig[6];
  if (in.Read(sig, 6) != 6 || std::memcmp(sig, "GIF", 3) != 0) return Fail(kWicErrInit, "not a GIF image");
  in.Seek(in.Tell() - 6);
  int error = 0;
  GifFileType* gif = DGifOpen(&in, ReadFunc, &error);
  if (!gif) return Fail(kWicErrInit, "not a GIF image");
  const int status = ReadFirstFrame(gif, out);
  DGifCloseFile(gif, &error);
  if (status != kWicOk) {
    out.dib.clear();
    if (status != kWicErrNoMemory) Fail(status, "the GIF image is broken");
  }
  return status;
}

int EncodeGif(const EncodeInput& in, KwImageStream& out) {
  const int w = in.header.biWidth, h = in.header.biHeight, bpp = in.header.biBitCount / 8;
  if (w > 65535 || h > 65535) return kWicErrFrameCount;
  const size_t n = static_cast<size_t>(w) * h;
  std::vector<GifByteType> r(n), g(n), b(n), index(n);
  for (int y = 0; y < h; ++y) {
    const uint8_t* p = in.TopRow(y);
    for (int x = 0; x < w; ++x, p += bpp) {
      const size_t i = static_cast<size_t>(y) * w + x;
      b[i] = p[0], g[i] = p[1], r[i] = p[2];
    }
  }
  int colors = 256;
  std::vector<GifColorType> palette(256);
  if (GifQuantizeBuffer(static_cast<unsigned>(w), static_cast<unsigned>(h), &colors, r.data(), g.data(), b.data(),
                        index.data(), palette.data()) == GIF_ERROR)
    return kWicErrFrameCount;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteFunc, &error);
  if (!gif) return kWicErrInit;
  ColorMapObject* map = GifMakeMapObject(256, palette.data());
  int status = kWicOk;
  if (!map || EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_ERROR ||
      EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_ERROR)
    status = kWicErrFrameCount;
  for (int y = 0; y < h && status == kWicOk; ++y)
    if (EGifPutLine(gif, index.data() + static_cast<size_t>(y) * w, w) == GIF_ERROR) status = kWicErrFrame;
  if (map) GifFreeMapObject(map);
  if (EGifCloseFile(gif, &error) == GIF_ERROR && status == kWicOk) status = kWicErrSize;
  return status;
}

}  // namespace kwimage
