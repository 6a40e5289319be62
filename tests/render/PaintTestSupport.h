#pragma once
// A project stand-in, a recording table of neighbour hooks and a fixture for the painter's
// tests.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/KwProfile.h"
#include "foundation/KwStartup.h"
#include "model/base/VltModelStartup.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "model/render/VltDispMode.h"
#include "platform/Runtime.h"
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
  int32_t GetKeyInt(const char16_t*, int32_t def) const override { return def; }
  double GetKeyDouble(const char16_t*, double def) const override { return def; }
  KwString GetKeyText(const char16_t* key) const override {
    const auto it = keyTexts.find(key);
    return it == keyTexts.end() ? KwString() : it->second;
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

  std::vector<std::unique_ptr<VltLayer>> layers;
  VltLayer* current = nullptr;
  VltDispMode* mode = nullptr;
  std::vector<std::pair<KwString, const RenderParams*>> renderParams;
  std::map<KwString, KwString> keyTexts;  // the project's own keys, by name
  int32_t extraLayerCount = 0;  // pretends the tree is larger
  const RenderParams* defaultParams = nullptr;
  VltPaintSysEnv sysEnv;
  std::vector<VltPaintProject*> bkProjects;
  int32_t status = 1;
  KwString credit;
  std::vector<std::pair<KwString, VltDb*>> dbs;
  std::function<KwString(double)> formatLength, formatArea;
  double paintScale = 0, paintRotation = 0;
};

// Installs hooks that log their calls by name; the defaults come back afterwards.
class RecordingHooks {
 public:
  RecordingHooks() {
    VltPaintHooks& h = PaintHooks();
    auto rec = [this](const char* name) { return [this, name](VltPaint&) { calls.push_back(name); }; };
    h.drawGrid = rec("grid");
    h.drawScaleBar = [this](VltPaint&, int32_t mode) { calls.push_back("scalebar " + std::to_string(mode)); };
    h.drawHMeshes = rec("hmeshes");
    h.lineSymbolAvailable = [this] { return lineSymbols; };
    h.lineSymbolSetGdiPlus = [this](int32_t on) { calls.push_back("linesym gdip " + std::to_string(on)); };
    h.lineSymbolBeginPaint = rec("linesym begin");
  }
  ~RecordingHooks() { ResetPaintHooks(); }
  std::vector<std::string> calls;
  bool lineSymbols = false;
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

  Runtime runtime;
  trh_test::TempDir dir;
  FakeProject project;
};

}  // namespace paint_test
