#pragma once
// Symbols and surfaces for the drawing-engine tests.
#include <memory>
#include <vector>

#include "foundation/KwProfile.h"
#include "graphics/StyleTestSupport.h"
#include "graphics/style/VSymbol.h"
#include "platform/KwBinary.h"
#include "platform/KwString.h"
#include "platform/gfx/DC.h"
#include "support/TestSupport.h"

namespace engine_test {

inline std::vector<uint8_t> PenPayload(COLORREF color, float widthMm = 0, uint32_t style = 0) {
  SegmentPen p;
  p.Color = color;
  p.Width = widthMm;
  p.Style = style;
  KwBinaryWriter w;
  p.Write(w);
  return w.TakeBuffer();
}

inline std::vector<uint8_t> BrushPayload(COLORREF color, uint8_t pattern = 0) {
  SegmentBrush b;
  b.Color = color;
  b.Pattern = pattern;
  KwBinaryWriter w;
  b.Write(w);
  std::vector<uint8_t> out = w.TakeBuffer();
  out.resize(108, 0);
  return out;
}

inline StyleBlob Symbol(const std::vector<style_test::Segment>& segments, double x1, double y1, double x2, double y2) {
  const double rect[4] = {x1, y1, x2, y2};
  return style_test::Blob(style_test::MakeVSymbol(segments, rect));
}

// A white RGB surface and its device context.
struct Surface {
  std::shared_ptr<gfx::Bitmap> bitmap;
  std::unique_ptr<gfx::CairoDC> dc;
  Surface(int w, int h, int dpi = 96) : bitmap(std::make_shared<gfx::Bitmap>(w, h, gfx::BitmapFormat::Rgb24)) {
    bitmap->Fill(0xFFFFFF);
    dc = std::make_unique<gfx::CairoDC>(bitmap, dpi);
  }
  COLORREF At(int x, int y) const { return bitmap->GetPixel(x, y); }
  int Count(COLORREF c) const {
    int n = 0;
    for (int y = 0; y < bitmap->Height(); ++y)
      for (int x = 0; x < bitmap->Width(); ++x) n += bitmap->GetPixel(x, y) == c;
    return n;
  }
};

// Settings in a private file for the length of a test; none afterwards.
class SettingsScope {
 public:
  SettingsScope() { KwSetProfilePath(KwUtf8ToUtf16((m_dir / "App.ini").string()).c_str()); }
  ~SettingsScope() { KwSetProfilePath(u"@None"); }

 private:
  trh_test::TempDir m_dir;
};

inline bool Near(COLORREF a, COLORREF b, int tol = 2) {
  auto d = [](int x, int y) { return x > y ? x - y : y - x; };
  return d(GetRValue(a), GetRValue(b)) <= tol && d(GetGValue(a), GetGValue(b)) <= tol &&
         d(GetBValue(a), GetBValue(b)) <= tol;
}

}  // namespace engine_test
