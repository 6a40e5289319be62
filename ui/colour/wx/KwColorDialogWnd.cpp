#include "ui/colour/wx/KwColorDialogWnd.h"

#include <wx/app.h>
#include <wx/colordlg.h>
#include <wx/dcbuffer.h>
#include <wx/dcscreen.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <cmath>

#include "foundation/KwProfile.h"
#include "graphics/colour/KwColorConv.h"
#include "ui/base/wx/KwWxFonts.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/colour/KwColorHistory.h"
#include "ui/colour/wx/KwColorButtonWnd.h"

namespace {

constexpr char16_t kPageSection[] = u"KwBCGPColorDialog";

KwDialogTable OwnColorDialogTable() {
  using K = KwControlKind;
  KwDialogTable table{kKwColorDialogId, u"色の設定", {
      {kKwColorDialogPagesId, K::Custom, u"", {}, 0, 0, {}, 0, KwColorPagesWnd::kClassName},
      {kKwColorDialogSelectId, K::Button, u"選択(&S)...", {}, 0, 1},
      {IDOK, K::Button, u"OK", {}, kKwDefault, 1},
      {IDCANCEL, K::Button, u"キャンセル", {}, 0, 1},
      {ID_HELP, K::Button, u"ヘルプ(&H)", {}, 0, 1},
  }};
  return table;
}

// The preview: the new colour above the current one.
class PreviewWnd : public wxWindow {
 public:
  PreviewWnd(wxWindow* parent, const COLORREF* color, const COLORREF* current)
      : wxWindow(parent, wxID_ANY, wxDefaultPosition, parent->FromDIP(wxSize(64, 64)), wxBORDER_SIMPLE),
        m_color(color), m_current(current) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxAutoBufferedPaintDC dc(this);
      const wxSize s = GetClientSize();
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.SetBrush(wxBrush(KwToWxColour(*m_color)));
      dc.DrawRectangle(0, 0, s.x, s.y / 2);
      dc.SetBrush(wxBrush(KwToWxColour(*m_current)));
      dc.DrawRectangle(0, s.y / 2, s.x, s.y - s.y / 2);
    });
  }

 private:
  const COLORREF* m_color;
  const COLORREF* m_current;
};

}  // namespace

KwColorPagesWnd::KwColorPagesWnd(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, KwToWx(kClassName)) {
  m_book = new wxNotebook(this, wxID_ANY);
  KwColorPopupModel model;
  model.columns = 10;
  KwLoadCustomColors(model.documentTitle, model.documentColors);
  auto* palettePage = new wxPanel(m_book);
  m_palette = new KwColorGridWnd(palettePage, wxID_ANY, std::move(model));
  m_palette->onPick = [this](const KwColorPopupItem& item) { SetColor(item.color); };
  auto* paletteSizer = new wxBoxSizer(wxVERTICAL);
  paletteSizer->Add(m_palette, 0, wxALL, 6);
  palettePage->SetSizer(paletteSizer);
  m_book->AddPage(palettePage, KwToWx(u"標準"));

  auto* valuesPage = new wxPanel(m_book);
  static constexpr const char16_t* kLabels[6] = {u"赤(&R):", u"緑(&G):", u"青(&B):", u"色相(&H):", u"彩度(&S):", u"明度(&V):"};
  static constexpr int kMax[6] = {255, 255, 255, 359, 100, 100};
  auto* grid = new wxFlexGridSizer(4, wxSize(8, 4));
  for (int i = 0; i < 6; ++i) {
    // RGB in the first column pair, HSV in the second, row by row.
    const int index = (i % 2) * 3 + i / 2;
    grid->Add(new wxStaticText(valuesPage, wxID_ANY, KwToWx(kLabels[index])), 0, wxALIGN_CENTER_VERTICAL);
    m_fields[index] = new wxSpinCtrl(valuesPage, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                     0, kMax[index], 0);
    grid->Add(m_fields[index]);
    m_fields[index]->Bind(wxEVT_SPINCTRL, [this, index](wxSpinEvent&) {
      if (m_updating) return;
      index < 3 ? FromRgbFields() : FromHsvFields();
    });
  }
  auto* valuesSizer = new wxBoxSizer(wxVERTICAL);
  valuesSizer->Add(grid, 0, wxALL, 8);
  valuesPage->SetSizer(valuesSizer);
  m_book->AddPage(valuesPage, KwToWx(u"ユーザー設定"));

  auto* previewColumn = new wxBoxSizer(wxVERTICAL);
  previewColumn->Add(new wxStaticText(this, wxID_ANY, KwToWx(u"新規")), 0, wxALIGN_CENTER_HORIZONTAL);
  m_preview = new PreviewWnd(this, &m_color, &m_current);
  previewColumn->Add(m_preview, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP | wxBOTTOM, 2);
  previewColumn->Add(new wxStaticText(this, wxID_ANY, KwToWx(u"現在")), 0, wxALIGN_CENTER_HORIZONTAL);
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(m_book, 1, wxEXPAND);
  top->Add(previewColumn, 0, wxLEFT | wxTOP, 8);
  SetSizerAndFit(top);
  ShowColor(-1);
}

bool KwColorPagesWnd::EnsureWindowClass() {
  KwCustomControls& controls = KwCustomControls::Get();
  if (!controls.Has(kClassName))
    controls.Register(kClassName, [](wxWindow* parent, int id, const wxSize&) -> wxWindow* {
      return new KwColorPagesWnd(parent, id);
    });
  return true;
}

void KwColorPagesWnd::SetColor(COLORREF color) {
  m_color = color & 0xFFFFFF;
  ShowColor(-1);
}

void KwColorPagesWnd::SetCurrentColor(COLORREF color) {
  m_current = color & 0xFFFFFF;
  m_preview->Refresh(false);
}

int KwColorPagesWnd::Page() const { return m_book->GetSelection(); }
void KwColorPagesWnd::SetPage(int page) {
  if (page >= 0 && page < static_cast<int>(m_book->GetPageCount())) m_book->SetSelection(static_cast<size_t>(page));
}

void KwColorPagesWnd::FromRgbFields() {
  m_color = RGB(m_fields[0]->GetValue(), m_fields[1]->GetValue(), m_fields[2]->GetValue());
  ShowColor(1);
}

void KwColorPagesWnd::FromHsvFields() {
  m_color = HsvToColorRef(m_fields[3]->GetValue() / 360.0, m_fields[4]->GetValue() / 100.0, m_fields[5]->GetValue() / 100.0);
  ShowColor(2);
}

// Shows the colour in every field but the group being edited (1 RGB, 2 HSV).
void KwColorPagesWnd::ShowColor(int skipGroup) {
  m_updating = true;
  if (skipGroup != 1) {
    m_fields[0]->SetValue(GetRValue(m_color));
    m_fields[1]->SetValue(GetGValue(m_color));
    m_fields[2]->SetValue(GetBValue(m_color));
  }
  if (skipGroup != 2) {
    double h = 0, s = 0, v = 0;
    ColorRefToHsv(m_color, &h, &s, &v);
    m_fields[3]->SetValue(static_cast<int>(std::lround(h * 360)) % 360);
    m_fields[4]->SetValue(static_cast<int>(std::lround(s * 100)));
    m_fields[5]->SetValue(static_cast<int>(std::lround(v * 100)));
  }
  m_updating = false;
  m_palette->SetSelected(m_color);
  m_preview->Refresh(false);
}

KwOwnColorDialog::KwOwnColorDialog(wxWindow* parent, COLORREF initial, int page)
    : KwDialogBase(parent, (KwColorPagesWnd::EnsureWindowClass(), OwnColorDialogTable())) {
  if (!IsOk()) return;
  const int stored = KwGetProfileInt(kPageSection, u"Page", 0);
  Pages()->SetPage(page == 1 ? 0 : page == 2 ? 1 : stored);
  Pages()->SetColor(initial);
  Pages()->SetCurrentColor(initial);
  SubclassButton(IDOK, static_cast<uint32_t>(KwGetProfileInt(u"SystemEnvMgr", u"IDBOK", 8003)));
  SubclassButton(IDCANCEL, static_cast<uint32_t>(KwGetProfileInt(u"SystemEnvMgr", u"IDBCANCEL", 8004)));
  SubclassButton(ID_HELP, static_cast<uint32_t>(KwGetProfileInt(u"SystemEnvMgr", u"IDBHELP", 8005)));
  SubclassKitButton(kKwColorDialogSelectId, KwString(), KwString(), 0);
  Fit();
  // The select button's pick: the next left click anywhere takes that pixel's colour.
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
    if (!m_picking) {
      e.Skip();
      return;
    }
    PickScreenPixel(ClientToScreen(e.GetPosition()));
  });
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
    m_picking = false;
    SetCursor(wxNullCursor);
  });
}

KwColorPagesWnd* KwOwnColorDialog::Pages() const { return static_cast<KwColorPagesWnd*>(Control(kKwColorDialogPagesId)); }
COLORREF KwOwnColorDialog::GetColor() const { return Pages()->GetColor(); }

void KwOwnColorDialog::PickScreenPixel(wxPoint screen) {
  if (m_picking) {
    m_picking = false;
    if (HasCapture()) ReleaseMouse();
    SetCursor(wxNullCursor);
  }
  wxScreenDC dc;
  wxColour pixel;
  if (dc.GetPixel(screen, &pixel) && pixel.IsOk()) Pages()->SetColor(KwFromWxColour(pixel));
}

intptr_t KwOwnColorDialog::OnWindowMessage(const KwMessage& m) {
  if (m.message == kWmCommand && KwNotifyCode(m) == BN_CLICKED) {
    if (m.id == kKwColorDialogSelectId && !m_picking) {
      m_picking = true;
      SetCursor(wxCursor(wxCURSOR_CROSS));
      CaptureMouse();
      return 0;
    }
  }
  return KwDialogBase::OnWindowMessage(m);
}

bool KwWxColorDialogRunner::RunSystem(COLORREF initial, uint32_t flags, std::array<COLORREF, 16>& custom,
                                      COLORREF& result) {
  wxColourData data;
  data.SetChooseFull((flags & CC_FULLOPEN) != 0);
  data.SetColour(KwToWxColour(initial));
  for (size_t i = 0; i < custom.size(); ++i) data.SetCustomColour(static_cast<int>(i), KwToWxColour(custom[i]));
  wxColourDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, &data);
  const bool ok = dialog.ShowModal() == wxID_OK;
  const wxColourData& after = dialog.GetColourData();
  for (size_t i = 0; i < custom.size(); ++i)
    if (const wxColour c = after.GetCustomColour(static_cast<int>(i)); c.IsOk()) custom[i] = KwFromWxColour(c);
  if (ok) result = KwFromWxColour(after.GetColour());
  return ok;
}

bool KwWxColorDialogRunner::RunOwn(COLORREF initial, int page, COLORREF& result) {
  KwOwnColorDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, initial, page);
  if (!dialog.IsOk() || dialog.RunModal() != IDOK) return false;
  KwWriteProfileInt(kPageSection, u"Page", dialog.Pages()->Page());
  result = dialog.GetColor();
  return true;
}
