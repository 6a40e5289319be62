#include "ui/controls/wx/KwPropListWnd.h"

#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/popupwin.h>
#include <wx/settings.h>

#include "foundation/KwNumFormat.h"
#include "ui/base/wx/KwCairoBridge.h"
#include "ui/base/wx/KwTableDialog.h"
#include "ui/base/wx/KwWxMessages.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/colour/KwChooseColor.h"
#include "ui/colour/wx/KwColorButtonWnd.h"
#include "ui/dialogs/KwFileDialog.h"
#include "ui/dialogs/KwSelectFolder.h"
#include "model/db/VltFieldType.h"

namespace {

bool IsButtonClick(const wxEvent& event) { return event.GetEventType() == wxEVT_BUTTON; }

wxColour ToWx(COLORREF c) { return wxColour(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The menu of anchors: ten items pictured by KwDrawAlignMenuItem, the one under the pointer
// highlighted; a click chooses.
class AlignMenuWnd : public wxPopupTransientWindow {
 public:
  AlignMenuWnd(wxWindow* owner, int checked, std::function<void(int)> onChoose, SIZE item, KwAlignMenuPainter draw)
      : wxPopupTransientWindow(owner, wxBORDER_SIMPLE), m_checked(checked), m_onChoose(std::move(onChoose)),
        m_draw(draw ? std::move(draw) : KwAlignMenuPainter(KwDrawAlignMenuItem)) {
    if (item.cx <= 0 || item.cy <= 0) {
      wxScreenDC screen;
      screen.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
      item = KwAlignMenuItemSize(screen.GetCharHeight(), screen.GetCharWidth());
    }
    m_item = wxSize(item.cx, item.cy);
    m_body = new wxWindow(this, wxID_ANY, wxPoint(0, 0), wxSize(m_item.x, m_item.y * KwTextAlign::kMenuItems));
    m_body->SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetClientSize(m_body->GetSize());
    m_body->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      m_bridge.Paint(m_body, [this](gfx::DC& dc) {
        for (int i = 0; i < KwTextAlign::kMenuItems; ++i)
          m_draw(dc, RECT{0, i * m_item.y, m_item.x, (i + 1) * m_item.y}, {i, i == m_hot, i == m_checked});
      });
    });
    m_body->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
      const int hot = IndexAt(e.GetY());
      if (hot != m_hot) m_hot = hot, m_body->Refresh(false);
    });
    m_body->Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) { m_hot = -1, m_body->Refresh(false); });
    m_body->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
      const int index = IndexAt(e.GetY());
      if (index < 0) return;
      auto choose = m_onChoose;
      Dismiss();
      Destroy();
      choose(index);
    });
  }
  wxSize ItemSize() const { return m_item; }

 protected:
  void OnDismiss() override { CallAfter([this] { Destroy(); }); }

 private:
  int IndexAt(int y) const {
    const int i = y / std::max(1, m_item.y);
    return y >= 0 && i < KwTextAlign::kMenuItems ? i : -1;
  }
  wxWindow* m_body;
  KwPaintBridge m_bridge;
  wxSize m_item;
  int m_hot = -1;
  int m_checked;
  std::function<void(int)> m_onChoose;
  KwAlignMenuPainter m_draw;
};

// The colour property's popup: a colour grid with "その他" for the colour dialog.
class ColorPopupWnd : public wxPopupTransientWindow {
 public:
  ColorPopupWnd(wxWindow* owner, KwColorPopupModel model, std::function<void(COLORREF)> onChoose)
      : wxPopupTransientWindow(owner, wxBORDER_SIMPLE), m_onChoose(std::move(onChoose)) {
    SetFont(owner->GetFont());
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_MENU));
    m_grid = new KwColorGridWnd(this, wxID_ANY, std::move(model));
    SetClientSize(m_grid->GetSize());
    m_grid->onPick = [this](const KwColorPopupItem& item) {
      auto choose = m_onChoose;
      const COLORREF current = m_grid->Model().selected;
      Dismiss();
      Destroy();
      COLORREF chosen = item.color;
      if (item.kind == KwColorPopupItem::kOther && !KwChooseColor(current, &chosen, 0)) return;
      if (item.kind == KwColorPopupItem::kColor || item.kind == KwColorPopupItem::kOther) choose(chosen);
    };
  }

 protected:
  void OnDismiss() override { CallAfter([this] { Destroy(); }); }

 private:
  KwColorGridWnd* m_grid;
  std::function<void(COLORREF)> m_onChoose;
};

}  // namespace

// ---- the list ----

KwPropList::KwPropList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxPropertyGrid(parent, id, pos, size, wxPG_DEFAULT_STYLE) {
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    e.Skip();
    CommitChangesFromEditor();
    const int width = GetClientSize().x;
    if (width > 0) SetSplitterPosition(m_ratio.NameWidthFor(width));
  });
  // The divider's drag ends with the button's release.
  Bind(wxEVT_PG_COL_END_DRAG, [this](wxPropertyGridEvent& e) {
    e.Skip();
    m_ratio.OnNameWidth(GetSplitterPosition(), GetClientSize().x);
  });
}

void KwPropList::SetNameColumnWidth(int width) {
  SetSplitterPosition(width);
  m_ratio.OnNameWidth(width, GetClientSize().x);
}

wxPoint KwPropList::PopupPointOf(wxPGProperty* property) const {
  const wxRect row = GetPropertyRect(property, property);
  const wxPoint bottomLeft = CalcScrolledPosition(wxPoint(GetSplitterPosition() + 1, row.GetBottom() + 2));
  return ClientToScreen(bottomLeft);
}

// ---- text ----

KwPropText::KwPropText(const wxString& name, const wxString& text, int kind)
    : wxStringProperty(name, wxPG_LABEL, text), m_kind(kind) {}

const wxPGEditor* KwPropText::DoGetEditorClass() const {
  return m_kind > kPlain ? wxPGEditor_TextCtrlAndButton : wxPGEditor_TextCtrl;
}

bool KwPropText::OnEvent(wxPropertyGrid* grid, wxWindow* primary, wxEvent& event) {
  if (!IsButtonClick(event)) return wxStringProperty::OnEvent(grid, primary, event);
  const KwString current = KwFromWx(GetValueAsString());
  KwString chosen;
  switch (m_kind) {
    case kFile:
      chosen = KwShowFileDialog(m_open != 0, u"", current.c_str(), m_filter.c_str(), nullptr, nullptr,
                                OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, nullptr);
      break;
    case kFolder:
      chosen = KwSelectFolder(current.c_str(), nullptr, 0, nullptr);
      break;
    case kOwner:
      KwPostToParent(grid, KwMessage{kPropOwnerActionMessage, KwTableIdOf(grid->GetId()), static_cast<uintptr_t>(-1), 0});
      return false;
    default:
      return false;
  }
  if (chosen.empty()) return false;
  SetValueInEvent(wxVariant(KwToWx(chosen)));
  return true;
}

// ---- colour ----

KwColorProp::KwColorProp(const wxString& name, COLORREF color) : wxPGProperty(name, wxPG_LABEL) {
  SetValue(wxVariant(static_cast<long>(color & 0xFFFFFF)));
}

const std::vector<COLORREF>& KwColorProp::Colors() {
  if (m_colors.empty()) m_colors.assign(KwDefaultPaletteColors().begin(), KwDefaultPaletteColors().end());
  return m_colors;
}

wxString KwColorProp::ValueToString(wxVariant& value, int) const {
  const COLORREF c = static_cast<COLORREF>(value.GetLong());
  return wxString::Format("%d, %d, %d", GetRValue(c), GetGValue(c), GetBValue(c));
}

bool KwColorProp::StringToValue(wxVariant& variant, const wxString& text, int) const {
  long r = 0, g = 0, b = 0;
  const std::string s = text.ToStdString();
  char rest = 0;
  if (std::sscanf(s.c_str(), "%ld , %ld , %ld %c", &r, &g, &b, &rest) != 3 || r < 0 || r > 255 || g < 0 || g > 255 ||
      b < 0 || b > 255)
    return false;
  const long color = static_cast<long>(RGB(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)));
  if (color == variant.GetLong()) return false;
  variant = color;
  return true;
}

wxSize KwColorProp::OnMeasureImage(int) const { return wxPG_DEFAULT_IMAGE_SIZE; }

void KwColorProp::OnCustomPaint(wxDC& dc, const wxRect& rect, wxPGPaintData&) {
  dc.SetBrush(wxBrush(ToWx(Color())));
  dc.SetPen(*wxBLACK_PEN);
  dc.DrawRectangle(rect);
}

const wxPGEditor* KwColorProp::DoGetEditorClass() const { return wxPGEditor_TextCtrlAndButton; }

bool KwColorProp::OnEvent(wxPropertyGrid* grid, wxWindow* primary, wxEvent& event) {
  if (!IsButtonClick(event)) return wxPGProperty::OnEvent(grid, primary, event);
  KwColorPopupModel model;
  model.colors = Colors();
  model.columns = KwPropColorColumns();
  model.selected = Color();
  model.other = true;
  model.otherText = u"その他";
  auto* list = dynamic_cast<KwPropList*>(grid);
  const wxPoint at = list ? list->PopupPointOf(this) : wxGetMousePosition();
  wxPGProperty* self = this;
  auto* popup = new ColorPopupWnd(grid, std::move(model), [grid, self](COLORREF color) {
    grid->ChangePropertyValue(self, wxVariant(static_cast<long>(color & 0xFFFFFF)));
  });
  popup->Position(at, wxSize(0, 0));
  popup->Popup(grid);
  return false;
}

// ---- alignment ----

KwTextAlignProp::KwTextAlignProp(const wxString& name, int code) : wxPGProperty(name, wxPG_LABEL) {
  SetValue(wxVariant(static_cast<long>(code)));
  // The value is chosen from the menu only; the button stays usable.
  ChangeFlag(wxPG_PROP_READONLY, true);
  ChangeFlag(wxPG_PROP_ACTIVE_BTN, true);
}

wxString KwTextAlignProp::ValueToString(wxVariant& value, int) const {
  return KwToWx(VltAlignName(static_cast<int32_t>(value.GetLong())));
}

const wxPGEditor* KwTextAlignProp::DoGetEditorClass() const { return wxPGEditor_TextCtrlAndButton; }

bool KwTextAlignProp::OnEvent(wxPropertyGrid* grid, wxWindow* primary, wxEvent& event) {
  if (!IsButtonClick(event)) return wxPGProperty::OnEvent(grid, primary, event);
  auto* list = dynamic_cast<KwPropList*>(grid);
  const wxPoint at = list ? list->PopupPointOf(this) : wxGetMousePosition();
  wxPGProperty* self = this;
  KwShowAlignMenu(grid, at, IndexOfCode(Code()), [grid, self](int index) {
    const int code = CodeOfIndex(index);
    if (code >= 0) grid->ChangePropertyValue(self, wxVariant(static_cast<long>(code)));
  });
  return false;
}

void KwShowAlignMenu(wxWindow* owner, const wxPoint& screen, int checkedIndex, std::function<void(int)> onChoose,
                     SIZE itemSize, KwAlignMenuPainter draw) {
  auto* menu = new AlignMenuWnd(owner, checkedIndex, std::move(onChoose), itemSize, std::move(draw));
  menu->Position(screen, wxSize(0, 0));
  menu->Popup();
}

// ---- values as text ----

KwString KwPropValueText(const wxVariant& value) {
  const wxString type = value.GetType();
  if (value.IsNull()) throw KwValueTextError{u"null"};
  if (type == "string") return KwFromWx(value.GetString());
  if (type == "long") return KwUtf8ToUtf16(std::to_string(value.GetLong()));
  if (type == "longlong") return KwUtf8ToUtf16(std::to_string(value.GetLongLong().GetValue()));
  if (type == "ulonglong") return KwUtf8ToUtf16(std::to_string(value.GetULongLong().GetValue()));
  if (type == "bool") return value.GetBool() ? u"True" : u"False";
  if (type == "double") return KwFormatDouble(value.GetDouble(), 15);
  if (type == "char") return KwFromWx(wxString(value.GetChar()));
  if (type == "datetime") return KwFromWx(value.GetDateTime().FormatISOCombined(' '));
  throw KwValueTextError{KwFromWx(type)};
}
