#pragma once
// Pictures among the built-in resources: bitmaps and bitmap strips, cursors and icons, read
// through the resource-module list (KwResourceModules) like every other resource and handed
// out as owned values: gfx::Bitmap, KwCursor and KwImageList. Nothing here includes wx; the wx
// adapters (ui/base/wx/KwWxImages.h) turn them into wxBitmap, wxCursor, wxIcon and wxImageList.
//
// Resource forms: a picture is named "#<id>" (the 16 low bits of the id) or by text, under the
// type "BITMAP", "ICON" or "CURSOR". Bitmaps and icons are PNG (BMP and ICO files are read too);
// a cursor is a one-image cursor file holding a PNG and its hot spot. resources/ui holds the
// program's own, packed from PNG files by its manifest.
//
// How later code uses it:
//   KwImageList list;
//   KwLoadImageList(IDB_TOOLS, list, 16, RGB(255, 0, 255), 1);    // strip scaled to the screen dpi
//   wxImageList* wxList = KwToWxImageList(list);                   // ui/base/wx/KwWxImages.h
//   window->SetCursor(KwToWxCursor(KwLoadCursor(9305)));
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "platform/gfx/Bitmap.h"

class KwResourceModules;

// The system's cursors, which every lookup falls back to.
inline constexpr uint32_t IDC_ARROW = 32512;
inline constexpr uint32_t IDC_IBEAM = 32513;
inline constexpr uint32_t IDC_WAIT = 32514;
inline constexpr uint32_t IDC_CROSS = 32515;
inline constexpr uint32_t IDC_UPARROW = 32516;
inline constexpr uint32_t IDC_SIZENWSE = 32642;
inline constexpr uint32_t IDC_SIZENESW = 32643;
inline constexpr uint32_t IDC_SIZEWE = 32644;
inline constexpr uint32_t IDC_SIZENS = 32645;
inline constexpr uint32_t IDC_SIZEALL = 32646;
inline constexpr uint32_t IDC_NO = 32648;
inline constexpr uint32_t IDC_HAND = 32649;
inline constexpr uint32_t IDC_APPSTARTING = 32650;
inline constexpr uint32_t IDC_HELP = 32651;
bool KwIsStockCursor(uint32_t id);

// Image-list flags.
inline constexpr uint32_t ILC_MASK = 0x0001;
inline constexpr uint32_t ILC_COLOR4 = 0x0004;
inline constexpr uint32_t ILC_COLOR8 = 0x0008;
inline constexpr uint32_t ILC_COLOR16 = 0x0010;
inline constexpr uint32_t ILC_COLOR24 = 0x0018;
inline constexpr uint32_t ILC_COLOR32 = 0x0020;
// The colour flag of a strip's bits per pixel (4, 8, 16, 24, 32; ILC_COLOR4 for any other).
uint32_t KwImageListColorFlag(int bitsPerPixel);

// A picture decoded from resource bytes: an ARGB32 bitmap when the source has alpha, RGB24
// otherwise, with the source's bits per pixel.
struct KwDecodedImage {
  gfx::Bitmap bitmap;
  int bitsPerPixel = 0;
};
// PNG, BMP or ICO bytes; a null bitmap when they are not a picture.
KwDecodedImage KwDecodeImage(std::span<const uint8_t> bytes);

// A cursor: a picture with its hot spot, or one of the system's cursors (stock = its IDC_ id).
struct KwCursor {
  gfx::Bitmap image;
  POINT hotspot{};
  uint32_t stock = 0;
  bool IsNull() const { return stock == 0 && image.IsNull(); }
};

// Equally sized pictures cut from a strip, in order; with ILC_MASK the mask colour is
// transparent. Pictures are ARGB32.
class KwImageList {
 public:
  bool Create(int imageWidth, int imageHeight, uint32_t flags);
  // Cuts the strip into images of the list's width (a trailing part narrower than that is
  // left out) and appends them; answers the index of the first, -1 when nothing was added.
  int AddStrip(const gfx::Bitmap& strip, COLORREF mask);
  int ImageWidth() const { return m_width; }
  int ImageHeight() const { return m_height; }
  uint32_t Flags() const { return m_flags; }
  int Count() const { return static_cast<int>(m_images.size()); }
  const gfx::Bitmap& Image(int index) const { return m_images.at(static_cast<size_t>(index)); }
  bool IsNull() const { return m_width <= 0; }

 private:
  int m_width = 0, m_height = 0;
  uint32_t m_flags = 0;
  std::vector<gfx::Bitmap> m_images;
};

// The picture as PNG bytes (empty when it cannot be encoded).
std::vector<uint8_t> KwEncodePng(const gfx::Bitmap& image);

// Nearest-neighbour copy at another size (what a colour StretchBlt of a picture does).
gfx::Bitmap KwStretchBitmap(const gfx::Bitmap& source, int width, int height);

// The loaders. Each searches the resource modules of the current Runtime (or `modules` when
// given): the added modules from the last to the first, then the program's own.
//
// Bitmap `id`; with bit 0 of flags passed through KwConvertResourceBitmap. Null when absent.
gfx::Bitmap KwLoadBitmap(uint32_t id, uint32_t flags = 0, const KwResourceModules* modules = nullptr);
// A bitmap scaled from 96 dpi to the screen's dpi (width x dpi / 96, truncated); the bitmap
// itself at 96 dpi or less. Null in, null out.
gfx::Bitmap KwConvertResourceBitmap(gfx::Bitmap bitmap);
// A cursor of the modules or, when none has it, the system cursor of that id (a stock id);
// null for an unknown id.
KwCursor KwLoadCursor(uint32_t id, const KwResourceModules* modules = nullptr);
KwCursor KwLoadCursor(KwStringView name, const KwResourceModules* modules = nullptr);
// An icon of the modules; null when absent (no system fallback).
gfx::Bitmap KwLoadIcon(uint32_t id, const KwResourceModules* modules = nullptr);
gfx::Bitmap KwLoadIcon(KwStringView name, const KwResourceModules* modules = nullptr);
// Creates `list` from the bitmap strip `id`: images `imageWidth` wide and as high as the strip,
// flags ILC_MASK (unless mask is 0xFFFFFFFF) and the strip's colour flag. With bit 0 of flags
// and a screen above 96 dpi the strip and the image width are scaled to the screen first.
// 0 when the image width is 0 or less or the strip is absent, else 1.
int KwLoadImageList(uint32_t id, KwImageList& list, int imageWidth, COLORREF mask, uint32_t flags,
                    const KwResourceModules* modules = nullptr);
// KwLoadImageList with flags 0 into a new list; null on failure.
std::unique_ptr<KwImageList> KwCreateImageList(uint32_t id, int imageWidth, COLORREF mask,
                                               const KwResourceModules* modules = nullptr);

// The resource name of an integer id: "#" and the 16 low bits in decimal.
KwString KwResourceIdName(uint32_t id);
