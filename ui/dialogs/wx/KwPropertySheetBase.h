#pragma once
// The base of the program's property sheets on wx: one font for the sheet and all its pages,
// chosen per thread from "SystemEnvMgr"/"PropertySheetFonNamet" (default "MS UI Gothic") and
// "PropertySheetFontSize" (points, default 10; 0 or an empty face keep the pages' own fonts);
// scrolling when the sheet is taller than the screen allows (unless it lays its pages out
// itself on resizing); the transparency entries in the background's context menu. Sheets are
// centred and keep no saved place.
//
// How later code uses it:
//   class CRibbonSheet : public KwPropertySheetBase {
//    public:
//     explicit CRibbonSheet(wxWindow* parent) : KwPropertySheetBase(u"リボンのユーザー設定", parent) {
//       AddPage(new CCommandsPage(GetBookCtrl()), u"コマンド");
//       Finish();
//     }
//   };
#include <wx/propdlg.h>

#include <memory>

#include "platform/KwString.h"
#include "ui/dialogs/KwTransparency.h"

class wxScrolledWindow;
class KwShadeButtonWnd;

// The sheet font of the calling thread: the face and size in points the next sheet built on
// this thread uses.
struct KwSheetFont {
  KwString face;
  int16_t size = 0;
};
const KwSheetFont& KwCurrentSheetFont();

class KwPropertySheetBase : public wxPropertySheetDialog {
 public:
  // `resizable`: the sheet has a sizing frame. `listLook`: the pages are chosen from a list
  // beside the page area instead of tabs.
  KwPropertySheetBase(const KwString& caption, wxWindow* parent, int firstPage = 0, bool resizable = false,
                      bool listLook = false);

  // size -1 reads face and size from the settings; otherwise the given face (null: empty) and size.
  static void SetSheetFont(const char16_t* face, int size);

  // Adds a page (made as a child of GetBookCtrl(), after the sheet: it inherits the sheet font).
  void AddPage(wxWindow* page, const KwString& title);
  // Adds the OK, Cancel and Help buttons and lays the sheet out; call after the pages.
  void Finish();
  // With the pages laid out by the sheet on resizing, a tall sheet does not scroll.
  void SetDynamicLayout(bool on) { m_dynamicLayout = on; }
  int EnableTransparencyMenu(int on, const char16_t* section = nullptr);
  // Replaces a button of the sheet (OK 1, Cancel 2, Help 57670 after Finish, or a page's) by
  // the program's picture button (KwDialogBase::SubclassButton); null when there is none.
  KwShadeButtonWnd* SubclassButton(int32_t id, uint32_t image);

  wxScrolledWindow* ScrolledView() const { return m_scrolled; }
  bool WasShown() const { return m_shown; }
  bool Show(bool show = true) override;

 private:
  void OnInitDialog();
  void ApplySheetFont(wxWindow* window);

  int m_firstPage;
  bool m_dynamicLayout = false;
  bool m_initialised = false;
  bool m_shown = false;
  wxScrolledWindow* m_scrolled = nullptr;
  std::unique_ptr<KwTransparency> m_transparency;
};
