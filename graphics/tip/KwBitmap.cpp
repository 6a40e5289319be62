#include "graphics/tip/KwBitmap.h"

#include <algorithm>
#include <string>

#include "foundation/KwResourceModules.h"
#include "graphics/KwDibDraw.h"
#include "platform/gfx/DC.h"

using namespace gfx;

int KwBitmap::LoadFromResourceDlls(const KwResourceModules& modules, int id, int transparency) {
  const std::string digits = std::to_string(id);
  const KwString name(digits.begin(), digits.end());
  size_t size = 0;
  const uint8_t* data = modules.FindResource(name, u"BITMAP", &size);
  if (!data) return 0;
  // A .bmp file carries a 14-byte file header before the packed DIB.
  if (size >= 14 && data[0] == 'B' && data[1] == 'M') data += 14, size -= 14;
  std::optional<Bitmap> bitmap = Bitmap::FromPackedDib(data, size);
  if (!bitmap || bitmap->IsNull()) return 0;
  Attach(std::make_shared<Bitmap>(std::move(*bitmap)), transparency);
  return 1;
}

void KwBitmap::Attach(std::shared_ptr<Bitmap> bitmap, int transparency) {
  m_bitmap = std::move(bitmap);
  m_transparency = transparency;
  m_width = m_bitmap ? m_bitmap->Width() : 0;
  m_height = m_bitmap ? m_bitmap->Height() : 0;
}

void KwBitmap::Draw(DC* dc, const RECT& cell) const {
  if (!dc || !m_bitmap) return;
  const int w = std::min(m_width, cell.right - cell.left), h = std::min(m_height, cell.bottom - cell.top);
  if (w <= 0) return;
  const int left = (cell.left + cell.right - w) / 2, top = (cell.top + cell.bottom - h) / 2;
  if (m_transparency == kBitmapPerPixelAlpha) {
    std::unique_ptr<DC> mem = dc->CreateCompatibleDC();
    if (!mem) return;
    mem->SelectBitmap(m_bitmap);
    dc->AlphaBlend(left, top, w, m_height, *mem, 0, 0, w, m_height, 255, true);
    return;
  }
  const uint32_t key = m_transparency == kBitmapOpaque ? 0 : (static_cast<uint32_t>(m_transparency) | 0x80000000u);
  DrawBitmapTransparent(*dc, m_bitmap, left, top, w, m_height, key);
}
