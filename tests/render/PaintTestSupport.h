#pragma once
// A project stand-in, recording neighbours and a fixture for the painter's tests.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/KwProfile.h"
#include "foundation/KwStartup.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltModelStartup.h"
#include "model/render/VltDispMode.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"
#include "platform/gfx/RecordingDC.h"
#include "render/paint/VltPaint.h"
#include "support/TestSupport.h"

namespace paint_test {

// A flat layer tree and the project around it; the first layer added is current.
class FakeProject : public VltPaintProject, public VltDispModeProject {
 public:
  VltLayer& Add(const char16_t* name, int32_t status = 1) {
    auto layer = std::make_unique<VltLayer>();
    layer->SetName(name);
    layer->SetStatus(status);
    for (int32_t kind = 1; kind <= 5; ++kind)
      if (!layer->GetDb(kind)) layer->SetDb(kind, new VltDb(), 0);
    layers.push_back(std::move(layer));
    if (!current) current = layers.back().get();
    return *layers.back();
  }
  // VltDispModeProject
  int32_t GetLayerCount() const override { return int32_t(layers.size()) + extraLayerCount; }
  VltLayer* GetLayerBy(int32_t i) const override {
    return size_t(i) < layers.size() ? layers[size_t(i)].get() : nullptr;
  }
  KwString GetItemPath(int32_t i) const override {
    VltLayer* l = GetLayerBy(i);
    return l ? u"\\" + l->GetName() : KwString();
  }
  VltLayer* FindLayer(KwStringView title) const override {
    for (const auto& l : layers)
      if (l->GetName() == title || u"\\" + l->GetName() == title) return l.get();
    return nullptr;
  }
  int32_t GetRootFolderCount() const override { return 0; }
  void UpdateLayerOrder() override {}
  // VltPaintProject
  VltLayer* GetCurrentLayer() const override { return current; }
  VltDispMode* GetDispMode() const override { return mode; }
  const RenderParams* GetDefaultRenderParams() const override { return defaultParams; }
  const RenderParams* FindRenderParams(KwStringView name) const override {
    for (const auto& [n, p] : renderParams)
      if (n == name) return p;
    return nullptr;
  }
  VltDispModeProject* GetLayerTree() const override { return const_cast<FakeProject*>(this); }
  VltPaintSysEnv GetSysEnv() const override { return sysEnv; }
  int32_t GetKeyInt(const char16_t* key, int32_t def) const override {
    const auto it = keyInts.find(key);
    return it == keyInts.end() ? def : it->second;
  }
  double GetKeyDouble(const char16_t* key, double def) const override {
    const auto it = keyTexts.find(key);
    return it == keyTexts.end() ? def : std::stod(KwUtf16ToUtf8(it->second));
  }
  std::vector<VltBase*> GetWebMapClients(int32_t kind) const override { return kind == 0 ? wmsClients : wmtsClients; }
  KwString GetKeyText(const char16_t* key) const override {
    const auto it = keyTexts.find(key);
    return it == keyTexts.end() ? KwString() : it->second;
  }
  void SetKeyColor(const char16_t* key, COLORREF c) override {
    keyTexts[key] = KwFormat(u"RGB(%d,%d,%d)", int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c)));
  }
  void SetPaintScale(double s) override { paintScale = s; }
  void SetPaintRotation(double d) override { paintRotation = d; }
  int32_t GetBkProjectCount() const override { return int32_t(bkProjects.size()); }
  VltPaintProject* GetBkProject(int32_t i) const override { return bkProjects.at(size_t(i)); }
  int32_t GetStatus() const override { return status; }
  KwString GetCredit() const override { return credit; }
  VltDb* FindDb(KwStringView name) const override {
    for (const auto& [n, d] : dbs)
      if (n == name) return d;
    return nullptr;
  }
  KwString FormatLength(double v) const override { return formatLength ? formatLength(v) : KwString(); }
  KwString FormatArea(double v) const override { return formatArea ? formatArea(v) : KwString(); }
  VltBase* GetWideAreaLines() const override { return wideAreaLines; }

  std::vector<std::unique_ptr<VltLayer>> layers;
  VltLayer* current = nullptr;
  VltDispMode* mode = nullptr;
  std::vector<std::pair<KwString, const RenderParams*>> renderParams;
  std::map<KwString, KwString> keyTexts;  // the project's own keys, by name
  std::map<KwString, int32_t> keyInts;
  std::vector<VltBase*> wmsClients, wmtsClients;  // not owned
  int32_t extraLayerCount = 0;            // pretends the tree is larger
  const RenderParams* defaultParams = nullptr;
  VltPaintSysEnv sysEnv;
  std::vector<VltPaintProject*> bkProjects;
  int32_t status = 1;
  KwString credit;
  std::vector<std::pair<KwString, VltDb*>> dbs;
  std::function<KwString(double)> formatLength, formatArea;
  double paintScale = 0, paintRotation = 0;
  VltBase* wideAreaLines = nullptr;  // not owned
};

// Neighbours that log each call as "Routine arguments layer" (the painter's drawing layer,
// when it has one); `then` runs after each logged call, so a test can act inside a step.
class RecordingNeighbours : public VltPaintTiles,
                            public VltPaintSurfaces,
                            public VltPaintDecorations,
                            public VltPaintLayout,
                            public VltPaintLineSymbols,
                            public VltPaintPointClouds {
 public:
  std::vector<std::string> calls;
  bool lineSymbols = false;  // whether the line-symbol renderer says it is available
  std::function<void(VltPaint&, const std::string& call)> then;

  void DrawWebMapLayers(VltPaint& p) override { Log(p, "DrawWebMapLayers"); }
  void DrawCJTiles(VltPaint& p) override { Log(p, "DrawCJTiles"); }
  void DrawCJTiles2(VltPaint& p) override { Log(p, "DrawCJTiles2"); }
  void DrawWMTSLayers(VltPaint& p) override { Log(p, "DrawWMTSLayers"); }
  void DrawPaintImages(VltPaint& p) override { Log(p, "DrawPaintImages"); }
  void DrawVectorTiles(VltPaint& p) override { Log(p, "DrawVectorTiles"); }
  void DrawKeyLinkedLayer(VltPaint& p, const uint8_t*, int32_t set, int32_t code) override {
    Log(p, "DrawKeyLinkedLayer", {set, code});
  }
  void DrawWaiLayers(VltPaint& p, int32_t set) override { Log(p, "DrawWaiLayers", {set}); }
  void DrawHMeshes(VltPaint& p) override { Log(p, "DrawHMeshes"); }
  void DrawTins(VltPaint& p) override { Log(p, "DrawTins"); }
  void DrawLasPointClouds(VltPaint& p) override { Log(p, "DrawLasPointClouds"); }
  void DrawMeshCells(VltPaint& p, const uint8_t*, int32_t set, int32_t code) override {
    Log(p, "DrawMeshCells", {set, code});
  }
  void DrawHMeshText(VltPaint& p) override { Log(p, "DrawHMeshText"); }
  void DrawWideAreaImageSet(VltPaint& p) override { Log(p, "DrawWideAreaImageSet"); }
  void DrawScaleBar(VltPaint& p, int32_t mode) override { Log(p, "DrawScaleBar", {mode}); }
  void DrawLayerOverlay(VltPaint& p) override { Log(p, "DrawLayerOverlay"); }
  void DrawQRMap(VltPaint& p) override { Log(p, "DrawQRMap"); }
  void DrawFlagMarks(VltPaint& p) override { Log(p, "DrawFlagMarks"); }
  void DrawNumberedMarks(VltPaint& p) override { Log(p, "DrawNumberedMarks"); }
  void DrawRangePolygon(VltPaint& p) override { Log(p, "DrawRangePolygon"); }
  void DrawRangeLine(VltPaint& p) override { Log(p, "DrawRangeLine"); }
  void DrawRangePolygons(VltPaint& p) override { Log(p, "DrawRangePolygons"); }
  void DrawUserShapes(VltPaint& p) override { Log(p, "DrawUserShapes"); }
  void DrawEShapes(VltPaint& p) override { Log(p, "DrawEShapes"); }
  void DrawLayerFrame(VltPaint& p, const uint8_t*, int32_t set) override { Log(p, "DrawLayerFrame", {set}); }
  void DrawVertexMarks(VltPaint& p, int32_t list) override { Log(p, "DrawVertexMarks", {list}); }
  void DrawControlPoints(VltPaint& p, int32_t code) override { Log(p, "DrawControlPoints", {code}); }
  void DrawGrid(VltPaint& p) override { Log(p, "DrawGrid"); }
  void DrawAxisLabels(VltPaint& p) override { Log(p, "DrawAxisLabels"); }
  void DrawAxisLabelsXY(VltPaint& p) override { Log(p, "DrawAxisLabelsXY"); }
  void DrawPictures(VltPaint& p, int32_t group) override { Log(p, "DrawPictures", {group}); }
  void DrawPolygonLabelPoints(VltPaint& p, int32_t set) override { Log(p, "DrawPolygonLabelPoints", {set}); }
  void DrawItemCharts(VltPaint& p, const uint8_t*, int32_t set) override { Log(p, "DrawItemCharts", {set}); }
  bool Available() override { return lineSymbols; }
  void SetGdiPlus(int32_t on) override { calls.push_back("LineSymbols.SetGdiPlus " + std::to_string(on)); }
  void BeginPaint(VltPaint& p) override { Log(p, "LineSymbols.BeginPaint"); }
  void DrawPointClouds(VltPaint& p) override { Log(p, "DrawPointClouds"); }

 private:
  void Log(VltPaint& p, const char* routine, std::initializer_list<int32_t> args = {}) {
    std::string call = routine;
    for (int32_t a : args) call += " " + std::to_string(a);
    if (const VltLayer* layer = p.GetCurrentDrawLayer()) call += " " + KwUtf16ToUtf8(layer->GetName());
    calls.push_back(call);
    if (then) then(p, call);
  }
};

// A QR encoder that hands back what `make` gives (nothing: the text cannot be encoded).
class FakeQrEncoder : public VltPaintUi {
 public:
  std::function<std::shared_ptr<std::vector<uint8_t>>(KwStringView text, int32_t level, int32_t margin)> make;
  std::shared_ptr<std::vector<uint8_t>> MakeQRCodeDib(KwStringView text, int32_t level, int32_t margin) override {
    return make ? make(text, level, margin) : nullptr;
  }
};

// Circle fields that log "item * 100 + field" and report each drawn.
class CircleFieldLog : public VltPaintDecorations {
 public:
  std::vector<int32_t> drawn;
  int32_t DrawCircleField(VltPaint&, int32_t item, const _FPOINT&, VltDb*, int32_t field) override {
    drawn.push_back(item * 100 + field);
    return 1;
  }
};

class PaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KwFoundationStartup(runtime);
    VltModelStartup(runtime);
    KwSetProfilePath(KwUtf8ToUtf16((dir / "App.ini").string()).c_str());
  }
  void TearDown() override { KwSetProfilePath(u"@None"); }

  // A square 1000 x 1000 pixel view of the world square (0,0)-(1000,1000), turned by
  // `rotation` radians, set up and made current.
  void SetUpView(VltPaint& paint, gfx::DC* dc, double rotation = 0, int32_t dpi = 0, double scale = 2500) {
    paint.Setup(nullptr, dc, &project, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
                _FRECT{0, 0, 1000, 1000}, rotation, dpi, scale);
    paint.UpdateViewTransform();
  }

  // Installs `provider` as this test's neighbour for every interface it implements; the
  // installation ends with the test's Runtime.
  template <class T>
  T& Install(std::shared_ptr<T> provider) {
    VltPaintNeighbours::Of(runtime).Install(provider);
    return *provider;
  }
  RecordingNeighbours& Record() { return Install(std::make_shared<RecordingNeighbours>()); }
  // Puts the draw-nothing neighbours back.
  void ResetNeighbours() { VltPaintNeighbours::Of(runtime).Reset(); }

  Runtime runtime;
  trh_test::TempDir dir;
  FakeProject project;
};

// The shapes and texts a drawer left on a recording context, DrawText's measuring calls
// left out; and their names in order, each followed by a space.
inline std::vector<gfx::RecordedCall> DrawnShapes(const gfx::RecordingDC& dc) {
  std::vector<gfx::RecordedCall> out;
  for (const auto& c : dc.Calls())
    if (c.name == "Polyline" || c.name == "PolyPolyline" || c.name == "Polygon" || c.name == "Ellipse" ||
        c.name == "TextOut" || (c.name == "DrawText" && c.args.find(" 1024") == std::string::npos))
      out.push_back(c);
  return out;
}
inline std::string DrawnShapeNames(const gfx::RecordingDC& dc) {
  std::string s;
  for (const auto& c : DrawnShapes(dc)) s += c.name + " ";
  return s;
}

}  // namespace paint_test
