#pragma once
// What the surface drawers read of the objects they draw: TIN surfaces, height-mesh
// managers with their height buffers, the LAS point-cloud display, and the project's lists
// of them. The elevation and point-cloud subsystems supply these objects; the drawers
// never own them (a height buffer handed out by CreateBuffer belongs to the caller).
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/KwTypes.h"
#include "graphics/KwDib.h"
#include "graphics/style/StyleRecords.h"
#include "platform/KwString.h"

class CoordInfo;
class VltDb;
class VltImage;
class VltPaint;
class VltWai;

// A triangulated elevation surface.
class VltPaintTin {
 public:
  virtual ~VltPaintTin() = default;
  // Points are numbered from 1; null for a number out of range.
  virtual int32_t GetPointCount() const = 0;
  virtual const _FPOINT* GetPoint(int32_t n) const = 0;
  // Triangles are numbered from 1, eight ints each: [0] live mark (> 0 exists), [1] not
  // read, [2]-[4] corner point numbers, [5]-[7] neighbours across v0-v1, v1-v2, v2-v0
  // (below 1: a border edge). Null for a number out of range.
  virtual int32_t GetTriangleCount() const = 0;
  virtual const int32_t* GetTriangle(int32_t k) const = 0;
  // Bit values: 1 edges, 2 flat triangles, 4 point heights.
  virtual int32_t GetDispMode() const = 0;
  virtual KwString GetName() const = 0;
  virtual CoordInfo& GetCoordInfo() = 0;
  virtual ScaleDispControl GetScaleDispControl() const = 0;
  // The bounding box of a triangle's corners; false for a missing triangle or corner.
  bool GetTriangleBounds(int32_t k, _FRECT& out) const;
};

// Heights of the cells covering a rectangle: value r * nx + c is cell (row r from the low
// y, column c from the low x).
struct VltHMeshBuffer {
  static constexpr int32_t kNoHeight = int32_t(0xF0000001u);
  static constexpr int32_t kWater = int32_t(0xF0000002u);
  static constexpr int32_t kOutside = int32_t(0xF0000003u);
  int32_t nx = 0, ny = 0;
  std::vector<int32_t> values;
  double factor = 1;  // height = value * factor
  // The cells' attribute table (record r * nx + c + 1 is cell (r, c)); null when none.
  std::shared_ptr<VltDb> db;
};

// One height-mesh manager: an elevation project with its meshes, colour map and image options.
class VltPaintHMeshMgr {
 public:
  virtual ~VltPaintHMeshMgr() = default;
  virtual bool HasData() const = 0;
  virtual int32_t GetDrawImage() const { return 1; }
  virtual int32_t GetAlpha() const { return 220; }
  virtual int32_t GetAlphaMode() const { return 2; }
  virtual int32_t GetTransparent() const { return 1; }
  virtual COLORREF GetTransparentColor() const { return 0xFFFFFF; }
  virtual KwString GetName() const = 0;
  virtual CoordInfo& GetCoordInfo() = 0;
  virtual ScaleDispControl GetScaleDispControl() const = 0;
  // The largest cell width of the meshes, in ground metres.
  virtual double GetMaxCellWidth() const = 0;
  // The rectangle coloured through the colour map at a size of the manager's choosing;
  // `rect` is widened to whole cells. Empty when nothing of the manager lies in it.
  virtual PackedDib RenderRectValues(_FRECT& rect) = 0;
  // Columns and rows of the cells covering the rectangle on the manager's grid.
  virtual void GetGridForRect(const _FRECT& rect, int32_t mode, int32_t& nx, int32_t& ny) = 0;
  // The heights of those cells; `rect` becomes the rectangle the buffer covers. Null when
  // nothing covers it.
  virtual std::unique_ptr<VltHMeshBuffer> CreateBuffer(_FRECT& rect, int32_t mode) = 0;
};

// The display parameters of the project's LAS point clouds.
class VltPaintClpParams {
 public:
  virtual ~VltPaintClpParams() = default;
  virtual int32_t IsDisplayOn() const = 0;
  virtual int32_t GetUseCatalogDisp() const = 0;
};

// A point-cloud manager, which draws the visible points into a 24-bit view image.
class VltPaintClpMgr {
 public:
  virtual ~VltPaintClpMgr() = default;
  // 1 when it drew into the image.
  virtual int32_t CLPDraw(VltPaint& paint, VltPaintClpParams& params, VltImage& image, double scale) = 0;
};

// The project's surfaces. Every list may be empty.
class VltPaintSurfaceProject {
 public:
  virtual ~VltPaintSurfaceProject() = default;
  virtual int32_t GetTinCount() const { return 0; }
  virtual VltPaintTin* GetTinAt(int32_t) const { return nullptr; }
  virtual int32_t GetHMeshMgrCount() const { return 0; }
  virtual VltPaintHMeshMgr* GetHMeshMgrAt(int32_t) const { return nullptr; }
  // The scale range of the project's height-mesh settings (value labels).
  virtual ScaleDispControl GetHMeshSettings() const { return {}; }
  virtual int32_t GetPointCloudMode() const { return 0; }
  virtual VltPaintClpParams* GetClpPrm() const { return nullptr; }
  virtual VltPaintClpMgr* GetClpMgr() const { return nullptr; }
  virtual VltPaintClpMgr* GetClpMgr2() const { return nullptr; }
  // The wide-area raster set, or null.
  virtual VltWai* GetWai() const { return nullptr; }
};
