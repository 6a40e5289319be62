#pragma once
// The full colour dialogs on wx, behind KwChooseColor (ui/colour/KwChooseColor.h):
//  - the system style: the toolkit's colour chooser, opened in full with the 16 custom colours;
//  - the program's own: two pages, a palette (the standard colours and the document colours)
//    and the colour's RGB and HSV values, with a preview of the new and the current colour, a
//    "選択(&S)..." button (17045) that takes the colour of a screen pixel the user clicks, and
//    OK, Cancel and Help with the pictures "SystemEnvMgr"/"IDBOK", "IDBCANCEL", "IDBHELP"
//    (8003, 8004, 8005). OK writes the page shown to "KwBCGPColorDialog"/"Page".
#include <memory>

#include "ui/colour/KwChooseColor.h"
#include "ui/dialogs/wx/KwDialogBase.h"

class wxNotebook;
class wxSpinCtrl;
class KwColorGridWnd;

inline constexpr int32_t kKwColorDialogId = 17040;
inline constexpr int32_t kKwColorDialogSelectId = 17045;
inline constexpr int32_t kKwColorDialogPagesId = 17046;

// The dialog's pages (window class "KwColorPages"): a notebook whose two pages edit one colour.
class KwColorPagesWnd : public wxWindow {
 public:
  static constexpr char16_t kClassName[] = u"KwColorPages";
  KwColorPagesWnd(wxWindow* parent, wxWindowID id);
  static bool EnsureWindowClass();

  COLORREF GetColor() const { return m_color; }
  void SetColor(COLORREF color);
  void SetCurrentColor(COLORREF color);
  // 0 palette, 1 RGB and HSV.
  int Page() const;
  void SetPage(int page);
  KwColorGridWnd* Palette() const { return m_palette; }
  // RGB (0..2) and HSV (3..5) fields.
  wxSpinCtrl* Field(int index) const { return m_fields[index]; }

 private:
  void FromRgbFields();
  void FromHsvFields();
  void ShowColor(int skipGroup);

  COLORREF m_color = 0;
  COLORREF m_current = 0;
  wxNotebook* m_book = nullptr;
  KwColorGridWnd* m_palette = nullptr;
  wxSpinCtrl* m_fields[6] = {};
  wxWindow* m_preview = nullptr;
  bool m_updating = false;
};

class KwOwnColorDialog : public KwDialogBase {
 public:
  // `page`: 1 first, 2 second, other values the page last closed with OK.
  KwOwnColorDialog(wxWindow* parent, COLORREF initial, int page);
  COLORREF GetColor() const;
  KwColorPagesWnd* Pages() const;
  // Takes the colour of the screen pixel at a point, as the select button's next click does.
  void PickScreenPixel(wxPoint screen);

 protected:
  intptr_t OnWindowMessage(const KwMessage& message) override;

 private:
  bool m_picking = false;
};

// Runs the two dialogs for KwChooseColor; installed by the wx start-up.
class KwWxColorDialogRunner : public KwColorDialogRunner {
 public:
  bool RunSystem(COLORREF initial, uint32_t flags, std::array<COLORREF, 16>& custom, COLORREF& result) override;
  bool RunOwn(COLORREF initial, int page, COLORREF& result) override;
};
