#pragma once
// What the painter needs of a project: its current layer, display mode, rendering
// parameters, layer tree and system environment. The project manager implements it; tests
// use a small double. The painter never owns the project.
#include <cstdint>
#include <vector>

#include "graphics/style/StyleRecords.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

class VltLayer;
class VltDispMode;
class VltDispModeProject;
class VltDb;
class RenderParams;
class VltScreenOverlay;
class VltBase;
class VltCJBK;

// The few system-environment values the painter copies at set-up.
struct VltPaintSysEnv {
  KwString labelSeparator;
  int32_t rotSymbol = 0;  // symbols turn with the view
  int32_t rotText = 0;    // texts turn with the view
  // The credit line of the map: its text (placeholders expanded when drawn), flags (bit 0
  // shown, 1 filled box, 2 printing only, 3 screen only, 5 halo), position 0-5 (left,
  // centre, right at the bottom, then at the top), font (heights in pixels at 96 dpi),
  // text colour and box or halo colour.
  KwString creditText;
  int32_t creditFlags = 0;
  int32_t creditPosition = 0;
  LOGFONTW creditFont{};
  COLORREF creditColor = 0, creditBoxColor = 0xFFFFFF;
  // Node and point marks: sizes in mm and the mark-pattern words (bit 0: a halo round the
  // marks); the symbol size limits (tag 96 when set; sizes in mm, 0 none; mode non-zero
  // hides instead of resizing).
  double nodeMetric = 2.5, pntMetric = 2.0;
  int32_t tNodePattern = 0, jNodePattern = 0, pntPattern = 0;
  int32_t symbolLimitTag = 0;
  double symbolMinMm = 0, symbolMaxMm = 0;
  int32_t symbolMinHide = 0, symbolMaxHide = 0;
  // Marks of the arc painter: vertex cross and arrow sizes (mm; the arrow size is also the
  // label-point dot's diameter), and bit 0 of the patterns: a halo round the mark.
  double vertexMetric = 2.0, arrowMetric = 3.0;
  int32_t vertexPattern = 0, arrowPattern = 0;
  // Free-text height limits (mm) and whether a text outside them is resized (fix set)
  // rather than left out.
  double minTextMm = 1.0, maxTextMm = 50.0;
  int32_t minTextFix = 0, maxTextFix = 0;
};

class VltPaintProject {
 public:
  virtual ~VltPaintProject() = default;
  virtual VltLayer* GetCurrentLayer() const = 0;
  virtual VltDispMode* GetDispMode() const = 0;
  virtual const RenderParams* GetDefaultRenderParams() const = 0;
  // By name in this project, then in the system project; null when neither has it.
  virtual const RenderParams* FindRenderParams(KwStringView name) const = 0;
  // The layer tree (counts, lookup by title, refreshing a display mode's entries).
  virtual VltDispModeProject* GetLayerTree() const = 0;
  virtual VltPaintSysEnv GetSysEnv() const = 0;
  // The project's own keys ("@HatchRate", "TEXT_NONANTIALIASED").
  virtual int32_t GetKeyInt(const char16_t* key, int32_t def) const = 0;
  virtual double GetKeyDouble(const char16_t* key, double def) const = 0;
  // A key's text as stored (empty when absent), for keys whose text itself matters.
  virtual KwString GetKeyText(const char16_t* /*key*/) const { return KwString(); }
  // Sets a colour key the way the project stores colours (the grid driver leaves the label
  // colour of the grid it drew last); a project that keeps no keys ignores it.
  virtual void SetKeyColor(const char16_t* /*key*/, COLORREF /*colour*/) {}
  // The scale and rotation (degrees) of the last set-up, kept for the project's users.
  virtual void SetPaintScale(double scale) = 0;
  virtual void SetPaintRotation(double degrees) = 0;
  // Background projects (drawn under or after this one) and what the pass asks of them;
  // a project without them keeps these defaults.
  virtual int32_t GetBkProjectCount() const { return 0; }
  virtual VltPaintProject* GetBkProject(int32_t) const { return nullptr; }
  virtual int32_t GetStatus() const { return 1; }
  virtual ScaleDispControl GetScaleControl() const { return {}; }
  // The project's short credit ("Credit"), drawn in the lower right corner.
  virtual KwString GetCredit() const { return {}; }
  // The project's screen-fixed panel items (not owned).
  virtual std::vector<VltScreenOverlay*> GetPanelItems() const { return {}; }
  // The project's attribute table of that name (not owned), null when there is none.
  virtual VltDb* FindDb(KwStringView) const { return nullptr; }
  // A length (map units) or an area as the project shows them in its own units; empty
  // when the project has no such format.
  virtual KwString FormatLength(double) const { return {}; }
  virtual KwString FormatArea(double) const { return {}; }
  // The project's web tile layer (not owned), null when it has none.
  virtual VltCJBK* GetCJBK() const { return nullptr; }
  // The project's quick-shape set (a VltQShape), or none.
  virtual VltBase* GetQShape() const { return nullptr; }
  // The project's web map clients in list order (not owned): kind 0 its WMS clients, 1 its
  // WMTS clients.
  virtual std::vector<VltBase*> GetWebMapClients(int32_t /*kind*/) const { return {}; }
  // The project's drawings in list order (not owned): kind 0 the older-style drawings
  // (CJShape), 1 the drawing shapes (TRShape).
  virtual std::vector<VltBase*> GetDrawings(int32_t /*kind*/) const { return {}; }
  // The project's free-drawing layer (a VltEShape), or null.
  virtual VltBase* GetFreeDrawing() const { return nullptr; }
  // The project's wide-area vector set (the online library's object), or null.
  virtual VltBase* GetWideAreaLines() const { return nullptr; }
};
