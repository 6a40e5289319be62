#include "app/attrdb/wx/CDbFieldSetup.h"

#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/utils.h>

#include "app/attrdb/DbDragBlocks.h"
#include "app/layers/LayersBar2.h"
#include "app/shell/AppMessages.h"
#include "app/shell/CMainFrame.h"
#include "foundation/KwProfile.h"
#include "model/base/LayerDisp.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "ui/base/KwResourceImages.h"
#include "ui/base/KwUiServices.h"
#include "platform/gfx/GfxTypes.h"
#include "ui/base/wx/KwWxImages.h"
#include "ui/base/wx/KwWxMessages.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/controls/wx/KwStaticControlsWnd.h"
#include "ui/dialogs/wx/KwFontDialog.h"

namespace {

constexpr int32_t kGridId = 2902, kAddId = 2311, kDeleteId = 2312, kEditId = 2313, kFontTextId = 2751,
                  kFontId = 2301, kFixedId = 2622, kNameId = 2101, kBalloonId = 2601;
constexpr uint32_t kRedrawMessage = 0x404, kToggleMessage = 0x464, kRenameMessage = 0x465;
constexpr uint32_t kCheckImage = 9034;

// Messages to a window itself, delivered when events are next processed.
void PostToSelf(wxWindow* window, const KwMessage& message) {
  window->GetEventHandler()->QueueEvent(new KwMessageEvent(message));
}

uint32_t ButtonImage(const char16_t* key, int32_t def) {
  return static_cast<uint32_t>(KwGetProfileInt(u"SystemEnvMgr", key, def));
}

}  // namespace

KwDialogTable DbFieldSetupTable() {
  return {2067,
          u"フィールド設定",
          {{kGridId, KwControlKind::Static, u"", {}, 0, 0, {300, 180}},
           {kAddId, KwControlKind::Button, u"追加(&A)...", {}, 0, 1},
           {kDeleteId, KwControlKind::Button, u"削除(&D)", {}, 0, 1},
           {kEditId, KwControlKind::Button, u"編集(&U)...", {}, 0, 1},
           {kFontTextId, KwControlKind::Static, u"", {}, 0, 2, {200, 12}},
           {kFontId, KwControlKind::Button, u"参照(&R)...", {}, 0, 2},
           {kFixedId, KwControlKind::CheckBox, u"フォントサイズを固定(&F)（オフにすると表示縮尺にあわせて文字サイズが変わります）", {}, 0, 3},
           {IDOK, KwControlKind::Button, u"OK", {}, kKwDefault, 4},
           {IDCANCEL, KwControlKind::Button, u"キャンセル", {}, 0, 4}}};
}

KwDialogTable DbFieldEditTable() {
  return {2095,
          u"フィールドプロパティ",
          {{IDC_STATIC, KwControlKind::Static, u"フィールド名", {}, 0, 0},
           {kNameId, KwControlKind::Edit, u"", {}, 0, 0, {160, 0}},
           {kBalloonId, KwControlKind::CheckBox, u"固定吹き出し制御フィールド", {}, kKwHidden | kKwDisabled, 1},
           {IDOK, KwControlKind::Button, u"OK", {}, kKwDefault, 2},
           {IDCANCEL, KwControlKind::Button, u"キャンセル", {}, 0, 2}}};
}

// ---- the field list --------------------------------------------------------------------------

class DbFieldSetupCug::Table : public wxGridTableBase {
 public:
  explicit Table(DbFieldSetupLogic& logic) : m_logic(logic) {}
  int GetNumberRows() override { return static_cast<int>(m_logic.Rows().size()); }
  int GetNumberCols() override { return 3; }
  bool IsEmptyCell(int, int) override { return false; }
  wxString GetValue(int row, int col) override {
    const VltDbField* f = m_logic.Copy() ? m_logic.Copy()->GetField(m_logic.FieldOfRow(row)) : nullptr;
    return col == 0 && f ? KwToWx(f->Name) : wxString();
  }
  void SetValue(int, int, const wxString&) override {}
  wxString GetColLabelValue(int col) override {
    static const char* names[] = {"フィールド名", "表示", "ポップアップ"};
    return col >= 0 && col < 3 ? wxString::FromUTF8(names[col]) : wxString();
  }
  wxString GetRowLabelValue(int row) override { return wxString::Format("%d", row + 1); }

 private:
  DbFieldSetupLogic& m_logic;
};

namespace {

class FieldListRenderer : public wxGridCellStringRenderer {
 public:
  void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col, bool selected) override {
    auto& list = static_cast<DbFieldSetupCug&>(grid);
    DbFieldSetupLogic& logic = list.Logic();
    const int32_t field = logic.FieldOfRow(row);
    const VltDbField* f = logic.Copy() ? logic.Copy()->GetField(field) : nullptr;
    if (!f) return wxGridCellStringRenderer::Draw(grid, attr, dc, rect, row, col, selected);
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (col == 0) {
      const bool marked = logic.IsMarked(field);
      const bool highlight = (f->GridWords[0] & 2) != 0;
      wxColour back = *wxWHITE, text = *wxBLACK;
      if (marked || (highlight && row == grid.GetGridCursorRow())) {
        back = highlight ? wxColour(0, 0, 220) : wxColour(0, 0, 128);
        text = *wxWHITE;
      } else if (highlight) {
        back = wxColour(255, 239, 220);
      }
      dc.SetBrush(wxBrush(back));
      dc.DrawRectangle(rect);
      dc.SetTextForeground(text);
      dc.SetFont(attr.GetFont());
      dc.DrawLabel(KwToWx(f->Name), wxRect(rect).Deflate(2, 0), wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
      return;
    }
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(rect);
    if ((col == 1 ? f->DispKeyB : f->Qdisp) && list.CheckImage().IsOk()) {
      const wxBitmap& check = list.CheckImage();
      dc.DrawBitmap(check, rect.x + (rect.width - check.GetWidth()) / 2, rect.y + (rect.height - check.GetHeight()) / 2,
                    true);
    }
  }
  wxGridCellRenderer* Clone() const override { return new FieldListRenderer; }
};

}  // namespace

class DbFieldSetupDropTarget : public wxDropTarget {
 public:
  explicit DbFieldSetupDropTarget(DbFieldSetupCug& grid) : m_grid(grid) {
    m_data = new wxCustomDataObject(wxDataFormat(kDbFormatLong));
    SetDataObject(m_data);
  }
  wxDragResult OnDragOver(wxCoord, wxCoord y, wxDragResult) override {
    const int row = RowAt(y);
    const int32_t field = m_grid.m_logic.FieldOfRow(row);
    if (y < 12) m_grid.Scroll(-1, std::max(0, m_grid.GetViewStart().y - 1));
    if (y > m_grid.GetGridWindow()->GetClientSize().y - 12) m_grid.Scroll(-1, m_grid.GetViewStart().y + 1);
    return field >= 0 && !m_grid.m_logic.IsMarked(field) ? wxDragMove : wxDragNone;
  }
  wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult) override {
    (void)x;
    if (!GetData()) return wxDragNone;
    const auto* p = static_cast<const uint8_t*>(m_data->GetData());
    const auto list = ReadLongListBlock(p, m_data->GetSize());
    const int32_t target = m_grid.m_logic.FieldOfRow(RowAt(y));
    if (!list || target < 0) return wxDragNone;
    if (std::find(list->begin(), list->end(), target) != list->end()) {
      m_grid.m_logic.Click(RowAt(y), false, false, false);
      m_grid.Reload();
      return wxDragNone;
    }
    m_grid.m_logic.MoveFields(target, *list);
    m_grid.Reload();
    if (m_grid.m_logic.currentRow >= 0) m_grid.SetGridCursor(m_grid.m_logic.currentRow, 0);
    return wxDragMove;
  }

 private:
  int RowAt(wxCoord y) const { return m_grid.YToRow(m_grid.CalcUnscrolledPosition(wxPoint(0, y)).y); }
  DbFieldSetupCug& m_grid;
  wxCustomDataObject* m_data;
};

DbFieldSetupCug::DbFieldSetupCug(wxWindow* parent, int id, DbFieldSetupLogic& logic)
    : wxGrid(parent, id, wxDefaultPosition, wxSize(360, 220), wxWANTS_CHARS | wxBORDER_SUNKEN), m_logic(logic) {
  m_table = new Table(logic);
  SetTable(m_table, false, wxGridSelectCells);
  SetDefaultRenderer(new FieldListRenderer);
  EnableEditing(false);
  DisableDragRowSize();
  SetRowLabelSize(32);
  const gfx::Bitmap check = KwLoadBitmap(kCheckImage);
  if (!check.IsNull()) m_check = KwToWxBitmap(check);
  GetGridWindow()->SetDropTarget(new DbFieldSetupDropTarget(*this));
  Bind(wxEVT_GRID_CELL_LEFT_CLICK, [this](wxGridEvent& e) {
    OnLeft(e.GetCol(), e.GetRow(), e.ControlDown(), e.ShiftDown());
    e.Skip();
  });
  Bind(wxEVT_GRID_LABEL_LEFT_CLICK, [this](wxGridEvent& e) {
    if (e.GetRow() >= 0) OnLeft(0, e.GetRow(), e.ControlDown(), e.ShiftDown());
  });
  Bind(wxEVT_GRID_CELL_LEFT_DCLICK, [this](wxGridEvent& e) {
    KwPostToParent(this, KwMessage{kRenameMessage, GetId(), static_cast<uintptr_t>(e.GetCol()),
                                   m_logic.FieldOfRow(e.GetRow())});
  });
  GetGridWindow()->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
    e.Skip();
    if (!m_pendingDrag || !e.LeftIsDown()) return;
    const wxPoint now = wxGetMousePosition();
    if (std::abs(now.x - m_dragFrom.x) > 4 || std::abs(now.y - m_dragFrom.y) > 4) {
      m_pendingDrag = false;
      StartFieldDrag();
    }
  });
  GetGridWindow()->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
    m_pendingDrag = false;
    e.Skip();
  });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    e.Skip();
    const int width = GetClientSize().x - GetRowLabelSize() - 1 - 192;
    SetColSize(0, std::max(60, width));
  });
  SetColSize(1, 48);
  SetColSize(2, 96);
}

DbFieldSetupCug::~DbFieldSetupCug() {
  SetTable(nullptr, false);
  delete m_table;
}

void DbFieldSetupCug::Reload() {
  m_logic.BuildRows();
  const int col0 = GetColSize(0);
  SetTable(m_table, false, wxGridSelectCells);
  SetColSize(0, col0);
  SetColSize(1, 48);
  SetColSize(2, 96);
  ForceRefresh();
}

void DbFieldSetupCug::OnLeft(int col, int row, bool ctrl, bool shift) {
  const int32_t field = m_logic.FieldOfRow(row);
  if (field < 0) return;
  if (col == 1 || col == 2) {
    KwPostToParent(this, KwMessage{kToggleMessage, GetId(), static_cast<uintptr_t>(col), field});
    return;
  }
  m_logic.Click(row, true, ctrl, shift);
  ForceRefresh();
  m_pendingDrag = !m_logic.MarkedFields().empty();
  m_dragFrom = wxGetMousePosition();
}

void DbFieldSetupCug::StartFieldDrag() {
  const std::vector<uint8_t> block = MakeLongListBlock(m_logic.MarkedFields());
  wxCustomDataObject data{wxDataFormat(kDbFormatLong)};
  data.SetData(block.size(), block.data());
  wxDropSource source(data, this);
  source.DoDragDrop(wxDrag_DefaultMove);
}

// ---- the dialogs -----------------------------------------------------------------------------

CDbFieldEdit::CDbFieldEdit(wxWindow* parent) : KwDialogBase(parent, DbFieldEditTable()) {
  SetPositionMode(1, u"DbFieldEdit");
}

void CDbFieldEdit::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  SubclassButton(IDOK, ButtonImage(u"IDBOK", 3003));
  SubclassButton(IDCANCEL, ButtonImage(u"IDBCANCEL", 3004));
  if (wxWindow* balloon = Control(kBalloonId)) {
    balloon->Hide();
    balloon->Disable();
  }
}

void CDbFieldEdit::DoDataExchange(KwDataExchange& dx) { KwDdxString(dx, kNameId, name); }

CDbFieldSetup::CDbFieldSetup(wxWindow* parent) : KwDialogBase(parent, DbFieldSetupTable()) {
  SetPositionMode(1, u"DbFieldSetup");
  logic.font = gfx::Stock::DefaultGuiFont().Log();
  logic.beep = [] { wxBell(); };
  logic.confirm = [](const KwString& text) { return AppMessageBox(text, MB_YESNO, 0) == IDYES; };
  logic.redraw = [this] { PostToSelf(this, KwMessage{kRedrawMessage, 0, 0, 0}); };
}

void CDbFieldSetup::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  SubclassButton(IDOK, ButtonImage(u"IDBOK", 3003));
  SubclassButton(IDCANCEL, ButtonImage(u"IDBCANCEL", 3004));
  for (int32_t id : {kFontId, kAddId, kDeleteId, kEditId}) SubclassButton(id, 0);
  if (VltDb* copy = logic.Copy())
    for (int32_t i = 0; i < copy->GetFieldCount(); ++i) FormerPosition(*copy->GetField(i)) = i + 1;
  logic.BuildRows();
  if (wxWindow* frame = Control(kGridId)) {
    m_grid = new DbFieldSetupCug(frame->GetParent(), kGridId, logic);
    m_grid->SetMinSize(frame->GetSize().GetWidth() > 0 ? frame->GetSize() : wxSize(360, 220));
    if (!ReplaceControl(kGridId, m_grid)) m_grid = nullptr;
  }
  SubclassStaticText(kFontTextId, 1.0, logic.fontColour);
  ShowFontText();
  Layout();
  Fit();
}

void CDbFieldSetup::DoDataExchange(KwDataExchange& dx) { KwDdxInt(dx, kFixedId, logic.fixedSize); }

void CDbFieldSetup::ShowFontText() {
  if (auto* text = dynamic_cast<KwStaticTextWnd*>(Control(kFontTextId))) {
    text->Ctrl().SetTextColor(logic.fontColour);
    text->SetLabel(KwToWx(logic.FontText()));
    text->Refresh();
  } else if (wxWindow* plain = Control(kFontTextId)) {
    plain->SetLabel(KwToWx(logic.FontText()));
  }
}

intptr_t CDbFieldSetup::OnWindowMessage(const KwMessage& m) {
  switch (m.message) {
    case kRedrawMessage:
      if (m_grid && IsShown()) {
        m_grid->Reload();
        if (logic.currentRow >= 0 && logic.currentRow < m_grid->GetNumberRows()) m_grid->SetGridCursor(logic.currentRow, 0);
      }
      return 1;
    case kToggleMessage:
      logic.ToggleFlag(static_cast<int32_t>(m.wParam), static_cast<int32_t>(m.lParam));
      return 1;
    case kRenameMessage:
      EditField(static_cast<int32_t>(m.lParam));
      return 1;
    case kWmCommand:
      if (KwNotifyCode(m) == BN_CLICKED) {
        switch (m.id) {
          case kAddId: OnAdd(); return 1;
          case kDeleteId: OnDelete(); return 1;
          case kEditId: EditField(logic.FieldOfRow(m_grid ? m_grid->GetGridCursorRow() : -1)); return 1;
          case kFontId: OnFont(); return 1;
          default: break;
        }
      }
      break;
    default:
      break;
  }
  return KwDialogBase::OnWindowMessage(m);
}

void CDbFieldSetup::OnAdd() {
  CDbFieldEdit edit(this);
  if (edit.RunModal() != IDOK) return;
  logic.AddField(edit.name);
}

void CDbFieldSetup::OnDelete() { logic.DeleteMarked(); }

void CDbFieldSetup::EditField(int32_t field) {
  const VltDbField* f = logic.Copy() ? logic.Copy()->GetField(field) : nullptr;
  if (!f) {
    wxBell();
    return;
  }
  CDbFieldEdit edit(this);
  edit.name = f->Name;
  if (edit.RunModal() != IDOK) return;
  logic.RenameField(field, edit.name);
}

void CDbFieldSetup::OnFont() {
  LOGFONTW font = logic.font;
  KwFontDialog dialog(&font, 0x1 | 0x40 | 0x100 | 0x20000 /* screen, init, effects, scalable */, this);
  dialog.rgbColors = logic.fontColour;
  if (dialog.DoModal() != IDOK) return;
  logic.ApplyToDb();
  if (font.lfFaceName[0] == 0) font.lfFaceName = logic.font.lfFaceName;
  logic.font = font;
  logic.fontColour = dialog.rgbColors;
  ShowFontText();
  Refresh();
}

int EditLayerFields(VltLayer* layer, int32_t kind, wxWindow* parent) {
  VltDb* table = layer ? layer->GetDb(kind) : nullptr;
  LayerDisp* disp = layer ? layer->GetLayerDisp(kind, 1) : nullptr;
  if (!table || !disp) return 0;
  CDbFieldSetup dialog(parent);
  dialog.SetDb(table, kind);
  dialog.logic.fixedSize = disp->SizeFix;
  dialog.logic.font = disp->Font;
  dialog.logic.fontColour = disp->FontColor;
  if (dialog.RunModal() != IDOK) return 0;
  table->RecordUndoEx(VltDb::kUndoSnapshot, 0, 0, 0, 0, u"フィールド編集");
  dialog.ApplyToDb();
  disp->SizeFix = static_cast<uint8_t>(dialog.logic.fixedSize);
  disp->Font = dialog.logic.font;
  disp->FontColor = dialog.logic.fontColour;
  if (CMainFrame* frame = GetMainFrame())
    if (auto* bar = dynamic_cast<LayersBar2*>(frame->GetLayersBar())) bar->UpdateLayerItem(layer);
  return 1;
}

void RegisterFieldSetupDialogs() {
  KwDialogTables::Get().Register(2067, DbFieldSetupTable);
  KwDialogTables::Get().Register(2095, DbFieldEditTable);
  KwDialogFactories::Get().Register(2067, [](wxWindow* parent) { return new CDbFieldSetup(parent); });
  KwDialogFactories::Get().Register(2095, [](wxWindow* parent) { return new CDbFieldEdit(parent); });
}
