#pragma once
// A bitmap from the program's resource modules with its size and a transparency mode,
// drawn centred in a cell (the field-setup grid paints its cell icons with these).
#include <cstdint>
#include <memory>

#include "platform/KwRecords.h"
#include "platform/gfx/Bitmap.h"

class KwResourceModules;
namespace gfx {
class DC;
}

// Transparency modes besides a key colour.
enum : int32_t { kBitmapOpaque = -1, kBitmapPerPixelAlpha = -2 };

class KwBitmap {
 public:
  KwBitmap() = default;

  // Loads the "BITMAP" resource named by the decimal id (a .bmp file or a packed DIB) from
  // the modules, the most recently added first. 1 on success; 0 changes nothing.
  int LoadFromResourceDlls(const KwResourceModules& modules, int id, int transparency);
  // Takes a bitmap made elsewhere (null unloads).
  void Attach(std::shared_ptr<gfx::Bitmap> bitmap, int transparency);
  // Centred in the cell; only the width is cut to the cell.
  void Draw(gfx::DC* dc, const RECT& cell) const;

  int32_t Transparency() const { return m_transparency; }
  int32_t Width() const { return m_width; }
  int32_t Height() const { return m_height; }
  const std::shared_ptr<gfx::Bitmap>& Get() const { return m_bitmap; }

 private:
  std::shared_ptr<gfx::Bitmap> m_bitmap;
  int32_t m_transparency = kBitmapOpaque;
  int32_t m_width = 0;
  int32_t m_height = 0;
};
