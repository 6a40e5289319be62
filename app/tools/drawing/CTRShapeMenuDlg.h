#pragma once
// The drawing-element property dialog's logic: the kind it was opened for, a working copy
// of the element of every kind, and the values its controls show. LoadControls fills the
// values from the element of the kind, SaveControls writes them back; the window (when the
// program has one) shows and edits the values through the TRShapeToolHooks of
// VltTrackTRShape.h, and the drawing tool copies the element in and out.
//
// Kinds: 1 point marker, 2 text being edited in place, 11 text (a point with a label),
// 3 line, 4 polygon, 5 circle, 6 circle marker.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "graphics/KwDib.h"
#include "model/shapes/TRShape.h"

class RenderParams;

// Transparency list entry 0 ("透過なし") .. 10 (100 %) and the alpha byte, on top of a colour.
uint32_t TransparencyIndexToAlpha(int32_t index);
int32_t AlphaToTransparencyIndex(AbgrColor color);

// A mouse tool that keeps one element open as a figure while the modeless property window
// shows it; the window reaches the active tool through this.
class TRShapeFigureTool {
 public:
  virtual ~TRShapeFigureTool() = default;
  // The dialog's element of its kind holds the window's values: store the figure.
  virtual void CommitFigure() = 0;
  virtual void CancelFigure() = 0;
  // Deletes the edited element (or drops a figure not stored yet).
  virtual void DeleteFigure() = 0;
};

class CTRShapeMenuDlg : public std::enable_shared_from_this<CTRShapeMenuDlg> {
 public:
  explicit CTRShapeMenuDlg(int32_t kind);

  // The working copy of the kind as a general element (null for an unknown kind).
  TRShape::TRElm* Element();
  // Copies the element (of a matching class) into the working copy of the kind.
  void Load(const TRShape::TRElm& element);

  // The window opens: the controls' values from the element, the information mode from its
  // description.
  void Open();
  void LoadControls();
  void SaveControls();
  // The information panel's buttons: 2301 add a row, 2302 delete the selected rows, 2303
  // update the selected row, 2306 append a link, 2307 append an image.
  void OnInfoCommand(int32_t id);
  // One selected row shows in the two edits.
  void OnRowSelected();

  // ---- buttons and closing (the window has put its controls' values into the fields) ----
  // Modeless: state 2 with a figure (2321 "確定" enabled, 2322 "取消"), else 1 (2322 "終了").
  void SetModelessState(bool figure);
  // 2321: modal OK; modeless: the active figure tool commits the figure.
  void OnConfirm();
  // 2322: modal cancel; modeless: the figure is dropped, or every tool ends ("終了").
  void OnCancelButton();
  // 2323, after the user's yes: the active figure tool deletes the figure.
  void OnDeleteElement();
  // 2324: the element on the clipboard as a drawing shape of its own.
  void OnCopyElement();
  // Esc and the close box: a modal dialog confirms, a modeless one ends every tool.
  void OnEscape();
  // A style control changed: the modeless figure takes it at once and is drawn again.
  void OnControlChanged();
  // The element of the kind as the modeless window shows it, with the settings' radio.
  void Exchange();

  // List entries.
  static const std::vector<KwString>& IconScaleEntries();
  static const std::vector<KwString>& LabelSizeEntries();
  static std::vector<KwString> TransparencyEntries();
  // "%2d px" of the width list's entry.
  static KwString WidthLabel(int32_t index);
  // Pixel height of the label preview for the label size entry (0: hidden).
  static int32_t LabelPreviewHeight(int32_t entry);
  // The icon preview: a white square of side 20 x the chosen icon scale (20 with nothing
  // chosen) with the icon's symbol of `symbols` at its centre, scaled by side / 20. Empty for
  // no icon (a negative id); a white square when the symbols lack the icon.
  PackedDib IconPreview(RenderParams* symbols) const;

  int32_t kind;
  TRShape::TRPoint point;
  TRShape::TRLine line;
  TRShape::TRPolygon polygon;
  TRShape::TRCircle circle;
  TRShape::TRCircleMarker marker;

  // ---- what the controls show ----
  int32_t iconScaleEntry = 1;   // 2201
  int32_t labelSizeEntry = 1;   // 2202
  COLORREF labelColor = 0;      // 2311
  int32_t iconId = 1;           // negative: no icon
  int32_t widthEntry = 2;       // 2203
  COLORREF lineColor = 0;       // 2312
  int32_t lineTransparency = 0; // 2204
  COLORREF fillColor = 0;       // 2313
  int32_t fillTransparency = 0; // 2205
  KwString name;                // 2101
  KwString itemName;            // 2102
  KwString itemValue;           // 2103
  KwString freeText;            // 2104
  KwString html;                // 2105
  int32_t infoMode = 0;         // 0 table (2401), 1 free text (2402)
  TRPropertyList rows;          // 2501
  std::vector<int32_t> selectedRows;

  // ---- modeless use ----
  int32_t modelessState = 0;    // 0 modal, 1 modeless without a figure, 2 with one
  int32_t existingElement = 0;  // 1: a stored element is edited; delete and copy offered
  KwString confirmText = u"OK";        // 2321
  KwString cancelText = u"キャンセル";  // 2322
  bool confirmEnabled = true;
  // Set by the window: ends it with 1 (OK) or 2 (cancel); a modeless window is destroyed.
  std::function<void(int32_t)> endWindow;
  // Set by the window: the buttons' texts and states changed.
  std::function<void()> buttonsChanged;

 private:
  void End(int32_t result);
  // The active tool as a figure tool; `none` tells that no tool is active at all.
  static TRShapeFigureTool* ActiveFigureTool(bool& none);
};

// The modeless property window as a tool sees it; the window may close at any time (its
// buttons, Esc), after which Exists answers false. The dialog outlives the window.
class TRShapeMenuWindow {
 public:
  virtual ~TRShapeMenuWindow() = default;
  virtual bool Exists() = 0;
  virtual void Show(bool show) = 0;
  // The dialog's element changed under the window: its controls show it again.
  virtual void Reload() = 0;
  virtual void Destroy() = 0;
  virtual CTRShapeMenuDlg& Dialog() = 0;
};

// Opens the dialog modelessly (state 1 unless the caller set 2) through the program's windows,
// or a window-less stand-in (tests, no display) that exists until the dialog ends it.
std::unique_ptr<TRShapeMenuWindow> OpenTRShapeMenuWindow(std::shared_ptr<CTRShapeMenuDlg> dialog);
