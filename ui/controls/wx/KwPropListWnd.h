#pragma once
// The property list of attribute dialogs on wxPropertyGrid: a name and a value column whose
// name column keeps its share of the width when the list is resized or its divider dragged
// (ui/controls/KwPropListRules.h), and the program's three property kinds:
//
//   auto* list = new KwPropList(this, 2201);
//   list->Append(new KwPropText(u8"ファイル", path, KwPropText::kFile));   // button: file dialog
//   list->Append(new KwPropText(u8"計算", u"", KwPropText::kOwner));       // button: posts 0x610
//   list->Append(new KwColorProp(u8"色", RGB(255, 0, 0)));                  // button: colour popup
//   list->Append(new KwTextAlignProp(u8"配置", KwTextAlign::FlipAlign(stored)));
//   ...
//   stored = KwTextAlign::FlipAlign(static_cast<KwTextAlignProp*>(p)->Code());
//
// A kind-3 text property's button posts message 0x610 (wParam -1, lParam 0) to the list's
// parent as a typed message (KwEVT_MESSAGE). Values changed through the buttons are set on the
// property; dialogs read every value back when they close.
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "platform/KwRecords.h"
#include "ui/controls/KwPropListRules.h"

class KwPropList : public wxPropertyGrid {
 public:
  KwPropList(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize);

  // Sets the name column's width; with a client width above 0 its share follows.
  void SetNameColumnWidth(int width);
  KwPropColumnRatio& Ratio() { return m_ratio; }
  // Where a property's popup opens: the value column's left edge + 1, one pixel below the
  // property's row, in screen coordinates.
  wxPoint PopupPointOf(wxPGProperty* property) const;

 private:
  KwPropColumnRatio m_ratio;
};

class KwPropText : public wxStringProperty {
 public:
  enum Kind { kPlain = 0, kFile = 1, kFolder = 2, kOwner = 3 };
  KwPropText(const wxString& name, const wxString& text, int kind = kPlain);
  int Kind() const { return m_kind; }

 protected:
  const wxPGEditor* DoGetEditorClass() const override;
  bool OnEvent(wxPropertyGrid* grid, wxWindow* primary, wxEvent& event) override;

 private:
  int m_kind;
  KwString m_filter = u"全てのファイル|*.*";
  int m_open = 1;
};

class KwColorProp : public wxPGProperty {
 public:
  KwColorProp(const wxString& name, COLORREF color);
  COLORREF Color() const { return static_cast<COLORREF>(GetValue().GetLong()); }
  wxString ValueToString(wxVariant& value, int flags = 0) const override;
  bool StringToValue(wxVariant& variant, const wxString& text, int flags = 0) const override;
  wxSize OnMeasureImage(int item) const override;
  void OnCustomPaint(wxDC& dc, const wxRect& rect, wxPGPaintData& paintData) override;
  // The popup's colours: the default palette, filled on first use.
  const std::vector<COLORREF>& Colors();

 protected:
  const wxPGEditor* DoGetEditorClass() const override;
  bool OnEvent(wxPropertyGrid* grid, wxWindow* primary, wxEvent& event) override;

 private:
  std::vector<COLORREF> m_colors;
};

class KwTextAlignProp : public wxPGProperty, public KwTextAlign {
 public:
  KwTextAlignProp(const wxString& name, int code);
  int Code() const { return static_cast<int>(GetValue().GetLong()); }
  wxString ValueToString(wxVariant& value, int flags = 0) const override;

 protected:
  const wxPGEditor* DoGetEditorClass() const override;
  bool OnEvent(wxPropertyGrid* grid, wxWindow* primary, wxEvent& event) override;
};

// A property value as text: strings as they stand, numbers in the C locale, booleans as
// "True"/"False", dates in ISO form. A value with no text form (null, list, pointer) throws
// KwValueTextError.
struct KwValueTextError {
  KwString type;
};
KwString KwPropValueText(const wxVariant& value);

// The anchor menu of the alignment property, opened at a screen point; `onChoose` receives the
// chosen menu index (0..9). Nothing is called when the menu is dismissed.
// `itemSize` and `draw` (when given) replace the item size from the screen font and
// KwDrawAlignMenuItem.
using KwAlignMenuPainter = std::function<void(gfx::DC& dc, const RECT& item, const KwAlignMenuItem& state)>;
void KwShowAlignMenu(wxWindow* owner, const wxPoint& screen, int checkedIndex, std::function<void(int)> onChoose,
                     SIZE itemSize = {}, KwAlignMenuPainter draw = {});
