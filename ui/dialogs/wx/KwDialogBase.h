#pragma once
// The base of the program's dialogs on wx: a table dialog (ui/base/wx/KwTableDialog.h) that,
// when it is first shown, sets the configured fonts (ui/dialogs/KwDialogFonts.h), fits itself
// to the screen with a scrolled view when it is taller than the screen allows, and opens where
// the user last left it (ui/dialogs/KwDialogPlacement.h); on closing it saves its place.
//
// Replacements: Subclass* swaps a table control for one of the library's own with the same id,
// text, font and place in the layout, owned by the dialog. There is no system menu here: the
// transparency entries sit in the context menu of the dialog's background.
//
// How later code uses it:
//   class CNameDlg : public KwDialogBase {
//    public:
//     explicit CNameDlg(wxWindow* parent) : KwDialogBase(parent, NameDlgTable()) {
//       SetPositionMode(2, u"NameDlg");
//       SubclassColorButton(2102, 1, RGB(0, 0, 0));
//     }
//   };
#include <functional>
#include <memory>

#include "ui/base/wx/KwTableDialog.h"
#include "ui/controls/KwShadeButton.h"
#include "ui/dialogs/KwDialogAnchors.h"
#include "ui/dialogs/KwDataExchange.h"
#include "ui/dialogs/KwDialogPlacement.h"
#include "ui/dialogs/KwTransparency.h"

class wxScrolledWindow;
class KwColorButtonWnd;
class KwStaticTextWnd;
class KwImageStaticWnd;
class KwShadeButtonWnd;
class KwKitButtonWnd;
class wxTextCtrl;
class KwEditFieldWnd;
class wxTopLevelWindow;
class wxObject;
class wxFont;

class KwDialogBase : public KwTableDialog {
 public:
  KwDialogBase(wxWindow* parent, KwDialogTable table);
  ~KwDialogBase() override;

  // Mode and placement section (null: none); see KwDialogPlacement.
  void SetPositionMode(int mode, const char16_t* section);
  const KwDialogPlacement& Placement() const { return m_placement; }

  // Replacements: the new control, or null when the id names no control.
  KwColorButtonWnd* SubclassColorButton(int32_t id, int otherEntry, COLORREF automatic);
  KwStaticTextWnd* SubclassStaticText(int32_t id, double fontScale, COLORREF textColor);
  // An image static showing `image`: above 0xFFFFFF picture (image >> 24), counted from 1, of
  // the 16-pixel strip (image & 0xFFFFFF) masked with magenta; 1..0xFFFFFF that bitmap with
  // `transparent` (-1: none) see-through; 0 nothing yet.
  KwImageStaticWnd* SubclassImageStatic(int32_t id, uint32_t image = 0, COLORREF transparent = 0xFFFFFFFF);
  // The program's shaded picture button (ui/controls/wx/KwShadeButtonWnd.h): `image` above
  // 0xFFFFFF is picture (image >> 24), counted from 1, of the 16-pixel strip (image & 0xFFFFFF)
  // masked with magenta, shown under the mouse, and the same picture of the strip after it
  // otherwise; 1..0xFFFFFF the bitmap `image` with light grey transparent; 0 no picture.
  // SubclassButton is shade kind 0.
  KwShadeButtonWnd* SubclassButton(int32_t id, uint32_t image) { return SubclassShadeButton(id, image, 0); }
  KwShadeButtonWnd* SubclassShadeButton(int32_t id, uint32_t image, int shadeKind);
  // A shaded button that drops a menu of `entries`; the chosen entry's id reaches the dialog
  // as WM_COMMAND. Without an image it shows a drawn down arrow.
  KwShadeButtonWnd* SubclassMenuButton(int32_t id, uint32_t image, std::vector<KwMenuButtonEntry> entries);
  // The toolkit's button with a tooltip (text and description) and the kit options
  // (KwDecodeKitButtonOptions).
  KwKitButtonWnd* SubclassKitButton(int32_t id, const KwString& tooltip, const KwString& description, uint32_t options);
  // A plain edit of the toolkit holding the item's text; the integer is not used.
  wxTextCtrl* SubclassEdit(int32_t id, int unused = 0);

  // Edits with a browse button or the calculator (ui/controls/wx/KwEditControlsWnd.h); null
  // texts keep the edit's defaults. The file edit's settings key is "@FilePath".
  KwEditFieldWnd* SubclassBrowseFileEdit(int32_t id, const char16_t* filter, const char16_t* title, int open,
                                         const char16_t* defaultExtension, const char16_t* section);
  KwEditFieldWnd* SubclassBrowseDirEdit(int32_t id, const char16_t* title, int option, const char16_t* section,
                                        const char16_t* key = nullptr);
  KwEditFieldWnd* SubclassCalcEdit(int32_t id, int integerOnly);

  // "EnableResize" (default 1) of `section`: 0 answers 0 and changes nothing; otherwise the
  // dialog gets a sizing frame, its current size as the minimum, and 1 is answered.
  int EnableResize(const char16_t* section);
  // Anchors control `id` (KwDialogAnchors: move and size types 0..3, percentage ratios) for
  // the resizes that follow. 0 when the dialog has no such control or EnableResize has not
  // turned resizing on; 1 when the control was added.
  int AddLayoutItem(int32_t id, int moveType, int sizeType, POINT moveRatio, POINT sizeRatio);
  // Files dropped from other programs already reach the window system's dialogs: there is no
  // integrity level to lower here, so this answers 1 when the dialog has a window.
  int AllowDropFiles(int unused = 0);
  // "FirstFocus" of `section` (default 0): the control of that id gets the focus and 0 is
  // answered; 1 when there is no section or no such control.
  int SetFirstFocus(const char16_t* section);
  // The light-box flag: on unless "SystemEnvMgr"/"EnableLightBox" (default 1) is 0. There is
  // no dimmed presentation here; the flag is what callers ask.
  void EnableLightBox(int on);
  bool IsLightBoxEnabled() const { return m_lightBox; }

  // The transparency level of `section` (null: "TpDialog") applied now, and its four entries
  // in the background's context menu. 0 (and nothing) for on = 0.
  int EnableTransparencyMenu(int on, const char16_t* section = nullptr);
  const KwTransparency* Transparency() const { return m_transparency.get(); }

  // The scrolled view holding the controls when the dialog is taller than the screen; null otherwise.
  wxScrolledWindow* ScrolledView() const { return m_scrolled; }

  // Data exchange (ui/dialogs/KwDataExchange.h) over the controls' texts: loading when the
  // dialog is first shown, saving on OK. False when a value was refused (focus on its control).
  bool UpdateData(bool saving);
  bool TransferDataToWindow() override { return UpdateData(false); }
  bool TransferDataFromWindow() override { return UpdateData(true); }
  // A control's text as data exchange reads and writes it: an edit's value, a check box's
  // state as "1"/"0", a list's selection text, any other control's label.
  KwString ControlText(int32_t id) const;
  void SetControlText(int32_t id, const KwString& text);

  bool Show(bool show = true) override;
  // A dialog closed by destroying it saves its place at once (its deletion comes later).
  bool Destroy() override;

 protected:
  // Runs once, before the dialog is first shown: fonts, screen fit, placement.
  virtual void OnInitDialog();
  // The dialog's members and their controls; nothing by default.
  virtual void DoDataExchange(KwDataExchange& dx) { (void)dx; }

 private:
  // Puts `replacement` where the control `id` is and destroys the control.
  bool Replace(int32_t id, wxWindow* replacement);
  wxWindow* Parent(int32_t id) const;
  void ApplyFonts();
  void FitToScreen();
  void RestorePlacement();
  void SavePlacement();
  void ApplyAnchors();

  KwDialogPlacement m_placement;
  std::unique_ptr<KwTransparency> m_transparency;
  wxScrolledWindow* m_scrolled = nullptr;
  KwDialogAnchors m_anchors;
  bool m_dynamicLayout = false;
  bool m_initialised = false;
  bool m_lightBox = false;
  bool m_shown = false;  // shown at least once and not yet saved
};

// A window taller than the screen allows (KwFitDialogToScreen) gets its content moved into a
// scrolled view and the fitted size; answers the view, or null when the window fits.
wxScrolledWindow* KwScrollTallWindow(wxTopLevelWindow* window);
// Applies the transparency level now and offers its entries in the context menu of the
// window's background (`isBackground` tells the background from the controls). `transparency`
// must live as long as the window.
void KwAttachTransparencyMenu(wxTopLevelWindow* window, KwTransparency& transparency,
                              std::function<bool(wxObject*)> isBackground);

// A shaded picture button (KwDialogBase::SubclassShadeButton) made to take the place of `old`:
// same parent, id and text; not yet placed.
KwShadeButtonWnd* KwMakeShadeButton(wxWindow* old, uint32_t image, int shadeKind);
// When `old` is its window's default button, `button` takes over that role; answers whether it did.
bool KwTakeDefaultButton(wxWindow* old, KwShadeButtonWnd* button);

// Sets the icon of resource `iconId` (KwLoadIcon) as a window's icon; nothing when absent.
void KwSetWindowIcon(wxTopLevelWindow* window, uint32_t iconId);

// A LOGFONT as a wx font sized in points (the same em height at the screen's resolution). Fonts
// of an absolute pixel size upset the toolkit's size requests of labels and check boxes set
// after layout or inheriting them; dialogs give their controls these instead.
wxFont KwWxPointFont(const LOGFONTW& font);

// The window rectangle of a wx window in screen pixels.
RECT KwWindowRectOf(const wxWindow* window);
