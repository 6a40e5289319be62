#pragma once
// A fixture for the node and point painters: one layer in a given display mode, default
// rendering parameters with the system pens, the item kind's own rendering parameters,
// and a recording context that also draws into a white surface.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/KwDib.h"
#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "model/render/RenderParams.h"
#include "platform/gfx/CancelPoller.h"
#include "platform/gfx/RecordingDC.h"
#include "render/EngineTestSupport.h"
#include "render/PaintTestSupport.h"

namespace item_test {

class TestPaint : public VltPaint {
 public:
  void SetLayerScale(double s) { m_layerScale = s; }
};

// Cancels from the n-th poll on.
class CountingPoller : public gfx::CancelPoller {
 public:
  explicit CountingPoller(int cancelFrom) : m_from(cancelFrom) {}
  bool EscapePressed() override { return ++polls >= m_from; }
  void PumpSafeEvents() override {}
  int polls = 0;

 private:
  int m_from;
};

inline PackedDib SolidDib(int w, int h, COLORREF c) {
  gfx::Bitmap b(w, h, gfx::BitmapFormat::Rgb24);
  b.Fill(c);
  return b.ToPackedDib(24);
}

inline PntPat BitmapPattern(int32_t code, PackedDib dib, float factor = 1) {
  PntPat p;
  p.Range0 = p.Range1 = code;
  p.Factor = factor;
  p.Spot = {double(ViewDib(&dib)->Width() / 2), double(ViewDib(&dib)->Height() / 2)};
  p.Image = std::make_shared<std::vector<uint8_t>>(std::move(dib));
  p.ImageSize = uint32_t(p.Image->size());
  return p;
}

inline ArcPen Pen(int32_t code, COLORREF c, float widthMm = 0) {
  ArcPen p;
  p.Range0 = p.Range1 = code;
  p.Color = c;
  p.Width = widthMm;
  return p;
}

constexpr COLORREF kHighlight = 0xFF00FF, kJunction = 0x0000C0, kEnd = 0x00C000, kMark = 0xC00000, kFlag4 = 0x00C0C0;

class ItemPaintTest : public paint_test::PaintTest {
 protected:
  // `kind` 2 nodes, 4 points.
  void SetUpLayer(int32_t kind) {
    m_kind = kind;
    const ArcPen pens[] = {Pen(101, kHighlight), Pen(102, kFlag4), Pen(103, kHighlight),
                           Pen(121, kJunction),  Pen(122, kEnd),   Pen(123, kJunction),
                           Pen(124, kEnd),       Pen(131, kMark),  Pen(132, kMark)};
    defaults.AddArcPens(pens, int(std::size(pens)), 0);
    PolBrush background;
    background.Range0 = background.Range1 = 200;
    background.Color = 0xFFFFFF;
    defaults.AddPolBrushes(&background, 1, 0);
    project.defaultParams = &defaults;
    layer = &project.Add(u"L");
    db = layer->GetDb(kind);
    db->AddFieldNamed(kVltTypeInteger, u"CODE", 0, 0);
    entry.LayerTitle = u"L";
    entry.RenderNames[size_t(VltItemTypeToIndex(kind))] = u"Items";
    project.renderParams.push_back({u"Items", &itemParams});
    Disp().SizeFix = 1;
  }
  LayerDisp& Disp(int32_t set = 0) { return entry.Disps[size_t(2 * VltItemTypeToIndex(m_kind) + set)]; }
  // A field flagged as a render sub-key.
  int32_t AddSubKey(int32_t type, const char16_t* name) {
    db->AddFieldNamed(type, name, 0, 0);
    const int32_t f = db->GetFieldCount() - 1;
    db->GetField(f)->RenderSubKey = 1;
    return f;
  }
  // Sets up the paint on a fresh surface; world (x, y) lands on device (x, 1000 - y).
  void Start(int32_t dpi = 96, double scale = 2500) {
    db->GetField(0)->RenderKey = 1;
    mode = std::make_unique<VltDispMode>();
    mode->AddLayerDispMode(entry);
    mode->Block()[DispModeBlockAt::ItemOptionBits] = collect;
    surface = std::make_unique<engine_test::Surface>(1000, 1000, dpi);
    dc = std::make_unique<gfx::RecordingDC>(surface->dc.get(), dpi);
    project.sysEnv = env;
    SetUpView(paint, dc.get(), 0, dpi, scale);
    paint.SetDisplayMode(mode.get());
    paint.SetCurrentLayer(layer);
    paint.SetLayerScale(layerScale);
  }
  // The bounding box of the surface's pixels of colour c (left = -1 when none).
  RECT BoxOf(COLORREF c) const {
    RECT r{-1, -1, -1, -1};
    const gfx::Bitmap& b = *surface->bitmap;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (b.GetPixel(x, y) == c) {
          if (r.left < 0 || x < r.left) r.left = x;
          if (r.top < 0 || y < r.top) r.top = y;
          r.right = std::max<int>(r.right, x + 1);
          r.bottom = std::max<int>(r.bottom, y + 1);
        }
    return r;
  }
  // Calls of one name drawn with a pen of colour c.
  int CallsWithPen(const std::string& name, COLORREF c) const {
    int n = 0;
    for (const auto& call : dc->Calls(name))
      n += call.snapshot.pen.Log().brush.color == c && !call.snapshot.pen.IsNull();
    return n;
  }

  int32_t m_kind = 0;
  RenderParams defaults, itemParams;
  VltLayer* layer = nullptr;
  VltDb* db = nullptr;
  LayerDispMode entry;
  std::unique_ptr<VltDispMode> mode;
  VltPaintSysEnv env;
  uint8_t collect = 0;
  double layerScale = 2500;
  std::unique_ptr<engine_test::Surface> surface;
  std::unique_ptr<gfx::RecordingDC> dc;
  TestPaint paint;
};

}  // namespace item_test
