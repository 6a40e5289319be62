// The end-to-end test's helper: it writes the project the program is started with, paints
// the map view the program should be showing (from the view area the program keeps in its
// settings and the view's size on the screen), and reads a saved project back.
//   e2e_tool write PROJECT [grouped]     grouped: the layers stand in groups of the layer tree
//   e2e_tool render PROJECT SETTINGS WIDTH HEIGHT OUT.png
//   e2e_tool readback PROJECT          prints "view CX CY WIDTH HEIGHT" of its view-state block
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/doc/CTrHoundDoc.h"
#include "app/doc/DocViewState.h"
#include "app/shell/CTrHound2App.h"
#include "app/view/CTrHoundView.h"
#include "foundation/KwFile.h"
#include "foundation/KwProfile.h"
#include "foundation/KwStartup.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "online/OnlineStartup.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "raster/image/VltRasterStartup.h"
#include "render/background/decorations/VltMapDecorations.h"
#include "render/view/VltQShapeStartup.h"
#include "resources/TrhResources.h"
#include "ui/base/KwUiServices.h"

namespace fs = std::filesystem;

namespace {

// The view's window side: a client of the given size that paints into a picture.
class PictureHost : public CTrHoundViewHost {
 public:
  SIZE size{400, 300};
  CTrHoundView* view = nullptr;
  std::shared_ptr<gfx::Bitmap> screen;
  SIZE ClientSize() override { return size; }
  void InvalidateClient() override {}
  void UpdateNow() override {}
  void ShowFrame(const gfx::Bitmap&) override {}
  void SetScrollBars(int32_t, int32_t, int32_t, int32_t) override {}
  void Paint() {
    screen = std::make_shared<gfx::Bitmap>(size.cx, size.cy, gfx::BitmapFormat::Rgb24);
    screen->Fill(RGB(255, 255, 255));
    gfx::CairoDC dc(screen);
    view->OnPaint(dc, RECT{0, 0, size.cx, size.cy});
  }
};

// The program's services as it starts them, in a private settings folder.
struct Session {
  explicit Session(const fs::path& folder) {
    KwStartupSlots slots;
    slots.model = [](Runtime& r) {
      VltModelStartup(r);
      VltRasterStartup(r);
      VltQShapeStartup(r);
      VltOnlineStartup(r);
      InstallMapDecorations(r);
    };
    KwFoundationStartup(runtime, slots, &TrhBuiltInResources());
    KwInstallFake<KwFakeMessageBoxes>(KwUiServicesOf(runtime).messageBoxes);
    KwSetProfilePath(KwUtf8ToUtf16((folder / "trhound2.ini").string()).c_str());
    app = std::make_unique<CTrHound2App>(u"/opt/trhound2/trhound2");
    CCommandLineInfo info;
    app->ParseCommandLine(u"-prmdir \"" + KwUtf8ToUtf16(folder.string()) + u"\"", info);
    app->LoadSystemProject(1);
  }
  Runtime runtime;
  std::unique_ptr<CTrHound2App> app;
};

fs::path TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "e2e-tool-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

// Blocks, roads and wells over 2 km by 1.5 km of the new document's plane-rectangular
// system, each kind in a layer of its own.
int Write(const char* path, bool grouped) {
  const fs::path folder = TempFolder();
  int status = 1;
  {
    Session session(folder);
    CTrHoundDoc doc;
    doc.OnNewDocument();
    VltMgr& mgr = *doc.GetMgr();
    VltLayer& blocks = *mgr.GetCurrentLayer();
    blocks.SetName(u"街区");
    auto* roads = new VltLayer();
    auto* wells = new VltLayer();
    roads->SetCoordParam(blocks.Data());
    wells->SetCoordParam(blocks.Data());
    roads->SetName(u"道路");
    wells->SetName(u"井戸");
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j) {
        const double x = 100 + i * 480.0, y = 100 + j * 460.0;
        const std::vector<_FPOINT> ring = {{x, y, 0}, {x + 380, y, 0}, {x + 380, y + 360, 0}, {x, y + 360, 0}, {x, y, 0}};
        const int32_t arc = blocks.AddArc(ring.data(), int32_t(ring.size()), -1);
        blocks.AddPol(&arc, 1, -1, 0);
      }
    for (int i = 0; i <= 4; ++i) {
      const std::vector<_FPOINT> v = {{40 + i * 480.0, 0, 0}, {60 + i * 480.0, 1500, 0}};
      roads->AddArc(v.data(), 2, -1);
    }
    for (int j = 0; j <= 3; ++j) {
      const std::vector<_FPOINT> h = {{0, 30 + j * 460.0, 0}, {2000, 50 + j * 460.0, 0}};
      roads->AddArc(h.data(), 2, -1);
    }
    for (int i = 0; i < 12; ++i) {
      const _FPOINT p{250 + (i % 4) * 480.0, 280 + (i / 4) * 460.0, 0};
      wells->AddPnt(kVltLive, &p, -1);
    }
    blocks.Recalc();
    roads->Recalc();
    wells->Recalc();
    mgr.AddLayer(roads);
    mgr.AddLayer(wells);
    if (grouped) {
      // Groups as an import makes them: a folder of the layer root per group.
      VltFolder<VltLayer>* root = mgr.GetLayerRoot();
      for (const auto& [title, members] : {std::pair{u"街区", std::vector<VltLayer*>{&blocks}},
                                           std::pair{u"道路網", std::vector<VltLayer*>{roads, wells}}}) {
        auto* group = new VltFolder<VltLayer>();
        group->SetTitle(title);
        root->AddFolder(group);
        for (VltLayer* layer : members) {
          root->RemoveItemById(layer->GetId(), false);
          group->AddItem(layer);
        }
      }
      wells->SetKey(u"Description", u"<h3>井戸</h3><p>調査地点 12 か所</p>");
      mgr.UpdateLayerOrder();
    }
    // Nothing drawn over the map but the map.
    mgr.SetKeyInt(u"CenterMarker", 0);
    mgr.SetKeyInt(u"Compass", 0);
    status = doc.OnSaveDocument(KwUtf8ToUtf16(path)) ? 0 : 1;
  }
  fs::remove_all(folder);
  if (status) std::fprintf(stderr, "could not write %s\n", path);
  return status;
}

int Render(const char* project, const char* settings, int width, int height, const char* out) {
  const fs::path folder = TempFolder();
  // A copy: the view writes its area back to the settings it read.
  fs::copy_file(settings, folder / "view.ini");
  int status = 1;
  {
    Session session(folder);
    KwSetProfilePath(KwUtf8ToUtf16((folder / "view.ini").string()).c_str());
    _ROTRECT area;
    area.cx = KwGetProfileDouble(u"App", u"ViewCX", 0);
    area.cy = KwGetProfileDouble(u"App", u"ViewCY", 0);
    area.width = KwGetProfileDouble(u"App", u"ViewDX", 0);
    area.height = KwGetProfileDouble(u"App", u"ViewDY", 0);
    CTrHoundDoc doc;
    doc.OnNewDocument();
    auto view = std::make_unique<CTrHoundView>();
    PictureHost host;
    host.size = SIZE{width, height};
    host.view = view.get();
    view->SetHost(&host);
    doc.AddView(view.get());
    if (doc.OnOpenDocument(KwUtf8ToUtf16(project)) && area.width > 0 && area.height > 0) {
      view->OnInitialUpdate();
      view->ResetToClient();  // the device rectangle the window gives a view it has sized
      view->SetViewRotRect(area, false, 0x1000);
      if (std::getenv("E2E_DEBUG")) {
        _ROTRECT now{};
        view->GetViewRotRect(now);
        std::fprintf(stderr, "kept %.4f %.4f %.4f %.4f, painted %.4f %.4f %.4f %.4f\n", area.cx, area.cy, area.width,
                     area.height, now.cx, now.cy, now.width, now.height);
      }
      host.Paint();
      status = host.screen && host.screen->WritePng(out) ? 0 : 1;
    }
    doc.RemoveView(view.get());
    view->SetHost(nullptr);
  }
  fs::remove_all(folder);
  if (status) std::fprintf(stderr, "could not render %s\n", project);
  return status;
}

int ReadBack(const char* project) {
  const fs::path folder = TempFolder();
  int status = 1;
  {
    Session session(folder);
    int32_t error = 0;
    std::unique_ptr<VltMgr> mgr = LoadProjectFromFile(KwUtf8ToUtf16(project), &error);
    KwMemFile* state = mgr ? mgr->GetAttachedFile(CTrHoundDoc::kViewStateFileId) : nullptr;
    DocViewState block;
    if (state) state->SeekToBegin();
    if (state && block.Read(*state) && !block.views.empty()) {
      const _ROTRECT& v = block.views[0].panes[0].view;
      std::printf("view %.6f %.6f %.6f %.6f\n", v.cx, v.cy, v.width, v.height);
      status = 0;
    } else {
      std::fprintf(stderr, "%s: no view state (error %d)\n", project, int(error));
    }
  }
  fs::remove_all(folder);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 3 || argc == 4) && !std::strcmp(argv[1], "write"))
    return Write(argv[2], argc == 4 && !std::strcmp(argv[3], "grouped"));
  if (argc == 7 && !std::strcmp(argv[1], "render"))
    return Render(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]), argv[6]);
  if (argc == 3 && !std::strcmp(argv[1], "readback")) return ReadBack(argv[2]);
  std::fprintf(stderr, "usage: e2e_tool write PROJECT | render PROJECT SETTINGS W H OUT.png | readback PROJECT\n");
  return 2;
}
