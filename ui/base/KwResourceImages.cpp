#include "ui/base/KwResourceImages.h"

#include <algorithm>

#include "foundation/KwResourceModules.h"
#include "graphics/image/KwWIC.h"
#include "platform/KwFormat.h"
#include "platform/KwWindowSystem.h"
#include "platform/Runtime.h"

namespace {

constexpr char16_t kBitmapType[] = u"BITMAP";
constexpr char16_t kIconType[] = u"ICON";
constexpr char16_t kCursorType[] = u"CURSOR";

const KwResourceModules* ModulesOr(const KwResourceModules* modules) {
  if (modules) return modules;
  Runtime* runtime = Runtime::Current();
  return runtime ? runtime->Find<KwResourceModules>() : nullptr;
}

std::span<const uint8_t> Find(const KwResourceModules* modules, KwStringView name, KwStringView type) {
  modules = ModulesOr(modules);
  if (!modules) return {};
  size_t size = 0;
  const uint8_t* data = modules->FindResource(name, type, &size);
  return data ? std::span<const uint8_t>(data, size) : std::span<const uint8_t>();
}

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// A cursor file: a 6-byte directory (0, type 2, count) and 16-byte entries (width, height,
// colours, reserved, hot spot x and y, byte count, offset); the first entry's picture is used.
KwCursor DecodeCursor(std::span<const uint8_t> bytes) {
  KwCursor cursor;
  if (bytes.size() < 22 || U16(&bytes[0]) != 0 || U16(&bytes[2]) != 2 || U16(&bytes[4]) == 0) return cursor;
  const uint8_t* entry = &bytes[6];
  const uint32_t size = U32(entry + 8), offset = U32(entry + 12);
  if (offset > bytes.size() || size > bytes.size() - offset) return cursor;
  KwDecodedImage image = KwDecodeImage(bytes.subspan(offset, size));
  if (image.bitmap.IsNull()) return cursor;
  cursor.hotspot = POINT{U16(entry + 4), U16(entry + 6)};
  cursor.image = std::move(image.bitmap);
  return cursor;
}

gfx::Bitmap ScaledToScreen(gfx::Bitmap bitmap, int dpi) {
  const int64_t w = int64_t{bitmap.Width()} * dpi / 96, h = int64_t{bitmap.Height()} * dpi / 96;
  return KwStretchBitmap(bitmap, static_cast<int>(w), static_cast<int>(h));
}

}  // namespace

bool KwIsStockCursor(uint32_t id) {
  switch (id) {
    case IDC_ARROW: case IDC_IBEAM: case IDC_WAIT: case IDC_CROSS: case IDC_UPARROW: case IDC_SIZENWSE:
    case IDC_SIZENESW: case IDC_SIZEWE: case IDC_SIZENS: case IDC_SIZEALL: case IDC_NO: case IDC_HAND:
    case IDC_APPSTARTING: case IDC_HELP:
      return true;
    default:
      return false;
  }
}

uint32_t KwImageListColorFlag(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 8: return ILC_COLOR8;
    case 16: return ILC_COLOR16;
    case 24: return ILC_COLOR24;
    case 32: return ILC_COLOR32;
    default: return ILC_COLOR4;
  }
}

KwString KwResourceIdName(uint32_t id) { return KwFormat(u"#%u", id & 0xFFFFu); }

KwDecodedImage KwDecodeImage(std::span<const uint8_t> bytes) {
  KwDecodedImage out;
  if (bytes.empty()) return out;
  KwWIC wic;
  const PackedDib dib = wic.LoadMemory(nullptr, bytes);
  std::optional<gfx::DibView> view = ViewDib(&dib);
  if (!view) return out;
  out.bitsPerPixel = view->BitCount();
  if (view->BitCount() != 32) {
    if (std::optional<gfx::Bitmap> b = gfx::Bitmap::FromDib(*view)) out.bitmap = std::move(*b);
    return out;
  }
  // Decoders give 32-bit pictures with straight alpha in the fourth byte.
  const int w = view->Width(), h = view->Height();
  gfx::Bitmap b(w, h, gfx::BitmapFormat::Argb32);
  if (b.IsNull()) return out;
  const bool bottomUp = view->header.biHeight > 0;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = view->StoredRow(bottomUp ? h - 1 - y : y);
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = row + 4 * x;
      b.SetArgb(x, y, uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
    }
  }
  b.MarkDirty();
  out.bitmap = std::move(b);
  return out;
}

std::vector<uint8_t> KwEncodePng(const gfx::Bitmap& image) {
  const std::vector<uint8_t> dib = image.ToPackedDib(image.Format() == gfx::BitmapFormat::Argb32 ? 32 : 24);
  KwMemoryStream out;
  KwWIC wic;
  if (dib.empty() || !wic.SaveStream(&dib, out, KwImageCodec::Png, 1.0)) return {};
  return out.Bytes();
}

gfx::Bitmap KwStretchBitmap(const gfx::Bitmap& source, int width, int height) {
  if (source.IsNull() || width <= 0 || height <= 0) return {};
  gfx::Bitmap out(width, height, source.Format() == gfx::BitmapFormat::Argb32 ? gfx::BitmapFormat::Argb32
                                                                               : gfx::BitmapFormat::Rgb24);
  if (out.IsNull()) return out;
  std::vector<int> columns(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) columns[x] = static_cast<int>(int64_t{x} * source.Width() / width);
  for (int y = 0; y < height; ++y) {
    const int sy = static_cast<int>(int64_t{y} * source.Height() / height);
    for (int x = 0; x < width; ++x) out.SetRawPixel(x, y, source.RawPixel(columns[x], sy));
  }
  out.MarkDirty();
  return out;
}

bool KwImageList::Create(int imageWidth, int imageHeight, uint32_t flags) {
  if (imageWidth <= 0 || imageHeight <= 0) return false;
  m_width = imageWidth;
  m_height = imageHeight;
  m_flags = flags;
  m_images.clear();
  return true;
}

int KwImageList::AddStrip(const gfx::Bitmap& strip, COLORREF mask) {
  if (IsNull() || strip.IsNull()) return -1;
  const int count = strip.Width() / m_width;
  if (count <= 0) return -1;
  const int first = Count();
  const bool masked = (m_flags & ILC_MASK) && mask != 0xFFFFFFFF;
  const int h = std::min(m_height, strip.Height());
  for (int i = 0; i < count; ++i) {
    gfx::Bitmap image(m_width, m_height, gfx::BitmapFormat::Argb32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < m_width; ++x) {
        const int sx = i * m_width + x;
        uint32_t argb = strip.GetArgb(sx, y);
        if (masked && (argb & 0xFFFFFF) == (uint32_t{GetRValue(mask)} << 16 | uint32_t{GetGValue(mask)} << 8 |
                                            GetBValue(mask)))
          argb = 0;
        image.SetArgb(x, y, argb);
      }
    image.MarkDirty();
    m_images.push_back(std::move(image));
  }
  return first;
}

gfx::Bitmap KwLoadBitmap(uint32_t id, uint32_t flags, const KwResourceModules* modules) {
  gfx::Bitmap bitmap = KwDecodeImage(Find(modules, KwResourceIdName(id), kBitmapType)).bitmap;
  if (flags & 1) return KwConvertResourceBitmap(std::move(bitmap));
  return bitmap;
}

gfx::Bitmap KwConvertResourceBitmap(gfx::Bitmap bitmap) {
  if (bitmap.IsNull()) return bitmap;
  const int dpi = KwWindowSystem::ScreenLogPixels();
  if (dpi <= 96) return bitmap;
  return ScaledToScreen(std::move(bitmap), dpi);
}

KwCursor KwLoadCursor(uint32_t id, const KwResourceModules* modules) {
  KwCursor cursor = DecodeCursor(Find(modules, KwResourceIdName(id), kCursorType));
  if (cursor.IsNull() && KwIsStockCursor(id & 0xFFFFu)) cursor.stock = id & 0xFFFFu;
  return cursor;
}

KwCursor KwLoadCursor(KwStringView name, const KwResourceModules* modules) {
  return DecodeCursor(Find(modules, name, kCursorType));
}

gfx::Bitmap KwLoadIcon(uint32_t id, const KwResourceModules* modules) {
  return KwLoadIcon(KwResourceIdName(id), modules);
}

gfx::Bitmap KwLoadIcon(KwStringView name, const KwResourceModules* modules) {
  return KwDecodeImage(Find(modules, name, kIconType)).bitmap;
}

int KwLoadImageList(uint32_t id, KwImageList& list, int imageWidth, COLORREF mask, uint32_t flags,
                    const KwResourceModules* modules) {
  if (imageWidth <= 0) return 0;
  KwDecodedImage strip = KwDecodeImage(Find(modules, KwResourceIdName(id), kBitmapType));
  if (strip.bitmap.IsNull()) return 0;
  const int dpi = KwWindowSystem::ScreenLogPixels();
  if ((flags & 1) && dpi > 96) {
    const int count = strip.bitmap.Width() / imageWidth;
    const int newWidth = static_cast<int>(int64_t{imageWidth} * dpi / 96);
    const int newHeight = static_cast<int>(int64_t{strip.bitmap.Height()} * dpi / 96);
    strip.bitmap = KwStretchBitmap(strip.bitmap, newWidth * count, newHeight);
    imageWidth = newWidth;
    if (strip.bitmap.IsNull()) return 0;
  }
  uint32_t listFlags = KwImageListColorFlag(strip.bitsPerPixel);
  if (mask != 0xFFFFFFFF) listFlags |= ILC_MASK;
  if (!list.Create(imageWidth, strip.bitmap.Height(), listFlags)) return 0;
  list.AddStrip(strip.bitmap, mask);
  return 1;
}

std::unique_ptr<KwImageList> KwCreateImageList(uint32_t id, int imageWidth, COLORREF mask,
                                               const KwResourceModules* modules) {
  auto list = std::make_unique<KwImageList>();
  if (!KwLoadImageList(id, *list, imageWidth, mask, 0, modules)) return nullptr;
  return list;
}
