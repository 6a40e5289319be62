#pragma once
// A document with the program's system project, a map view over a host without a window
// (the paint goes into a picture), and a small project of roads and blocks to look at.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/AppTestFixture.h"
#include "app/doc/CTrHoundDoc.h"
#include "app/shell/CTrHound2App.h"
#include "app/view/CTrHoundView.h"
#include "foundation/KwProfile.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "online/OnlineStartup.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "render/background/decorations/VltMapDecorations.h"
#include "render/view/VltQShapeStartup.h"
#include "ui/base/KwUiServices.h"

namespace view_test {

// The window side of a view: a client size, counted requests, and paints into `screen`.
class PictureHost : public CTrHoundViewHost {
 public:
  SIZE size{400, 300};
  CTrHoundView* view = nullptr;
  int invalidations = 0, updates = 0, paints = 0, frames = 0;
  bool pending = false;
  std::shared_ptr<gfx::Bitmap> screen;
  std::vector<int32_t> scroll;  // min, max, h, v of the last call

  SIZE ClientSize() override { return size; }
  void InvalidateClient() override {
    ++invalidations;
    pending = true;
  }
  void UpdateNow() override {
    ++updates;
    if (pending) Paint(RECT{0, 0, size.cx, size.cy});
  }
  void ShowFrame(const gfx::Bitmap&) override { ++frames; }
  void SetScrollBars(int32_t a, int32_t b, int32_t h, int32_t v) override { scroll = {a, b, h, v}; }
  // The window's paint of an invalid rectangle.
  void Paint(const RECT& invalid) {
    pending = false;
    screen = std::make_shared<gfx::Bitmap>(size.cx, size.cy, gfx::BitmapFormat::Rgb24);
    screen->Fill(RGB(255, 255, 255));
    gfx::CairoDC dc(screen);
    view->OnPaint(dc, invalid);
    ++paints;
  }
};

class ViewTest : public AppRuntimeTest {
 protected:
  void SetUp() override {
    AppRuntimeTest::SetUp();
    VltQShapeStartup(*m_runtime);
    VltOnlineStartup(*m_runtime);
    InstallMapDecorations(*m_runtime);  // flag marks and control points, as the program draws them
    CTrHoundView::ResetViewCount();
    app = std::make_unique<CTrHound2App>(u"/opt/trhound2/trhound2");
    CCommandLineInfo info;
    app->ParseCommandLine(u"-prmdir \"" + KwUtf8ToUtf16(m_dir.path().string()) + u"\"", info);
    KwSetProfilePath(KwUtf8ToUtf16((m_dir / "trhound2.ini").string()).c_str());
    app->LoadSystemProject(1);
    boxes = &KwInstallFake<KwFakeMessageBoxes>(KwUiServicesOf(*m_runtime).messageBoxes);
    files = &KwInstallFake<KwFakeFileDialogs>(KwUiServicesOf(*m_runtime).fileDialogs);
    doc = std::make_unique<CTrHoundDoc>();
    doc->OnNewDocument();
    view = std::make_unique<CTrHoundView>();
    host.view = view.get();
    view->SetHost(&host);
    doc->AddView(view.get());
  }
  void TearDown() override {
    view.reset();
    doc.reset();
    app.reset();
    AppRuntimeTest::TearDown();
  }
  std::string Path(const char* name) const { return (m_dir / name).string(); }

  // A street grid over the current layer's frame (2 km by 1.5 km of its plane system).
  VltLayer& AddSampleData() {
    VltLayer& layer = *doc->GetMgr()->GetCurrentLayer();
    for (int i = 0; i <= 10; ++i) {
      const std::vector<_FPOINT> h = {{0, i * 150.0, 0}, {2000, i * 150.0 + 40, 0}};
      const std::vector<_FPOINT> v = {{i * 200.0, 0, 0}, {i * 200.0 + 60, 1500, 0}};
      layer.AddArc(h.data(), 2, -1);
      layer.AddArc(v.data(), 2, -1);
    }
    layer.Recalc();
    return layer;
  }
  // The view laid out and fitted, as the window's first update does.
  void ShowView() { view->OnInitialUpdate(); }
  // How many pixels of the picture are not white.
  static int Inked(const gfx::Bitmap& b) {
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (b.GetPixel(x, y) != RGB(255, 255, 255)) ++n;
    return n;
  }

  std::unique_ptr<CTrHound2App> app;
  KwFakeMessageBoxes* boxes = nullptr;
  KwFakeFileDialogs* files = nullptr;
  std::unique_ptr<CTrHoundDoc> doc;
  std::unique_ptr<CTrHoundView> view;
  PictureHost host;
};

}  // namespace view_test
