#pragma once
// The painter's calls into the subsystems that sit beside or above it. Each providing
// subsystem implements one interface below and installs it on the Runtime at start-up
// (`VltPaintNeighbours::Of(runtime).Install(...)`); every method's default draws nothing
// and reports "not available", so a painter with nothing installed draws the user's layers
// alone. The painter reaches a neighbour only through these methods: a renamed or misspelt
// routine is a compile error, never a step that silently draws nothing.
//
// The table belongs to the Runtime, so what a test installs ends with that test's Runtime.
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

class Runtime;
class VltDb;
class VltPaint;
class VltPaintChart;
class VltPaintWideArea;
namespace gfx {
class CancelPoller;
}

// One outline entry of a point symbol drawn by the line-symbol renderer: kind 16 draws an
// outline of the entry's colour and width, 0 none and none of the symbol's decorations.
struct LineSymbolOutline {
  int32_t kind = 0;
  int32_t colorOverride = -1;
  int32_t color = 0;
  double width1 = 0, width2 = -1.0;
  double outlineWidth = 0;
};

// One curved annotation of an arc: its world points, text, spacing and offset values and
// the display-position text of its fields.
struct VltCurvedAnnotation {
  const _FPOINT* points = nullptr;
  int32_t count = 0;
  KwStringView text;
  double spacing = 0, offset = 0;
  KwStringView position;
  int32_t arcId = 0;
  const LOGFONTW* font = nullptr;
  // The arc table and the layer's style field indices (font, size, angle, ..., colour).
  VltDb* db = nullptr;
  const int32_t* styleFields = nullptr;
};

// Web tiles and web maps (the tile drawers of the background library). `frameGroup` is
// the four switch bytes of the layer frame group of the pass; `set` the drawing set (0 the
// project's current layer, 1 the others).
class VltPaintTiles {
 public:
  virtual ~VltPaintTiles() = default;
  virtual void DrawWebMapLayers(VltPaint&) {}  // step 41: WMS, WMTS and map-API layers
  virtual void DrawCJTiles(VltPaint&) {}       // step 42, the agency's tiles
  virtual void DrawCJTiles2(VltPaint&) {}      // step 42, the link pass after them
  virtual void DrawWMTSLayers(VltPaint&) {}    // step 43
  virtual void DrawPaintImages(VltPaint&) {}   // step 45, the images attached to the paint
  // Before the wide-area vector steps 801-899; the drawer decides whether its background
  // asks for vector tiles.
  virtual void DrawVectorTiles(VltPaint&) {}
  // Per-layer steps 511 and 512: the layer drawn from an outside keyed map.
  virtual void DrawKeyLinkedLayer(VltPaint&, const uint8_t* /*frameGroup*/, int32_t /*set*/, int32_t /*code*/) {}
};

// Wide-area rasters, height meshes, TIN surfaces and LAS point clouds.
class VltPaintSurfaces {
 public:
  virtual ~VltPaintSurfaces() = default;
  virtual void DrawWaiLayers(VltPaint&, int32_t /*set*/) {}  // steps 21 (set 0) and 22 (set 1)
  // The paint's preparation, once the current layer and view transform are set: loads the
  // tiles the wide-area steps will draw.
  virtual void PreloadWaiTiles(VltPaint&) {}
  virtual void DrawHMeshes(VltPaint&) {}                     // step 31
  virtual void DrawTins(VltPaint&) {}                        // steps 32-34; reads the painter's step
  // The project's LAS display switch (1: its LAS clouds are drawn at step 61).
  virtual int32_t LasDisplayFlag(VltPaint&) { return 0; }
  virtual void DrawLasPointClouds(VltPaint&) {}
  // Per-layer step 523 (and 1523 in the per-layer mode): the mesh-cell labels.
  virtual void DrawMeshCells(VltPaint&, const uint8_t* /*frameGroup*/, int32_t /*set*/, int32_t /*code*/) {}
  virtual void DrawHMeshText(VltPaint&) {}         // steps 1991 and 1992, current layer only
  virtual void DrawWideAreaImageSet(VltPaint&) {}  // the wide-area image set drawn alone
};

// The project's wide-area vector set (kept by the online library; the adapter over it
// lives in the background library).
class VltPaintWideAreaSource {
 public:
  virtual ~VltPaintWideAreaSource() = default;
  virtual VltPaintWideArea* WideAreaSet(VltPaint&) { return nullptr; }
};

// Map decorations: scale bar, overlays, marks, highlight and range scans, the user's
// drawing shapes, layer frames, control points, curved annotations, circle fields and
// item charts.
class VltPaintDecorations {
 public:
  virtual ~VltPaintDecorations() = default;
  virtual void DrawScaleBar(VltPaint&, int32_t /*mode*/) {}  // step 8101
  virtual void DrawLayerOverlay(VltPaint&) {}                // step 8102
  virtual void DrawQRMap(VltPaint&) {}                       // step 8103
  virtual void DrawFlagMarks(VltPaint&) {}                   // step 602, first half
  virtual void DrawNumberedMarks(VltPaint&) {}               // step 602, second half
  virtual void DrawRangePolygon(VltPaint&) {}                // step 601
  virtual void DrawRangeLine(VltPaint&) {}                   // step 603
  virtual void DrawRangePolygons(VltPaint&) {}               // step 604
  virtual void DrawUserShapes(VltPaint&) {}                  // step 8001
  virtual void DrawEShapes(VltPaint&) {}                     // step 8201
  // Per-layer step 1: the frame of the drawing layer's coordinate system.
  virtual void DrawLayerFrame(VltPaint&, const uint8_t* /*frameGroup*/, int32_t /*set*/) {}
  // Per-layer steps 701-704: the selection-mark list 0-3 (arcs, nodes, polygons, points).
  virtual void DrawVertexMarks(VltPaint&, int32_t /*list*/) {}
  // The vertex mark at a world point (blank 1: in the background colour).
  virtual void DrawVertexMark(VltPaint&, double /*x*/, double /*y*/, int32_t /*blank*/) {}
  // Steps 1991 and 1992 (the code as the dispatcher gives it), current layer only.
  virtual void DrawControlPoints(VltPaint&, int32_t /*code*/) {}
  virtual void DrawCurvedAnnotation(VltPaint&, const VltCurvedAnnotation&) {}
  // An item's circle-display value of one field drawn round its world position: 1 drawn
  // or culled, 0 no such value.
  virtual int32_t DrawCircleField(VltPaint&, int32_t /*item*/, const _FPOINT& /*world*/, VltDb*, int32_t /*field*/) {
    return 0;
  }
  // A chart painter for the attribute charts at items (null: charts are not drawn).
  virtual std::unique_ptr<VltPaintChart> MakeChartPainter();
};

// Print layout: grids and axis labels, background pictures, polygon label points, polygon
// item charts and the placeholders of frame and credit texts.
class VltPaintLayout {
 public:
  virtual ~VltPaintLayout() = default;
  virtual void DrawGrid(VltPaint&) {}  // step 2
  virtual void DrawAxisLabels(VltPaint&) {}
  virtual void DrawAxisLabelsXY(VltPaint&) {}
  virtual void DrawPictures(VltPaint&, int32_t /*group*/) {}  // steps 901-904, groups 0-3
  // Per-layer step 312: a dot at each live polygon's label point.
  virtual void DrawPolygonLabelPoints(VltPaint&, int32_t /*set*/) {}
  // Per-layer step 313: the charts of the drawing layer's polygons.
  virtual void DrawItemCharts(VltPaint&, const uint8_t* /*polygonGroup*/, int32_t /*set*/) {}
  // A frame or credit text with its placeholders expanded for the painter's project and
  // scale (by default the text as it is).
  virtual KwString ExpandFrameText(VltPaint&, KwStringView text) { return KwString(text); }
};

// The line-symbol renderer; none present is a supported state.
class VltPaintLineSymbols {
 public:
  virtual ~VltPaintLineSymbols() = default;
  virtual bool Available() { return false; }
  virtual void SetGdiPlus(int32_t /*useGdiPlus*/) {}
  // Binds the renderer to the painter's view (again after the view grew or was restored).
  virtual void BeginPaint(VltPaint&) {}
  // Arc line symbols: whether a code draws, and drawing one along an arc of the painter's
  // current layer (false: nothing drawn).
  virtual bool IsCode(int32_t /*code*/) { return false; }
  virtual bool DrawArc(VltPaint&, int32_t /*code*/, int32_t /*arcId*/, uint32_t /*colour*/) { return false; }
  // Point symbols: their world bounds at a point (1 when it has them); drawn at a point
  // turned by degrees with an outline entry (null: the symbol's own) and a colour
  // (negative: the entry's or its own); 1 when drawn.
  virtual int32_t PointBounds(int32_t /*code*/, const _FPOINT& /*world*/, _FRECT& /*bounds*/) { return 0; }
  virtual int32_t DrawPoint(int32_t /*code*/, const _FPOINT& /*world*/, double /*angle*/, const LineSymbolOutline*,
                            int32_t /*colour*/) {
    return 0;
  }
  // One polygon drawn with a line symbol (its boundary arcs are checked by the caller).
  virtual void DrawPolygon(VltPaint&, int32_t /*code*/, int32_t /*polygon*/, COLORREF /*colour*/) {}
};

// Wide-area point clouds (the 3D painter's).
class VltPaintPointClouds {
 public:
  virtual ~VltPaintPointClouds() = default;
  virtual void DrawPointClouds(VltPaint&) {}  // step 61, after the LAS clouds
};

// What the user interface lends the painter: the window's Escape key with its safe event
// pump, and the QR encoder.
class VltPaintUi {
 public:
  virtual ~VltPaintUi() = default;
  // Null means a poller that never cancels.
  virtual gfx::CancelPoller* CancelPoller() { return nullptr; }
  // A 24-bit packed DIB, one pixel per module, `margin` modules of white round it; null
  // when the text cannot be encoded.
  virtual std::shared_ptr<std::vector<uint8_t>> MakeQRCodeDib(KwStringView /*text*/, int32_t /*level*/,
                                                              int32_t /*margin*/) {
    return nullptr;
  }
};

// The neighbours in force for one Runtime.
class VltPaintNeighbours {
 public:
  VltPaintNeighbours();

  // The neighbours of the current Runtime; without a Runtime, defaults nobody can change.
  static const VltPaintNeighbours& Current();
  // The neighbours of `runtime`, made with the defaults on first use.
  static VltPaintNeighbours& Of(Runtime& runtime);

  VltPaintTiles& Tiles() const { return *m_tiles; }
  VltPaintSurfaces& Surfaces() const { return *m_surfaces; }
  VltPaintWideAreaSource& WideArea() const { return *m_wideArea; }
  VltPaintDecorations& Decorations() const { return *m_decorations; }
  VltPaintLayout& Layout() const { return *m_layout; }
  VltPaintLineSymbols& LineSymbols() const { return *m_lineSymbols; }
  VltPaintPointClouds& PointClouds() const { return *m_pointClouds; }
  VltPaintUi& Ui() const { return *m_ui; }

  // Installs `provider` for every neighbour interface it implements, in place of the one
  // there; a null pointer puts those interfaces' defaults back.
  template <class T>
  void Install(std::shared_ptr<T> provider) {
    static_assert(std::is_base_of_v<VltPaintTiles, T> || std::is_base_of_v<VltPaintSurfaces, T> ||
                      std::is_base_of_v<VltPaintWideAreaSource, T> || std::is_base_of_v<VltPaintDecorations, T> ||
                      std::is_base_of_v<VltPaintLayout, T> || std::is_base_of_v<VltPaintLineSymbols, T> ||
                      std::is_base_of_v<VltPaintPointClouds, T> || std::is_base_of_v<VltPaintUi, T>,
                  "not a painter neighbour");
    if constexpr (std::is_base_of_v<VltPaintTiles, T>) Put(m_tiles, provider);
    if constexpr (std::is_base_of_v<VltPaintSurfaces, T>) Put(m_surfaces, provider);
    if constexpr (std::is_base_of_v<VltPaintWideAreaSource, T>) Put(m_wideArea, provider);
    if constexpr (std::is_base_of_v<VltPaintDecorations, T>) Put(m_decorations, provider);
    if constexpr (std::is_base_of_v<VltPaintLayout, T>) Put(m_layout, provider);
    if constexpr (std::is_base_of_v<VltPaintLineSymbols, T>) Put(m_lineSymbols, provider);
    if constexpr (std::is_base_of_v<VltPaintPointClouds, T>) Put(m_pointClouds, provider);
    if constexpr (std::is_base_of_v<VltPaintUi, T>) Put(m_ui, provider);
  }
  // Puts every default back.
  void Reset();

 private:
  template <class I, class T>
  static void Put(std::shared_ptr<I>& slot, const std::shared_ptr<T>& provider) {
    slot = provider ? std::shared_ptr<I>(provider) : std::make_shared<I>();
  }

  std::shared_ptr<VltPaintTiles> m_tiles;
  std::shared_ptr<VltPaintSurfaces> m_surfaces;
  std::shared_ptr<VltPaintWideAreaSource> m_wideArea;
  std::shared_ptr<VltPaintDecorations> m_decorations;
  std::shared_ptr<VltPaintLayout> m_layout;
  std::shared_ptr<VltPaintLineSymbols> m_lineSymbols;
  std::shared_ptr<VltPaintPointClouds> m_pointClouds;
  std::shared_ptr<VltPaintUi> m_ui;
};
