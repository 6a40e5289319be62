#pragma once
// Small in-test surfaces (TINs, height-mesh managers, point-cloud managers) and the
// surface provider wired to them, for the surface drawers' tests.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/base/CoordInfo.h"
#include "raster/image/VltImage.h"
#include "render/background/surfaces/SurfaceSources.h"
#include "render/background/surfaces/VltSurfacePainting.h"
#include "tests/render/PaintTestSupport.h"

namespace surface_test {

// A descriptor in the painter's plain units whose frame is the extent given.
inline void SetExtent(CoordInfo& c, const _FRECT& e) {
  c.SetFrame(_ROTRECT{(e.minx + e.maxx) / 2, (e.miny + e.maxy) / 2, e.maxx - e.minx, e.maxy - e.miny, 0});
}

class FakeTin : public VltPaintTin {
 public:
  FakeTin() { SetExtent(coords, {0, 0, 1000, 1000}); }
  int32_t GetPointCount() const override { return int32_t(points.size()); }
  const _FPOINT* GetPoint(int32_t n) const override {
    return n >= 1 && size_t(n) <= points.size() ? &points[size_t(n - 1)] : nullptr;
  }
  int32_t GetTriangleCount() const override { return int32_t(triangles.size()); }
  const int32_t* GetTriangle(int32_t k) const override {
    return k >= 1 && size_t(k) <= triangles.size() ? triangles[size_t(k - 1)].data() : nullptr;
  }
  int32_t GetDispMode() const override { return disp; }
  KwString GetName() const override { return name; }
  CoordInfo& GetCoordInfo() override { return coords; }
  ScaleDispControl GetScaleDispControl() const override { return scale; }

  std::vector<_FPOINT> points;
  std::vector<std::array<int32_t, 8>> triangles;
  int32_t disp = 1;
  KwString name = u"tin";
  CoordInfo coords;
  ScaleDispControl scale;
};

class FakeHMesh : public VltPaintHMeshMgr {
 public:
  FakeHMesh() { SetExtent(coords, {0, 0, 1000, 1000}); }
  bool HasData() const override { return hasData; }
  int32_t GetDrawImage() const override { return drawImage; }
  int32_t GetAlphaMode() const override { return alphaMode; }
  int32_t GetTransparent() const override { return transparent; }
  KwString GetName() const override { return name; }
  CoordInfo& GetCoordInfo() override { return coords; }
  ScaleDispControl GetScaleDispControl() const override { return scale; }
  double GetMaxCellWidth() const override { return cellWidth; }
  PackedDib RenderRectValues(_FRECT& rect) override {
    rendered.push_back(rect);
    return NewDib(nullptr, imageW, imageH, 24, nullptr, 0, 0x40);
  }
  void GetGridForRect(const _FRECT&, int32_t, int32_t& nx, int32_t& ny) override {
    nx = gridX;
    ny = gridY;
  }
  std::unique_ptr<VltHMeshBuffer> CreateBuffer(_FRECT& rect, int32_t) override {
    ++buffers;
    if (!buffer) return nullptr;
    rect = bufferRect;
    return std::make_unique<VltHMeshBuffer>(*buffer);
  }

  bool hasData = true;
  int32_t drawImage = 1, alphaMode = 2, transparent = 1;
  KwString name = u"mesh";
  CoordInfo coords;
  ScaleDispControl scale;
  double cellWidth = 0;
  int32_t imageW = 100, imageH = 100;
  std::vector<_FRECT> rendered;
  int32_t gridX = 1, gridY = 1;
  std::unique_ptr<VltHMeshBuffer> buffer;
  _FRECT bufferRect{0, 0, 100, 100};
  int32_t buffers = 0;
};

class FakeClpParams : public VltPaintClpParams {
 public:
  int32_t IsDisplayOn() const override { return on; }
  int32_t GetUseCatalogDisp() const override { return catalogue; }
  int32_t on = 1, catalogue = 0;
};

// Sets the listed pixels of the view image and reports `result`.
class FakeClpMgr : public VltPaintClpMgr {
 public:
  int32_t CLPDraw(VltPaint&, VltPaintClpParams&, VltImage& image, double) override {
    ++calls;
    if (PackedDib* dib = image.GetDib()) {
      seen = DibHeader(*dib);
      for (const auto& [x, y, c] : pixels) {
        uint8_t* row = DibRow(*dib, seen.biHeight - 1 - y);
        row[3 * x] = GetBValue(c), row[3 * x + 1] = GetGValue(c), row[3 * x + 2] = GetRValue(c);
      }
    }
    return result;
  }
  struct Pixel {
    int x, y;
    COLORREF c;
  };
  std::vector<Pixel> pixels;
  int32_t result = 1;
  int32_t calls = 0;
  BITMAPINFOHEADER seen{};
};

class FakeSurfaces : public VltPaintSurfaceProject {
 public:
  int32_t GetTinCount() const override { return int32_t(tins.size()); }
  VltPaintTin* GetTinAt(int32_t i) const override { return size_t(i) < tins.size() ? tins[size_t(i)] : nullptr; }
  int32_t GetHMeshMgrCount() const override { return int32_t(meshes.size()); }
  VltPaintHMeshMgr* GetHMeshMgrAt(int32_t i) const override {
    return size_t(i) < meshes.size() ? meshes[size_t(i)] : nullptr;
  }
  ScaleDispControl GetHMeshSettings() const override { return meshScale; }
  int32_t GetPointCloudMode() const override { return cloudMode; }
  VltPaintClpParams* GetClpPrm() const override { return params; }
  VltPaintClpMgr* GetClpMgr() const override { return mgr; }
  VltPaintClpMgr* GetClpMgr2() const override { return mgr2; }
  VltWai* GetWai() const override { return wai; }

  std::vector<VltPaintTin*> tins;  // not owned
  std::vector<VltPaintHMeshMgr*> meshes;
  ScaleDispControl meshScale;
  int32_t cloudMode = 0;
  VltPaintClpParams* params = nullptr;
  VltPaintClpMgr* mgr = nullptr;
  VltPaintClpMgr* mgr2 = nullptr;
  VltWai* wai = nullptr;
};

class SurfaceTest : public paint_test::PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    base = &project.Add(u"base");
    SetExtent(*base, {0, 0, 1000, 1000});
    project.mode = &mode;
    painting = &Install(std::make_shared<VltSurfacePainting>([this](VltPaint&) { return &surfaces; }));
  }
  // A fresh painter on the recording context showing the world rectangle `view` on a
  // w x h device.
  VltPaint& Begin(const _ROTRECT& view, int w = 1000, int h = 1000, KwGdiContext* gdip = nullptr) {
    dc.Clear();
    paint = std::make_unique<VltPaint>();
    paint->Setup(gdip, &dc, &project, view, _FRECT{0, 0, double(w), double(h)}, _FRECT{0, 0, double(w), double(h)}, 0,
                 96, 2500);
    paint->SetDisplayMode(&mode);
    paint->UpdateViewTransform();
    paint->SetCurrentLayer(base);
    return *paint;
  }
  VltPaint& Begin() { return Begin(_ROTRECT{500, 500, 1000, 1000, 0}); }
  std::vector<gfx::RecordedCall> Calls(const std::string& name) const { return dc.Calls(name); }

  VltDispMode mode;
  VltLayer* base = nullptr;
  FakeSurfaces surfaces;
  VltSurfacePainting* painting = nullptr;
  gfx::RecordingDC dc;
  std::unique_ptr<VltPaint> paint;
};

}  // namespace surface_test
