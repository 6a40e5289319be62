#pragma once
// The two-dimensional map painter: one object per picture (view, print, export, nested
// project, elevation view). The caller sets it up for a device context and a view, may set
// caller modes and a display mode, paints, reads the web failure counts and deletes it.
// The 3D painter derives from it and replaces some of the virtual drawing operations.
//
// The class is declared whole here; its operations are defined in the files of this
// folder that own them (object and settings, set-up and transforms, draw order and
// overprint, current layer and lookups, line output, and the drawing passes).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/KwTypes.h"
#include "graphics/style/StyleRecords.h"
#include "model/render/VltDispMode.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "render/paint/VltFlagMark.h"
#include "render/paint/VltPaintNeighbours.h"
#include "render/paint/VltPaintProject.h"

class KwGdiContext;
struct CJWebTileView;
class KwTransform3D;
struct ImageSourceRect;
struct PaletteEdit;
class KwWIC;
struct AttrFieldSlots;
struct UnionLabelPos;
class CoordInfo;
class DisplayFilter;
class LayerDisp;
class LayerElmDispFlags;
struct LayerElmDispSet;
struct _ELMFONT;
struct LabelBoxStyle;
class LayerPaintFields;
class PolyMaskBuf;
class PolyMaskOp;
class RenderParams;
class VltDb;
class VltBase;
class VltLayer;
class VltLayerOverlay;
class VltScreenOverlay;
class VltTextPainter;
class VltViewTransform;
class VltCJBK;
class VltImage;
class CJKmlLink;
class LayerBkImage;
namespace gfx {
class Bitmap;
class Brush;
class CancelPoller;
class DC;
class GpBrush;
}  // namespace gfx

// The settings the painter reads once per pass from "SystemEnvMgr" (and "ScaleBar",
// "ScaleBar2"). A missing settings store gives these defaults.
struct VltPaintSettings {
  int32_t fastPrint = 1, fastPaint = 1, fastPolFill = 1, polCenterPointMode = 0, noMaskBlt = 0;
  int32_t maxPolChildFill = 30000, fastChildProc = 0, compassGamma = 0, semiCoordConv = 1, nullPenHideArrow = 0;
  int32_t imageDrawMode = 3;  // "ImageUltraFine": 3 when on, else 0
  int32_t symFixWidth = 0;
  double symWidthFactor = 1.0;
  COLORREF symColor = 0xFFFFFFFF, symColor500 = 0xFFFFFFFF, symColor1000 = 0xFFFFFFFF, symColor2500 = 0xFFFFFFFF;
  int32_t checkKill = 1, checkPeek = 1, logPointAdj = 0, fixPitchAdj = 1;
  int32_t textOverPrintMode = 0, symOverPrintMode = 0;  // both from "TextOverPrintMode"
  int32_t hMeshTextPX = 35, hMeshTextPY = 20;
  int32_t maxImageSize = 64;  // MiB, at least 4
  int32_t maxImageLogPixels = 0, maxWMSpx = 900, wmtsGdiP = 0;
  COLORREF wvecFontColor = 0x80000000;
  int32_t multiArcId = 0, drawPatRect = 1;
  double bkPicResoFactor = 1.0;
  double ccth = 1.5, sfont = 0.8, hMargin = 0.75, vMargin = 0.25, ovMargin1 = 0.1, ovMargin2 = 0.9;
  int32_t aaNoCut = 0, aaCutMode = 0, aaDebug = 0, textNonAntialiased = 0, moireFix = 0;
  int32_t lineSymbolGdip = 1, cjbkGp = 2, cjbkDpi = 150, cjBkFixLevel = 0;
  int32_t scaleBarMode = 0;  // "ScaleBar2"/"Mode", falling back on "ScaleBar"/"Mode"
  int32_t defaultTextAlign = 0, hatchMag = 1;
  double hatchRate = 1.0;
  int32_t lfHeightFloor = 1, polSymMode = 0;

  static VltPaintSettings Read();
};

// One entry of a layer draw list: the layer (null when the id finds none) and its
// visibility value (-1 shown by its own status, 0 hidden, 1 or more forced shown).
struct VltPaintLayerEntry {
  VltLayer* layer = nullptr;
  int32_t value = 0;
};

// Per-layer cached data of one paint (polygon label positions, wide-area slots): zeroed
// cells, each freed with the cells.
struct VltPaintCells {
  explicit VltPaintCells(size_t n = 0) : cells(n, nullptr) {}
  ~VltPaintCells() { Clear(); }
  VltPaintCells(const VltPaintCells&) = delete;
  VltPaintCells& operator=(const VltPaintCells&) = delete;
  void Clear() {
    for (auto*& c : cells) {
      delete c;
      c = nullptr;
    }
  }
  std::vector<_FPOINT>** At(size_t i) { return i < cells.size() ? &cells[i] : nullptr; }
  std::vector<std::vector<_FPOINT>*> cells;
};

// The batched polyline buffer of the line output.
struct VltPaintLineBuffer {
  static constexpr int kMaxPoints = 8192;
  static constexpr int kMaxPolylines = 1000;
  static constexpr int kSegmentPointLimit = 8190;
  static constexpr double kNoEnd = -1e30;
  std::array<POINT, kMaxPoints> points{};
  std::array<int32_t, kMaxPolylines> lengths{};
  int32_t pointCount = 0;
  int32_t polylineCount = 0;  // 0: the points are one polyline
  double lastEndX = kNoEnd, lastEndY = 0;
  double penX = 0, penY = 0;
  double minStepX = 0, minStepY = 0;
  // Pattern lines (set by the arc painter around a flush).
  int32_t patternOn = 0;
  std::vector<uint8_t> pattern;  // the vector symbol of the pen's pattern
  double patternScaleX = 0, patternScaleY = 0;
  uint32_t patternBits = 0;
  int32_t useGdiPlus = 0;
};

// Overprint kinds (kind mod 10) of printed maps.
enum VltOverPrintKind : int32_t {
  kOverPrintText = 1,
  kOverPrintSymbol = 2,
  kOverPrintArc = 3,
  kOverPrintPolygon = 4,
  kOverPrintBkPicture = 5,
  kOverPrintImage = 6,
};

// The polygon drawing state that the polygon buffer and its fills share.
struct VltPolygonBuilder {
  int32_t fillFlag = 0;       // a fill is wanted
  int32_t labelFlag = 0;      // a label point is wanted
  int32_t labelPassFlag = 0;  // the label pass is collecting points
  int32_t holesFlag = 0;      // the buffer carries bridged child rings
  int32_t itemChildCount = 0;
  const PolBrush* brush = nullptr;  // null: nothing to fill
  _FPOINT anchor;                   // item anchor (world); z non-zero when valid
  _FRECT itemBox;                   // world box of the item
  _FPOINT labelPoint;               // device label point (output)
  double labelStatus = -1;          // -1 not found, 0 approximate, 1 found
  int32_t gdipOff = 0;
  _FPOINT lastPoint;  // the last point appended or folded in (world)
  int32_t pendingTag = 0;
  // The polygon drawing pass: its step (302-304 kept as 301), the tree walk, the layer's
  // tables and label settings, and where each polygon's label point is kept.
  int32_t stepCode = 0, currentPolygon = 0, foundFlag = 0, depth = 0, allDepths = 0, drawingSet = 0;
  const void* item = nullptr;  // the polygon record being drawn
  const RenderParams* params = nullptr;
  VltDb* db = nullptr;
  int32_t renderKeyField = -1, colourField = -1, opacityField = -1;
  std::vector<_FPOINT>* labelPositions = nullptr;  // x, y, status per polygon id; not owned
  int32_t showArea = 0, showPerimeter = 0, showId = 0;
  std::vector<int32_t> valueFields;  // ended by -1
  std::array<int32_t, 84> labelTable{};
  LOGFONTW labelFont{};
  int32_t sizeFix = 0, horizontal = 0, noGdiplus = 0, noMark = 0, fixedAngle = 0;
  int32_t labelCounter = 0, pollMask = 1023, symbolBrushes = 0, unionLabels = 0;
  std::map<int32_t, std::vector<UnionLabelPos>>* unionMap = nullptr;  // label pass only
  int32_t positionMode = 0, noTextAlign = 0;
};

// The painter's device vertex buffer: one tag byte per vertex (1 a ring starts, 2 a
// bridge leaves), grown in steps of 2000 and never shrunk.
struct VltPolygonBuffer {
  static constexpr int32_t kGrowth = 2000;
  std::vector<POINT> vertices;
  std::vector<uint8_t> tags;
  int32_t count = 0;
  int32_t capacity = 0;
  unsigned outcodeBeforeLast = 0;
  unsigned lastOutcode = 0;
  // False when the storage cannot be enlarged.
  bool Reserve(int32_t n);
};

// What mouse tools hand the painter to highlight before a paint: a polygon or an ellipse
// (steps 601), the vertices of a range scan (603) and a list of polygons (604), all in
// world coordinates. Nothing is highlighted while they are empty.
struct VltPaintHighlights {
  enum : int32_t { kNone = 0, kPolygon = 1, kEllipse = 2 };
  int32_t mode = kNone;
  std::vector<_FPOINT> points;  // the polygon of mode 1
  _FRECT rect;                  // two corners of the ellipse's box for mode 2
  std::vector<_FPOINT> rangeScan;
  std::vector<std::vector<_FPOINT>> polygons;
};

// Shows the frames of a zoom transition as the painter draws them: the map view copies the
// target to its window and updates it at once.
class VltFramePresenter {
 public:
  virtual ~VltFramePresenter() = default;
  virtual void ShowFrame(gfx::DC& target) = 0;
};

class VltPaint {
 public:
  VltPaint();
  virtual ~VltPaint();
  VltPaint(const VltPaint&) = delete;
  VltPaint& operator=(const VltPaint&) = delete;

  // ---- virtual operations, in slot order ----
  virtual void Cancel();
  virtual int32_t IsCancelled();
  // Polls Escape every call and lets safe events through at most once per 3000 ms.
  virtual int32_t CheckCancel();
  // The paint pass; 1 when it ran to its end.
  virtual int32_t Paint(int32_t unused = 1);
  virtual void PaintWideAreaImagesOnly();
  // Credit text and screen overlays; null means the view's device rectangle.
  virtual void DrawCredit(const _FRECT* device);
  virtual void DrawGrid();
  virtual void DrawAxisLabels();
  virtual void DrawAxisLabelsXY();
  virtual void DrawScaleBar(int32_t mode);
  virtual void DrawQRMap();
  virtual void DrawLayerOverlay();
  virtual void DrawFlagMarks();
  // Item painters of the current drawing layer: the kind's four switch bytes, the drawing
  // set (0 the project's current layer, 1 the others) and the step code less 1000.
  virtual void DrawArcs(const uint8_t* flags, int32_t set, int32_t step);
  virtual void DrawNodes(const uint8_t* flags, int32_t set, int32_t step);
  virtual void DrawPoints(const uint8_t* flags, int32_t set, int32_t step);
  virtual void DrawSymbolFrame(KwGdiContext* gdip, gfx::DC& dc, POINT centre, const RECT& rect, double angleDeg);
  // labelSlot: the polygon label positions of the pass, or null.
  virtual void DrawPolygons(const uint8_t* flags, int32_t set, int32_t step, std::vector<_FPOINT>** labelSlot);
  virtual void DrawHMeshes();
  virtual void ReservedSlot() {}  // does nothing in every painter; keeps the slot order
  virtual void DrawTins();
  virtual void DrawLasPointClouds();
  virtual void DrawPointClouds();
  virtual COLORREF GetSymbolColor(uint32_t styleCode, COLORREF colour);

  // ---- object, settings and caller modes ----
  const VltPaintSettings& Settings() const { return m_settings; }
  void SetLayersOnly(int32_t on) { m_layersOnly = on; }
  void SetScreenMode(int32_t on) { m_screenMode = on; }
  void SetBackgroundDone(int32_t on) { m_backgroundDone = on; }
  void SetPrintOutput(int32_t on) { m_printOutput = on; }
  void SetNoCredit(int32_t on) { m_noCredit = on; }
  void SetCheckKill(int32_t on) { m_settings.checkKill = on; }
  void SetCjBkFixLevel(int32_t level) { m_settings.cjBkFixLevel = level; }
  void SetCjBkGdiPlusMode(int32_t mode) { m_settings.cjbkGp = mode; }
  void SetSymbolScale(double scale) { m_symbolScale = scale; }
  void SetPictureRotation(double degrees) { m_pictureRotation = degrees; }
  void SetPrinting(int32_t on);
  void SetNoFastPaint(int32_t on);
  void UpdateFastPaint();
  void SetScreenTextRect(const _LRECT& rect);
  void SuspendGdiContext();
  void ResumeGdiContext();
  // Draws through the given context until the next ResumeGdiContext (the current one is kept).
  void PushGdiContext(KwGdiContext* context);
  void AddOverlayItems(const std::vector<VltScreenOverlay*>& items);
  void CountHttpFailure(int32_t status);
  int32_t GetHttpFailureCount(int32_t status) const;
  void SetColorFilterMode(int32_t mode) { m_colorFilterMode = mode; }
  // Selection mode: 1 shows only selected items on every layer, 2 only on the current
  // layer, anything else every item.
  void SetSelectionMode(int32_t mode) { m_selectionMode = mode; }
  int32_t GetSelectionMode() const { return m_selectionMode; }
  // Marks drawn by the flag-mark step, copied in before the pass.
  void SetFlagMarks(std::vector<_FLAGMARK> marks) { m_flagMarks = std::move(marks); }
  const std::vector<_FLAGMARK>& GetFlagMarks() const { return m_flagMarks; }
  // The layer whose live points get numbered balloons in the flag-mark step (not owned;
  // none: no balloons).
  void SetMarkedPointLayer(VltLayer* layer) { m_markedPointLayer = layer; }
  VltLayer* GetMarkedPointLayer() const { return m_markedPointLayer; }
  // The outline layers drawn at an anchor of the view (not owned; none: nothing drawn).
  void SetLayerOverlay(VltLayerOverlay* overlay) { m_layerOverlay = overlay; }
  VltLayerOverlay* GetLayerOverlay() const { return m_layerOverlay; }
  void SetCurrentLayerId(int32_t id) { m_currentLayerId = id; }
  int32_t GetCurrentLayerId() const { return m_currentLayerId; }
  // Drops queued key presses and lets paint and timer events through during a long fill,
  // never user input; holding Escape meanwhile does not leave the paint cancelled. Does
  // not nest.
  void PumpPaintMessages();
  // True while a painter is pumping events on this thread: the view must not start
  // another paint from an event it receives then.
  static bool InPaintPump();
  // The cancel poller (not owned; null: the user interface's, else one that never
  // cancels) and the millisecond tick source (null: the steady clock).
  void SetCancelPoller(gfx::CancelPoller* poller) { m_poller = poller; }
  void SetTickSource(std::function<uint32_t()> ticks) { m_ticks = std::move(ticks); }
  // The subsystems beside and above the painter, as installed on the Runtime in force
  // when the painter was made.
  const VltPaintNeighbours& Neighbours() const { return *m_neighbours; }

  // ---- set-up, view transform and clipping ----
  void Setup(KwGdiContext* gdip, gfx::DC* dc, VltPaintProject* project, const _ROTRECT& view, const _FRECT& device,
             const _FRECT& clipDevice, double rotation, int32_t dpi, double scale);
  void UpdateViewTransform();
  void ComputeWorldBounds(const _FRECT& clipDevice, _FRECT& world, _FPOINT* polygon);
  int32_t WorldToDevice(const _FPOINT& world, _FPOINT& device);
  // One arc label set along the arc's line (world points): style cells of `record` by the
  // field indices font, size, angle (entries 0-2) and colour (entry 5) of `styleFields`;
  // `spacing` the extra gap as a fraction of the character step, `sideOffset` millimetres;
  // `options` may hold "L"/"R" (offset side) and "S"/"E" (start or end alignment). 1 when
  // drawn, 0 when not.
  int32_t DrawTextAlongLine(const _FPOINT* points, int32_t count, KwStringView text, const int32_t* styleFields,
                            double spacing, double sideOffset, KwStringView options, VltDb* db, int32_t record,
                            const LOGFONTW& defaultFont);
  int32_t WorldToDevicePt(const _FPOINT& world, POINT& device);
  int32_t DeviceToWorld(const _FPOINT& device, _FPOINT& world);
  double WorldLengthToDevice(double length, int32_t alongX);
  double DeviceLengthToWorld(double pixels, int32_t alongX);
  int32_t SymbolSizeToPixels(double mm);
  int32_t IsInScaleRange(const ScaleDispControl& control) const;
  void AddRotation(double radians) { m_rotationDeg -= radians / kPi * 180; }
  void ResetClip();
  void GetClipRect(RECT& out) const { out = m_clipRect; }
  void SetClipRect(const RECT& rect);
  void ClipToView(int32_t force);
  int32_t ClipToWorldQuad(const _FPOINT quad[4], int32_t force);
  int32_t SyncPreviewDC();
  void SetClipToViewFlag(int32_t on) { m_clipToView = on; }
  int32_t GetClipToViewFlag() const { return m_clipToView; }
  void SetScaleRangeControl(int32_t on) { m_scaleRangeControl = on; }
  int32_t GetScaleRangeControl() const { return m_scaleRangeControl; }

  // ---- display mode and draw order ----
  void LoadDrawOrderFromProject(VltPaintProject* project);
  void SetDisplayMode(VltDispMode* mode);
  VltDispMode* GetDispMode() const { return m_dispMode; }
  int32_t IsDispModeGiven() const { return m_dispModeGiven; }
  const DrawOrderCodes& DrawOrder() const { return m_drawOrder; }
  const std::map<uint32_t, int32_t>& LayerVisibilityOverrides() const { return m_visibilityOverrides; }
  int32_t SortCodesByDrawOrder(std::vector<int32_t>& codes) const;
  void SetStepPosition(uint16_t code, int32_t index) { m_stepPositions[code] = index; }
  void SetCurrentStep(uint16_t code) { m_currentStep = code; }
  uint16_t GetCurrentStep() const { return m_currentStep; }

  // ---- overprint kinds ----
  // Flags and margins (mm) of a kind (1-6), copied in by a print caller.
  void SetOverPrintKind(int32_t kind, int32_t on, double marginMm);
  void SetupOverPrint(VltLayer* object, int32_t kind, int32_t mode);
  // The same for an object that is not a layer (a background picture): its own key can turn
  // the margin off; the layer drawn stays current.
  void SetupOverPrintForObject(const VltBase* object, int32_t kind, int32_t mode);
  void EndOverPrint(int32_t mode);
  double GetOverPrintMargin(int32_t kind) const;
  int32_t SetupOverPrintForLayer(_FRECT& out, VltLayer* layer, int32_t selector);

  // ---- current layer and semi coordinate conversion ----
  void SetCurrentLayer(VltLayer* layer);
  // Draws in another coordinate system from here on (force 0: converted only when the
  // display mode's switch asks, as for layers): the view transform, world view rectangles and pixel steps follow it.
  // The caller restores the layer's transform (RestoreViewTransform or SetCurrentLayer).
  int32_t UseCoordSystem(CoordInfo* info, int32_t force = 1);
  VltLayer* GetCurrentDrawLayer() const { return m_drawLayer; }
  int32_t BeginLayerCoordConversion(CoordInfo* info, int32_t force, _FPOINT corners[4]);
  void RestoreViewTransform();
  int32_t PrepareCoordConversion(CoordInfo* info, _ROTRECT& rect, _FPOINT corners[4]);
  double GetPixelWorldSize() const { return m_pixelWorldSize; }

  // ---- layer rendering-parameter lookup ----
  const LayerDispMode* FindLayerDispMode(VltLayer* layer) const;
  LayerDisp* GetLayerDisp(VltLayer* layer, int32_t kind, int32_t set) const;
  // The label colour that wide-area labels take at step 801, or -1 for their own.
  COLORREF GetLayerLabelColorOverride() const;
  const RenderParams* GetLayerRenderParams(VltLayer* layer, int32_t kind) const;
  void GetLayerImageFlags(VltLayer* layer, uint8_t& imageDisp, uint8_t& imageDispLevel) const;
  int32_t GetRenderKeyFlags(VltLayer* layer, int32_t kind, std::vector<uint8_t>& flags) const;
  // The label switches for the layer's fields of the kind (empty: the database's own).
  std::vector<uint8_t> SelectItemAttrSwitches(VltLayer* layer, int32_t kind, int32_t set) const;
  // The wide-area slot being drawn (its title and LayerSlave value).
  void SetWideAreaSlot(KwStringView title, int32_t layerSlave) {
    m_wideAreaTitle = KwString(title);
    m_wideAreaSlave = layerSlave;
  }

  // ---- batched and clipped line output ----
  void ClearLineBuffer();
  int32_t FlushLineBuffer();
  void AddSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void MoveToBuffered(double x, double y);
  void LineToBuffered(double x, double y);
  void ResetCurrentPos() { m_line.lastEndX = VltPaintLineBuffer::kNoEnd; }
  int32_t ClipLine(double x1, double y1, double x2, double y2, int32_t flags);
  void SetCurrentPos(const _FPOINT& p) {
    m_line.penX = p.x;
    m_line.penY = p.y;
  }
  int32_t LineToIfMoved(const _FPOINT& p);
  int32_t LineToClipped(const _FPOINT& p);
  void DrawLineClipped(const _FPOINT& a, const _FPOINT& b);
  int32_t AddClippedDeviceSegment(const _FPOINT& a, const _FPOINT& b, POINT* clipped);
  int32_t AppendClippedDevicePoints(POINT a, POINT b);
  VltPaintLineBuffer& LineBuffer() { return m_line; }

  // ---- operations of the drawing passes (defined with their passes) ----
  int32_t BuildLayerDrawList(VltPaintProject* project, std::vector<VltPaintLayerEntry>& list,
                             const std::map<uint32_t, int32_t>& overrides);
  void DrawStep(std::vector<VltPaintLayerEntry>& list, VltPaintCells* polygonCells, VltPaintCells* wideAreaCells);
  void DrawLayerSteps(std::vector<VltPaintLayerEntry>& list, VltPaintCells* polygonCells, VltPaintCells* wideAreaCells);
  // Fills `out` (room for 100) with the pens of the context's item; returns their number.
  int32_t GetItemPens(ArcPen* out, LayerPaintFields& context, int32_t flags);
  // Device points of the marked items of a kind (2 nodes, 4 points), gathered across the
  // layers for the mark steps that draw them.
  std::vector<POINT>& SelectionMarks(int32_t kind) { return m_markPoints[size_t(2 * (kind - 1)) & 7]; }
  // The screen-text rectangle when the paint keeps texts on the screen (none otherwise),
  // and whether an overprint scope is active.
  const _LRECT* GetScreenTextRect() const { return m_screenText ? &m_screenTextRect : nullptr; }
  int32_t IsOverPrintActive() const { return m_overPrintActive; }
  // Whether this paint counts the renders of the rendering parameters of that id.
  bool CountsRenders(uint32_t id) const {
    for (uint32_t i : m_renderCountIds)
      if (i == id) return true;
    return false;
  }

  // ---- arc drawing: marks, arrows, dots and labels beside the lines ----
  // The ArcArrow style record of a code (the system set's when the layer's has none).
  const ArcArrowStyle* FindArcArrowStyle(int32_t code, const RenderParams* params) const;
  // A vector arrow symbol at `d` pointing away from `e` (size in mm, offset in pixels).
  void DrawArrowSymbol(const ArcArrowStyle& style, double size, double offset, const _FPOINT& d, const _FPOINT& e,
                       COLORREF colour, double width, double factor);
  // The middle of the longest visible run of the arc (world); its segment goes to `table`
  // and every run's middle to `midpoints` when given.
  bool GetVisibleLabelPos(int32_t arcId, _FPOINT& position, int32_t* table, std::vector<_FPOINT>* midpoints);
  // Label points of selected arcs, drawn by the selection-mark step.
  std::vector<POINT>& ArcSelectionMarks() { return m_markPoints[0]; }
  // Rendering parameters whose style use this paint counts, by id.
  void CountRendersOf(uint32_t paramsId) { m_renderCountIds.push_back(paramsId); }

 protected:
  struct ArcPass;  // the state the sections of one DrawArcs call share
  void DrawArcLines(ArcPass& pass);
  void DrawArcVertexMarks(ArcPass& pass);
  void DrawArcArrows(ArcPass& pass);
  void DrawArcLabelDots(ArcPass& pass);
  void DrawArcLabels(ArcPass& pass);
  std::vector<uint32_t> m_renderCountIds;

 public:
  // ---- web tiles, auxiliary images and the zoom transition (render/background) ----
  // The web tile layer of the paint: the one set here when given, else the project's.
  VltCJBK* GetCJBK() const;
  void SetCJBK(VltCJBK* layer) { m_cjbkOverride = layer; }
  // Tile decoders: 0 and a DIB on success. The PNG decoder reports the file's transparent
  // colour as 0x00BBGGRR (0 when it has none); -1 when the file does not decode.
  int32_t LoadTileJpeg(const KwString& path, std::vector<uint8_t>& out, int32_t unused);
  int32_t LoadTilePng(const KwString& path, std::vector<uint8_t>& out, uint32_t* transparent);
  // The agency's XYZ tiles chosen per zoom band (tile modes 20 to 29).
  void DrawCJZoomBandTiles();
  // The combined XYZ maps (tile modes 30 and above): the "@base" underlay table, then
  // table 0 (after the preset of the tile mode is copied into it).
  void DrawCJCombinedMap();
  // One zoom-map table; flags bit 0: the table is drawn over an underlay.
  void DrawCJZoomMapTable(int32_t table, int32_t flags);
  // The Web Mercator grids' common start: settings, tile root, the view in degrees and its
  // zoom. -1: the view could not be expressed in degrees (nothing to restore); 0: no zoom;
  // 1: ready. From 0 on the caller restores the view transform.
  int32_t BeginCJWebTileView(VltCJBK& layer, CJWebTileView& view);
  // The view transform switched to degrees: the device rectangle's bounding box in
  // longitude and latitude and the pixel width the zoom is chosen for ("CJBKDPI"). -1 when
  // the view cannot be expressed in degrees; otherwise the caller restores the transform.
  int32_t BeginCJViewInDegrees(_FRECT& extent, double& pixels);
  // Draw step 43: the tile layer's links, the last first (URL templates and WMTS clients).
  void DrawWMTSLayers();
  // One URL-template tile layer of the tile layer's links.
  void DrawUrlTileLayer(const CJKmlLink* entry);
  // Draw step 41: the WMS maps, then the WMTS and map-API tiles of the project.
  void DrawWebMapLayers();
  // Per-layer steps 511 and 512: the drawing layer's background image (or keyed map).
  void DrawLayerBkImageStep(const uint8_t* flags, int32_t other, int32_t code);
  void DrawKeyedMapImage();
  void DrawLayerBkImage(VltLayer* layer, const std::vector<uint8_t>* dib, const LayerBkImage& settings,
                        int32_t cmyk);
  // The agency's oldest tiles on a grid of longitude and latitude (tile modes 1 to 9).
  void DrawCJGeoGridTiles();
  // The older tile service's map-set tiles (tile modes 10 to 19).
  void DrawCJMapSetTiles();
  // False when the painter prints (or draws off screen) at a resolution whose page would
  // be larger than web tiles may fill.
  bool FitsCJPrintLimit() const;
  // Outlines the tiles of a range (the "CJTILE"/"GRID" debug grid).
  void DrawCJTileGridLines(double minX, double minY, double maxX, double maxY, int32_t zoom);
  // Draw step 45: the auxiliary images handed to this paint (not owned), last first.
  void DrawAuxImages();
  std::vector<VltImage*>& AuxImages() { return m_auxImages; }
  // The zoom transition. The target is `dc` with `snapshot` when both are given, else this
  // painter's own context (mode bit 0x1000) with `snapshot`, or without one a copy of the
  // context's start rectangle. Mode 0 or less releases a held effect.
  void SetDrawEffect(std::unique_ptr<gfx::DC> dc, std::shared_ptr<gfx::Bitmap> snapshot, int32_t mode,
                     const RECT& start, const RECT& end, int32_t extra);
  // Plays frames 1 to 9 onto the target, each handed to the frame presenter, then releases
  // the target and the snapshot. Nothing without a target.
  void PlayDrawEffect();
  uint32_t GetDrawEffectMode() const { return m_effectMode; }
  bool HasDrawEffect() const { return m_effectDC != nullptr; }
  const gfx::Bitmap* GetDrawEffectSnapshot() const { return m_effectSnapshot.get(); }
  // Shows each played frame at once (none for printing, exports and tests, which keep the
  // frames drawn on the target).
  void SetFramePresenter(VltFramePresenter* presenter) { m_framePresenter = presenter; }
  // Waits `ms` milliseconds (tests give a stand-in that moves their clock instead).
  void Pause(uint32_t ms);
  void SetSleeper(std::function<void(uint32_t)> sleeper) { m_sleeper = std::move(sleeper); }
  uint32_t TickCount() const { return Ticks(); }

  // ---- the image drawer (render/background/images) ----
  // Where an image of the pixel rectangle `imageRect` lands when placed by a world
  // rectangle turned by `angle` (radians, counter-clockwise; relative to the screen when
  // `screenRelative`), or by four world corners (bottom-left, top-left, top-right,
  // bottom-right). 1 when part of it is visible, which `visible` then holds; `scale`
  // receives the device pixels per image pixel. Options: ImageDrawTypes.h.
  int32_t PlaceImageByRect(const _ROTRECT& rect, int32_t screenRelative, double angle, const _FRECT& imageRect,
                           ImageSourceRect& visible, double* scale, uint32_t options);
  int32_t PlaceImageByPoints(const _FPOINT corners[4], const _FRECT& imageRect, ImageSourceRect& visible,
                             double* scale, uint32_t options);
  // Draws a packed DIB (never written) at four world corners. `colour` inks 1-bit images,
  // selects gray mode (top byte 0xFE) or goes through the colour filter; a non-zero
  // `transparency` makes `keyColour` transparent; `mode` is an ImageDrawMode.
  void DrawDib(const std::vector<uint8_t>* dib, const _FPOINT corners[4], COLORREF colour, const PaletteEdit* edit,
               int32_t transparency, COLORREF keyColour, int32_t mode, uint8_t alpha, uint32_t flags);
  // The same for a picture given by its world rectangle and a rotation about its centre.
  void DrawDibRotated(const std::vector<uint8_t>* dib, const _ROTRECT& rect, COLORREF colour, const PaletteEdit* edit,
                      int32_t transparency, COLORREF keyColour, int32_t mode, uint8_t alpha, int32_t screenRelative,
                      double angle, uint32_t flags);
  // Plays an enhanced metafile (the bytes a picture stores) into a world rectangle turned
  // by `angle`; nothing is drawn, and the last error is set, when it does not parse.
  void DrawMetafile(const std::vector<uint8_t>& metafile, const _ROTRECT& rect, int32_t screenRelative, double angle,
                    uint32_t options);

  // ---- polygon buffer and polygon fills ----
  void ResetPolygonBuffer();
  void AddPolygonPoint(const _FPOINT& world, int32_t forced);
  // Fills the buffered polygon by the builder's brush and finds its label point on request.
  int32_t FlushPolygon();
  int32_t FillPolygonAlpha(const gfx::Brush& brush, const POINT* points, int32_t n, uint8_t alpha);
  int32_t FillPolyPolygonAlpha(const gfx::Brush& brush, const POINT* points, const int32_t* counts, int32_t rings,
                               uint8_t alpha);
  int32_t FillPolygonAlphaGdip(const gfx::GpBrush* brush, const POINT* points, int32_t n, int32_t winding,
                               uint8_t alpha);
  int32_t FillPolygonMasked();
  int32_t FillPolygonSymbols();
  int32_t FillPolygonAurora();
  VltPolygonBuilder& PolygonBuilder() { return m_polBuilder; }
  const VltPolygonBuffer& PolygonBuffer() const { return m_polBuffer; }
  // For drawers that lay a ready-made device ring into the buffer.
  VltPolygonBuffer& MutablePolygonBuffer() { return m_polBuffer; }

  // ---- polygon drawing pass, one polygon, fitted labels, item charts ----
  // Walks the tree below a polygon, drawing the builder's depth.
  void DrawPolygonTree(int32_t id, int32_t depth);
  // One polygon of the current layer for the running pass.
  void DrawPolygonItem(int32_t id, int32_t depth, int32_t allDepths);
  // The fill pass of every layer whose polygon fill level is `level`.
  void DrawPolygonFillLevel(int32_t level);
  // Bridges the polygon's child rings into the buffer from its first outline point; false
  // when the paint was cancelled meanwhile.
  bool AddPolygonHoles(int32_t id, const _FPOINT& p0);
  // The world size of one device pixel of the drawing layer, from the view transform.
  void UpdatePixelWorldSize();
  // The attribute charts at the arcs, nodes and points of the drawing layer.
  void DrawArcCharts(const uint8_t* flags, int32_t set);
  void DrawNodeCharts(const uint8_t* flags, int32_t set);
  void DrawPointCharts(const uint8_t* flags, int32_t set);
  void DrawItemChartsOfKind(int32_t kind, const uint8_t* flags, int32_t set);
  // Device label points of selected and marked polygons (drawn by step 703).
  std::vector<POINT>& PolygonSelectionMarks() { return m_markPoints[4]; }

  // ---- step dispatch and the paint pass ----
  // The per-layer step code of a layer drawn in its own order (the item painters read it).
  uint16_t GetLayerStepCode() const { return m_layerOrderCode; }
  // Draws another project into this view with this painter.
  void PaintNestedProject(VltPaintProject* project);
  // The layer's own item order from its "@DrawOrder" key (empty when it has none).
  static DrawOrderCodes BuildLayerDrawOrder(KwStringView key);
  // The two parts of the credit: screen-fixed overlays, then the credit text (null: the
  // view's device rectangle).
  void DrawOverlayItems(const _FRECT* device);
  void DrawCreditText(const _FRECT* device);
  // Wide-area vectors: separate steps (801 labels, 821 items, 899 fills) or each layer
  // whole at 821.
  void DrawWideAreaVectors(VltPaintCells* cells);
  void DrawWideAreaVectorsSingle(VltPaintCells* cells);

  // ---- render keys, render counts and default styles ----
  // The integer style code of a cell: 1 with `key`, 0 when the cell has no value.
  int32_t GetRenderKeyValue(VltDb* db, int32_t field, int32_t record, int32_t& key) const;
  // The brush (pattern) of the item's render key; among several of one code the first
  // whose own scale range fits the view, else the first.
  PolBrush* FindItemPolBrush(VltDb* db, int32_t field, int32_t record, const RenderParams* params) const;
  PntPat* FindItemPntPat(VltDb* db, int32_t field, int32_t record, const RenderParams* params) const;
  // Adds to the render count of the style of `code` (kind 1 arc, 3 polygon, 4 point);
  // 0 when the rendering parameters are not found.
  int32_t AddRenderCount(int32_t kind, int32_t record, uint32_t paramsId, int32_t code, int32_t count, double value);
  // Bits: 1 the item has a scale field with a control, 2 it allows the current scale; 4
  // (no scale field) `number` exceeds the label field count; 16 a label field holds a
  // label with its own scale control, 32 that control allows the current scale.
  int32_t GetItemScaleFlags(VltDb* db, const AttrFieldSlots& selection, int32_t record, int32_t number,
                            int32_t withLabels) const;
  PolBrush* GetDefaultPolBrush(int32_t code) const;
  // Selects the default pen (brush) of the code into the DC and returns it; without one the
  // stock black pen (null brush) is selected and nothing returned.
  std::optional<gfx::Pen> SelectArcPen(int32_t code);
  std::optional<gfx::Brush> SelectPolBrush(int32_t code, int32_t dither);

  // The point patterns that draw one item, in drawing order (at most `capacity`); 0 when
  // none, without rendering parameters or without a render code.
  int32_t CollectItemPntPats(VltDb* db, int32_t keyField, int32_t record, const RenderParams* params, PntPat** out,
                             int32_t capacity) const;

  // ---- text drawing ----
  // One label: the text and how it looks. `sizeRecord` and `pixelOffset` may be null.
  struct LabelDrawArgs {
    KwStringView text;
    const RenderParams* params = nullptr;
    LOGFONTW font;
    uint32_t edgeWord = 0;
    int32_t alpha = 0;
    const std::array<uint8_t, 40>* sizeRecord = nullptr;
    int32_t sizeFix = 0, noViewRotation = 0;
    double angle = 0;
    int32_t align = 0;
    COLORREF color = 0;
    double anchor[3] = {0, 0, 0};  // world x, y, z, or device x, y with deviceAnchor
    int32_t deviceAnchor = 0, noTextAlign = 0, noGdiplus = 0, textKind = 0;
    double lineSpacing = 0;
    const POINT* pixelOffset = nullptr;
    const LabelBoxStyle* box = nullptr;  // the text box reference (kind 104), or none
  };
  // 0 nothing drawn, 1 drawn (also for a symbol text), -1 the user cancelled the paint.
  int32_t DrawLabelText(const LabelDrawArgs& a);
  // The labels of one item, as the arc, node, point and polygon label passes ask for them.
  struct ItemLabelArgs {
    int32_t itemId = 0;
    double anchor[3] = {0, 0, 0};  // world x, y, z, or device x, y with deviceAnchor
    int32_t showId = 0, showXY = 0, showZ = 0;
    const double* area = nullptr;           // shown in the text when given
    const double* length = nullptr;         // likewise
    VltDb* db = nullptr;                    // the item kind's attribute table
    const int32_t* valueFields = nullptr;   // up to 100 field indexes ended by a negative one
    const AttrFieldSlots* table = nullptr;  // the label field table (SelectAttrFields)
    int32_t noGdiplus = 0;
    const char16_t* separator = nullptr;  // between values; none: line breaks
    LOGFONTW font{};                      // the layer's default label font
    int32_t sizeFix = 0, blankFlag = 0, noViewRotation = 0;
    const RenderParams* params = nullptr;
    int32_t deviceAnchor = 0, drawExtra = 1, noTextAlign = 0;
    const POINT* pixelOffset = nullptr;
    // When given, the main label's prepared text and look go here instead of being drawn
    // at the anchor (the polygon painter fits them into the polygon).
    std::function<int32_t(LabelDrawArgs&)> placeMain;
    // Labels fitted into a polygon keep their stored looks: no font substitution of the
    // display filter, no hidden byte, no "@TextEdge" and automatic edge widths; the main
    // label is centred whatever its alignment; the notes take their fixed scale ranges,
    // their own alpha and alignment 0 when they have none; every label is tried even
    // after a break, and none is moved by a pixel offset.
    int32_t fitted = 0;
  };
  // The main label, then (with drawExtra) the extra label fields and the notes of the
  // item; results ORed (0 nothing, 1 drawn, -1 the user cancelled the paint).
  int32_t DrawItemLabels(const ItemLabelArgs& a);
  // A polygon's main label fitted into its visible pieces (label mode 1 along an edge, 2 at
  // the label point), then its extra labels and notes at the anchor.
  int32_t DrawFittedPolygonLabels(const ItemLabelArgs& a, int32_t labelMode);
  // The main label of the polygon, prepared as `d`, drawn once per visible piece.
  int32_t FitPolygonLabel(LabelDrawArgs& d, const ItemLabelArgs& a, int32_t labelMode);
  // The main label only.
  int32_t DrawItemAttrText(const ItemLabelArgs& a);
  // The item filter of the element display flags (none: every item is shown).
  bool IsItemShown(const LayerElmDispFlags* flags, VltDb* db, int32_t itemId) const;
  // The label switch of the item's element font (1 without flags or code field); the
  // element font is copied to `font` when given.
  int32_t IsLabelEnabled(const LayerElmDispFlags* flags, VltDb* db, int32_t itemId, _ELMFONT* font) const;
  // The element display flags the item painter in progress uses (none: no rules); the
  // caller keeps them alive for the pass.
  void SetElmDispFlags(const LayerElmDispFlags* flags) { m_elmDispFlags = flags; }
  const LayerElmDispFlags* GetElmDispFlags() const { return m_elmDispFlags; }
  // The rule sets a caller supplies for the whole paint (not owned; none: no rules), and
  // the block of a layer's item kind (1 arcs, 2 nodes, 3 polygons, 4 points) among them.
  void SetElmDispSets(const std::vector<LayerElmDispSet>* sets) { m_elmDispSets = sets; }
  const LayerElmDispFlags* FindElmDispFlags(VltLayer* layer, int32_t kind) const;
  // The project's text height limits (mm) and whether texts beyond them are resized
  // (otherwise they are not drawn).
  void SetTextSizeLimits(double minMm, double maxMm, int32_t minFix, int32_t maxFix);
  // The union member that carries the union's label, or -1.
  static int32_t PickLabelAnchor(const UnionLabelPos* members, int32_t count, int32_t anchorMode);
  // Whether a layer's default label would be large enough to draw at all.
  bool IsLabelSizeDrawable(const AttrFieldSlots& table, int32_t sizeFix, const LOGFONTW& font) const;
  // How many label fonts the font cache has made (a new one per change of font).
  int32_t GetLabelFontsMade() const { return m_labelFontsMade; }

 protected:
  // The patterns of a symbol text drawn; kept by the symbol-text path for its callers.
  int32_t DrawSymbolText(KwStringView text, const LOGFONTW& font, double height, double angle, double viewAngle,
                         COLORREF color, POINT anchor, int32_t noViewRotation);
  double m_minTextPixels = 0, m_maxTextPixels = 0;
  double m_minTextMm = 0, m_maxTextMm = 0;
  int32_t m_minTextFix = 0, m_maxTextFix = 0;
  LOGFONTW m_labelFontLog{};
  std::optional<gfx::Font> m_labelFont;
  // The cached label font, made again only when `lf` differs from it in any byte.
  const gfx::Font& CachedLabelFont(const LOGFONTW& lf);
  int32_t m_labelFontsMade = 0;
  const LayerElmDispFlags* m_elmDispFlags = nullptr;
  const std::vector<LayerElmDispSet>* m_elmDispSets = nullptr;

 public:
  // ---- display filter (replaced or hidden colours, line styles, widths, fills, text) ----
  // Installs the project's filter (none: everything passes); a positive filter mode
  // becomes the paint's colour-filter mode.
  void SetDisplayFilter(std::shared_ptr<const DisplayFilter> filter);
  int32_t FilterColor(COLORREF& colour) const;
  int32_t FilterLineWidth(float& width) const;
  int32_t FilterLineStyle(uint32_t& style) const;
  int32_t FilterFillStyle(uint8_t& pattern) const;
  int32_t FilterTextSize(const std::array<uint8_t, 40>* in, std::array<uint8_t, 40>& out) const;
  int32_t FilterFont(const std::array<uint8_t, 108>* in, std::array<uint8_t, 108>& out) const;
  int32_t GetColorFilterMode() const { return m_colorFilterMode; }

 protected:
  std::shared_ptr<const DisplayFilter> m_displayFilter;

 public:
  // ---- state read by the drawing passes ----
  gfx::DC* GetDC() const { return m_dc; }
  KwGdiContext* GetGdiContext() const { return m_gdip; }
  VltPaintProject* GetProject() const { return m_project; }
  VltTextPainter& TextPainter() { return *m_textPainter; }
  VltViewTransform& ViewTransform() { return *m_transform; }
  int32_t GetLogicalDpi() const { return m_logicalDpi; }
  int32_t GetDeviceDpi() const { return m_deviceDpi; }
  double GetDpiRatio() const { return m_dpiRatio; }
  double GetScale() const { return m_scale; }
  double GetRoundedScaleUpper() const { return m_scaleUpper; }
  double GetRoundedScaleLower() const { return m_scaleLower; }
  double GetSymbolScale() const { return m_symbolScale; }
  double GetLayerScale() const { return m_layerScale; }
  double GetRotation() const { return m_rotation; }
  double GetRotationDeg() const { return m_rotationDeg; }
  const _ROTRECT& GetViewRect() const { return m_view; }
  const _FRECT& GetDeviceRect() const { return m_device; }
  const _FRECT& GetClipDeviceRect() const { return m_clipDevice; }
  const _FRECT& GetWorldViewRect() const { return m_worldView; }
  // Widened for a while by drawers whose marks reach beyond their line; restored by them.
  void SetWorldViewRect(const _FRECT& rect) { m_worldView = rect; }
  const _FRECT& GetGrownWorldViewRect() const { return m_grownWorldView; }
  const _FPOINT* GetViewPolygon() const { return m_viewPolygon; }
  int32_t IsLayersOnly() const { return m_layersOnly; }
  int32_t IsPrinting() const { return m_printing; }
  int32_t GetFastPaint() const { return m_fastPaint; }
  const RenderParams* GetDefaultRenderParams() const { return m_defaultParams; }
  const RenderParams* GetSystemRenderParams() const { return m_systemParams; }
  const VltPaintSysEnv& GetSysEnv() const { return m_sysEnv; }
  VltPaintHighlights& Highlights() { return m_highlights; }
  double GetHatchRate() const { return m_hatchRate; }
  int32_t GetTextNonAntialiased() const { return m_textNonAntialiased; }

  static constexpr double kPi = 3.14159265358979323846;
  // The system rendering parameters ("System" of the system project), looked up by every
  // new painter; set by the project manager at start-up (null: none).
  static void SetSystemRenderParams(const RenderParams* params);

 protected:
  // Loads the display filter of the project (the display filter's own file defines it).
  void LoadDisplayFilter();
  // World view rectangle, view polygon and grown rectangle from the clip device rectangle.
  void UpdateWorldBounds();
  gfx::CancelPoller& Poller();
  uint32_t Ticks() const;
  void GrowForOverPrint(double marginMm, VltLayer* layer);
  void SetupOverPrintFor(const VltBase* object, VltLayer* layer, int32_t kind, int32_t mode);
  // Step dispatch helpers.
  void FlushQueuedLabels();
  void DrawMapBackground();
  void DrawWideArea(VltPaintCells* cells, bool single);
  void DrawWideAreaItem(VltLayer* part, const uint8_t* flags, int32_t code, bool single);
  void BindLineSymbols();
  void RunProjectStep(std::vector<VltPaintLayerEntry>& list, VltPaintCells* polygons, VltPaintCells* wide);
  void RunLayerPasses(std::vector<VltPaintLayerEntry>& list, uint16_t code, bool filterCodes,
                      const std::function<void(VltLayer*, const uint8_t*, int32_t, size_t)>& body);
  void DispatchItemCode(VltLayer* layer, const uint8_t* flags, int32_t set, int32_t code, VltPaintCells* polygonCells,
                        size_t cell, bool layerMode, bool currentPass);

  VltPaintSettings m_settings;

  // Output
  gfx::DC* m_dc = nullptr;
  KwGdiContext* m_gdip = nullptr;
  KwGdiContext* m_givenGdip = nullptr;
  std::vector<KwGdiContext*> m_suspendedGdip;
  int32_t m_logicalDpi = 0;
  int32_t m_deviceDpi = 0;
  double m_dpiRatio = 0;

  // View
  _ROTRECT m_view, m_savedView;
  _FRECT m_device, m_savedDevice;
  _FRECT m_clipDevice, m_savedClipDevice;
  std::unique_ptr<VltViewTransform> m_transform;
  std::unique_ptr<VltViewTransform> m_baseTransform;
  KwTransform3D* m_projection3D = nullptr;
  double m_rotation = 0, m_rotationDeg = 0;
  double m_scale = 0, m_symbolScale = 0, m_layerScale = 0;
  double m_scaleUpper = 0, m_scaleLower = 0;
  int32_t m_scaleRangeControl = 0;
  _FRECT m_worldView, m_grownWorldView;
  _FPOINT m_viewPolygon[5];
  RECT m_clipRect{};
  int32_t m_clipToView = 0;

  // Model
  VltPaintProject* m_project = nullptr;
  VltLayer* m_currentLayer = nullptr;  // the project's current layer
  VltLayer* m_drawLayer = nullptr;     // the layer being drawn
  const RenderParams* m_defaultParams = nullptr;
  const RenderParams* m_systemParams = nullptr;
  VltPaintSysEnv m_sysEnv;
  VltPaintHighlights m_highlights;
  VltDispMode* m_dispMode = nullptr;
  int32_t m_dispModeGiven = 0;
  double m_hatchRate = 1.0;
  int32_t m_textNonAntialiased = 0;

  // Draw order
  DrawOrderCodes m_drawOrder;
  std::map<uint16_t, int32_t> m_stepPositions;
  uint16_t m_currentStep = 0;
  uint16_t m_layerOrderCode = 0;
  std::map<uint32_t, int32_t> m_visibilityOverrides;
  KwString m_wideAreaTitle;
  int32_t m_wideAreaSlave = 0;
  int32_t m_currentLayerId = 0;

  // Caller modes
  int32_t m_layersOnly = 0, m_screenMode = 1, m_backgroundDone = 0, m_printing = 0, m_noFastPaint = 0;
  int32_t m_printOutput = 0, m_noCredit = 0, m_screenText = 0;
  int32_t m_selectionMode = 0;
  _LRECT m_screenTextRect;
  double m_pictureRotation = 0;
  int32_t m_fastPaint = 1;

  // Overprint
  int32_t m_overPrintActive = 0, m_savedClipToView = 0;
  std::array<int32_t, 6> m_overPrintOn{};
  std::array<double, 6> m_overPrintMargin{};

  const VltPaintNeighbours* m_neighbours = &VltPaintNeighbours::Current();

  // Cancel
  int32_t m_cancelled = 0;
  uint32_t m_lastPeek = 0;
  gfx::CancelPoller* m_poller = nullptr;
  std::function<uint32_t()> m_ticks;

  // Text
  std::unique_ptr<VltTextPainter> m_textPainter;
  int32_t m_colorFilterMode = 0;

  // Line output
  VltPaintLineBuffer m_line;

  // Current drawing layer
  double m_pixelWorldSize = 0;

  // Polygons, masks, images
  VltPolygonBuilder m_polBuilder;
  VltPolygonBuffer m_polBuffer;
  PolBrush m_polBrushCopy;  // the working copy of a polygon's render-key brush
  KwArray<_FPOINT> m_polOutline;  // scratch: the outline of the polygon drawn
  std::unique_ptr<PolyMaskOp> m_maskOp;
  std::unique_ptr<PolyMaskBuf> m_maskBuf;
  std::unique_ptr<KwWIC> m_codec;

  // Marked points of the item kinds (two lists per kind)
  std::array<std::vector<POINT>, 8> m_markPoints;

  // Overlays, marks and web
  std::vector<VltScreenOverlay*> m_overlayItems;
  std::vector<_FLAGMARK> m_flagMarks;
  VltLayer* m_markedPointLayer = nullptr;
  VltLayerOverlay* m_layerOverlay = nullptr;
  std::map<int32_t, int32_t> m_httpFailures;
  VltCJBK* m_cjbkOverride = nullptr;
  std::vector<VltImage*> m_auxImages;
  uint32_t m_effectMode = 0;
  RECT m_effectStart{}, m_effectEnd{};
  int32_t m_effectExtra = 0;
  gfx::DC* m_effectDC = nullptr;                 // the target; owned by m_effectOwnedDC unless it is m_dc
  std::unique_ptr<gfx::DC> m_effectOwnedDC;
  std::shared_ptr<gfx::Bitmap> m_effectSnapshot;
  VltFramePresenter* m_framePresenter = nullptr;
  std::function<void(uint32_t)> m_sleeper;
};

// Clips a segment to a rectangle (outcodes, edges moved onto in the order left, right,
// bottom, top), keeping its direction; false when nothing is visible or it shrank to a
// point.
bool ClipSegmentToRect(double& x1, double& y1, double& x2, double& y2, const _FRECT& r);

// The scale range a layer display block keeps in the last twelve of its option bytes.
ScaleDispControl LayerDispScale(const LayerDisp& disp);
