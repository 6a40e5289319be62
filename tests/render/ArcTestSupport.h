#pragma once
// A painter, a layer of arcs and the rendering parameters around them for the arc
// painter's tests: system pens in the project's default set, the layer's pens in a set
// named "Roads" that a given display mode assigns to the layer.
#include <memory>
#include <string>
#include <vector>

#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayerItems.h"
#include "model/render/RenderParams.h"
#include "platform/gfx/RecordingDC.h"
#include "render/paint/arcs/ArcPass.h"
#include "tests/render/PaintTestSupport.h"

namespace arc_test {

inline ArcPen MakePen(int32_t from, int32_t to, COLORREF colour, float widthMm = 0, uint8_t order = 0) {
  ArcPen p;
  p.Range0 = from;
  p.Range1 = to;
  p.Color = colour;
  p.Width = widthMm;
  p.OverlayOrder = order;
  return p;
}

class ArcPaint : public VltPaint {
 public:
  using VltPaint::m_settings;
  using VltPaint::m_sysEnv;
};

class ArcTest : public paint_test::PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    layer = &project.Add(u"roads");
    db = layer->GetDb(1);
    const ArcPen system[] = {
        MakePen(100, 100, 0x000100), MakePen(113, 113, 0x000113), MakePen(101, 101, 0x000101, 0.7f),
        MakePen(102, 102, 0x000102), MakePen(103, 103, 0x000103), MakePen(111, 111, 0x000111),
        MakePen(114, 114, 0x000114), MakePen(112, 112, 0x000112), MakePen(115, 115, 0x000115),
        MakePen(131, 131, 0x000000), MakePen(132, 132, 0xFFFFFF),
    };
    systemParams.AddArcPens(system, int(std::size(system)), 0);
    PolBrush bg;
    bg.Range0 = bg.Range1 = 200;
    bg.Color = 0xEEEEEE;
    systemParams.AddPolBrushes(&bg, 1, 0);
    project.defaultParams = &systemParams;
    project.renderParams.push_back({u"Roads", &params});
    entry.LayerTitle = u"roads";
    entry.RenderNames[size_t(VltItemTypeToIndex(1))] = u"Roads";
    for (int set = 0; set < 2; ++set) {
      LayerDisp& d = Disp(set);
      d.LDShape[0] = 1;
    }
  }
  LayerDisp& Disp(int32_t set) { return entry.Disps[size_t(2 * VltItemTypeToIndex(1) + set)]; }
  // An integer field carrying the render code, and `n` records.
  void AddCodeField() {
    db->AddFieldNamed(kVltTypeInteger, u"code", 0, 8);
    db->GetField(db->GetFieldCount() - 1)->RenderKey = 1;
  }
  int32_t AddArc(std::vector<_FPOINT> pts, int32_t code = 0, uint32_t flags = 0) {
    const int32_t id = layer->AddArc(pts.data(), int32_t(pts.size()), -1);
    if (id > 0) {
      layer->GetArc(id)->Flags |= flags;
      if (db->FindField(u"code") >= 0) db->SetInt(db->FindField(u"code"), id, code);
    }
    return id;
  }
  // Sets the painter up on the recording context for a 1000 x 1000 view at `scale`.
  void Start(double scale = 2500, int32_t dpi = 96) {
    mode.ClearLayerDispModes();
    mode.AddLayerDispMode(entry);
    paint.Setup(nullptr, &dc, &project, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
                _FRECT{0, 0, 1000, 1000}, 0, dpi, scale);
    paint.SetDisplayMode(&mode);
    paint.UpdateViewTransform();
    paint.SetCurrentLayer(layer);
  }
  void Draw(int32_t step = 101, int32_t set = 0, std::array<uint8_t, 4> flags = {1, 0, 0, 0}) {
    paint.DrawArcs(flags.data(), set, step);
  }
  // The polylines drawn with their pen colours, in order.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const gfx::RecordedCall& c : dc.Calls())
      if (c.name == "Polyline" || c.name == "PolyPolyline" || c.name.rfind("DrawPoly", 0) == 0)
        out.push_back(c.name + " " + c.args + " | " + c.state);
    return out;
  }

  RenderParams systemParams, params;
  VltDispMode mode;
  LayerDispMode entry;
  VltLayer* layer = nullptr;
  VltDb* db = nullptr;
  gfx::RecordingDC dc;
  ArcPaint paint;
};

}  // namespace arc_test
