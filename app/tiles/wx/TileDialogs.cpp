// The tile commands' dialogs on wx (logic in app/tiles).
#include "app/tiles/wx/TileDialogs.h"

#include <wx/app.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/utils.h>

#include <algorithm>

#include "app/shell/AppMessages.h"
#include "app/tiles/RasterTileLinks.h"
#include "app/tiles/TileCatalogPatterns.h"
#include "foundation/KwFile.h"
#include "foundation/KwProfile.h"
#include "model/project/VltMgr.h"
#include "online/tiles/CJMemCache.h"
#include "online/tiles/CJTileDiskCache.h"
#include "online/tiles/VltCJBK.h"
#include "platform/KwFormat.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/colour/KwColorButton.h"
#include "ui/colour/wx/KwColorButtonWnd.h"
#include "ui/controls/wx/CCheckComboBoxWnd.h"
#include "ui/dialogs/KwFileDialog2.h"
#include "ui/dialogs/wx/KwDialogBase.h"

void AddTileDialogButtons(KwDialogTable& t, int row, bool help) {
  t.controls.push_back({IDOK, KwControlKind::Button, u"OK", {}, kKwDefault, row});
  t.controls.push_back({IDCANCEL, KwControlKind::Button, u"キャンセル", {}, 0, row});
  if (help) t.controls.push_back({ID_HELP, KwControlKind::Button, u"ヘルプ", {}, 0, row});
}

void StyleTileDialogButtons(KwDialogBase& dialog, bool help) {
  dialog.SubclassButton(IDOK, uint32_t(KwGetProfileInt(u"SystemEnvMgr", u"IDBOK", 3003)));
  dialog.SubclassButton(IDCANCEL, uint32_t(KwGetProfileInt(u"SystemEnvMgr", u"IDBCANCEL", 3004)));
  if (help) dialog.SubclassButton(ID_HELP, uint32_t(KwGetProfileInt(u"SystemEnvMgr", u"IDBHELP", 3005)));
}

namespace {

constexpr int32_t kLinkButton = 2301, kShowNamesCheck = 2680;
constexpr uint32_t kInfoIcon = 0x40, kYesNo = 4, kAnswerYes = 6;

wxWindow* MainWindow() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

// The agency's sites the link buttons open; hosts are settings.
void OpenAgencyPage(bool portal, const KwString& path) {
  KwString host;
  KwGetProfileString(host, u"TileDialogs", portal ? u"PortalSite" : u"MapSite",
                     portal ? u"https://portal.cyberjapan.jp/" : u"https://maps.gsi.go.jp/");
  wxLaunchDefaultBrowser(KwToWx(host + path));
}

bool IsClick(const KwMessage& m) { return m.message == kWmCommand && KwNotifyCode(m) == BN_CLICKED; }

// ---- the button grids

constexpr SIZE kGridLabel{150, 0}, kGridCell{46, 0};

}  // namespace

KwDialogTable TileGridDialogTable(TileGridKind kind) {
  const TileGridSpec& s = TileGridSpecOf(kind);
  KwDialogTable t{s.templateId, s.caption, {}};
  int row = 0;
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, kind == TileGridKind::Grid3 ? u"" : u"ZoomLevel", {}, 0,
                        row, kGridLabel});
  for (const KwString& h : s.headers) t.controls.push_back({IDC_STATIC, KwControlKind::Static, h, {}, 0, row, kGridCell});
  for (const TileGridRow& r : s.rows) {
    ++row;
    t.controls.push_back({IDC_STATIC, KwControlKind::Static, r.label, {}, 0, row, kGridLabel});
    std::vector<int32_t> cells(s.headers.size(), 0);
    for (int c : r.columns) {
      const int32_t id = TileGridButtonId(c, r.row);
      cells[size_t(TileGridPlace(s, id))] = id;
    }
    for (int32_t id : r.fixedIds) cells[size_t(TileGridPlace(s, id))] = id;
    for (int32_t id : cells)
      t.controls.push_back(id ? KwControlDef{id, KwControlKind::CheckBox, u"", {}, 0, row, kGridCell}
                              : KwControlDef{IDC_STATIC, KwControlKind::Static, u"", {}, 0, row, kGridCell});
  }
  if (kind == TileGridKind::Grid3) {
    t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"代理発信 都市計画基図 市町村コード（5桁）", {}, 0, ++row});
    t.controls.push_back({2101, KwControlKind::Edit, u"", {}, 0, row, {50, 0}});
    t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"砂防基盤図 都道府県コード（2桁）", {}, 0, ++row});
    t.controls.push_back({2102, KwControlKind::Edit, u"", {}, 0, row, {30, 0}});
  }
  t.controls.push_back({kShowNamesCheck, KwControlKind::CheckBox, u"描画された地図タイル名等を表記する", {},
                        kKwHidden | kKwDisabled, ++row});
  t.controls.push_back({kLinkButton, KwControlKind::Button, s.linkText, {}, 0, ++row});
  AddTileDialogButtons(t, ++row, true);
  return t;
}

namespace {

class CTileGridDlg : public KwDialogBase {
 public:
  CTileGridDlg(wxWindow* parent, TileGridKind kind, TileGridChoice& values)
      : KwDialogBase(parent, TileGridDialogTable(kind)), m_grid(kind), m_values(values) {
    SetPositionMode(1, m_grid.Spec().section.c_str());
  }

 protected:
  void OnInitDialog() override {
    KwDialogBase::OnInitDialog();
    StyleTileDialogButtons(*this, true);
    m_grid.SetWord(m_values.mapWord);
    if (m_grid.Spec().kind == TileGridKind::MapSet4)
      for (int32_t id : m_grid.Spec().fixedDown)
        if (wxWindow* w = Control(id)) w->Disable();
    Sync();
  }
  void DoDataExchange(KwDataExchange& dx) override {
    if (m_grid.Spec().kind == TileGridKind::Grid3) {
      KwDdxInt(dx, 2101, m_values.cityCode);
      KwDdxInt(dx, 2102, m_values.prefCode);
    }
    KwString names = m_values.showNames ? u"1" : u"0";
    KwDdxString(dx, kShowNamesCheck, names);
    m_values.showNames = names == u"1" ? 1 : 0;
    if (dx.Saving()) m_values.mapWord = m_grid.Word();
  }
  intptr_t OnWindowMessage(const KwMessage& m) override {
    if (IsClick(m) && m.id == kLinkButton) {
      OpenAgencyPage(m_grid.Spec().kind != TileGridKind::Band43, m_grid.Spec().linkTarget);
      return 0;
    }
    if (IsClick(m) && m_grid.Exists(m.id)) {
      m_grid.Click(m.id);
      Sync();
      return 0;
    }
    return KwDialogBase::OnWindowMessage(m);
  }

 private:
  void Sync() {
    for (int32_t id : m_grid.Ids()) SetControlText(id, m_grid.IsDown(id) ? u"1" : u"0");
  }
  TileChoiceGrid m_grid;
  TileGridChoice& m_values;
};

// ---- the detailed tile dialog

constexpr int32_t kFirstZoomCombo = 2201, kPatternList = 2501, kNewPattern = 2302, kSavePattern = 2303,
                  kLoadPattern = 2304, kExportCsv = 2305, kImportCsv = 2306, kDeletePatterns = 2307;

}  // namespace

KwDialogTable TileCatalogDialogTable() {
  KwDialogTable t{2052, u"表示する地理院地図選択", {}};
  int row = 0;
  for (int z = kCatalogFirstZoom; z <= kCatalogLastZoom; ++z, ++row) {
    t.controls.push_back({IDC_STATIC, KwControlKind::Static, KwFormat(u"ズームレベル %2d", z), {}, 0, row, {60, 0}});
    t.controls.push_back({kFirstZoomCombo + z - kCatalogFirstZoom, KwControlKind::ComboBox, u"", {}, 0, row, {260, 0}});
  }
  t.controls.push_back({kLinkButton, KwControlKind::Button, u"地理院地図ヘルプのページへ", {}, 0, row++});
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"登録済パターン", {}, 0, row++});
  t.controls.push_back({kPatternList, KwControlKind::ListBox, u"", {}, 0, row++, {320, 60}});
  t.controls.push_back({kNewPattern, KwControlKind::Button, u"新規追加...", {}, 0, row});
  t.controls.push_back({kSavePattern, KwControlKind::Button, u"現在の設定を登録", {}, 0, row});
  t.controls.push_back({kLoadPattern, KwControlKind::Button, u"現在の設定に呼び出し", {}, 0, row});
  t.controls.push_back({kDeletePatterns, KwControlKind::Button, u"登録抹消", {}, 0, row++});
  t.controls.push_back({kExportCsv, KwControlKind::Button, u"CSVエクスポート...", {}, 0, row});
  t.controls.push_back({kImportCsv, KwControlKind::Button, u"CSVインポート...", {}, 0, row++});
  AddTileDialogButtons(t, row, true);
  return t;
}

namespace {

class CCJBKXTileDlg : public KwDialogBase {
 public:
  CCJBKXTileDlg(wxWindow* parent, std::vector<CJZoomMapTable>& set)
      : KwDialogBase(parent, TileCatalogDialogTable()), m_editor(CatalogOf()), m_set(set) {
    SetPositionMode(1, u"CJBKXTileDlg");
    m_editor.set = set;
  }
  TileCatalogEditor& Editor() { return m_editor; }

 protected:
  void OnInitDialog() override {
    KwDialogBase::OnInitDialog();
    StyleTileDialogButtons(*this, true);
    for (int32_t id : {kNewPattern, kSavePattern, kLoadPattern, kExportCsv, kImportCsv, kDeletePatterns})
      SubclassButton(id, 0);
    for (int z = kCatalogFirstZoom; z <= kCatalogLastZoom; ++z) {
      const int32_t id = kFirstZoomCombo + z - kCatalogFirstZoom;
      wxWindow* old = Control(id);
      if (!old) continue;
      auto* box = new CCheckComboBoxWnd(old->GetParent(), KwWxIdOf(id), wxDefaultPosition, old->GetSize());
      for (const CatalogItem& item : m_editor.Offered(z)) box->Logic().AddString(item.text);
      ReplaceControl(id, box);
    }
    if (auto* list = dynamic_cast<wxListBox*>(Control(kPatternList))) {
      auto* extended = new wxListBox(list->GetParent(), list->GetId(), wxDefaultPosition, list->GetSize(), 0,
                                     nullptr, wxLB_EXTENDED);
      ReplaceControl(kPatternList, extended);
      extended->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnPatternSelChange(); });
    }
    LoadPattern({});
    FillPatternList();
  }
  void DoDataExchange(KwDataExchange& dx) override {
    if (dx.Saving()) {
      ReadCombos();
      m_editor.StorePattern();
      m_set = m_editor.set;
    }
  }
  intptr_t OnWindowMessage(const KwMessage& m) override {
    if (IsClick(m)) {
      switch (m.id) {
        case kLinkButton: OpenAgencyPage(false, u"development/ichiran.html"); return 0;
        case kNewPattern: OnNewPattern(); return 0;
        case kSavePattern: OnSavePattern(); return 0;
        case kLoadPattern: OnLoadPattern(); return 0;
        case kExportCsv: OnExportCsv(); return 0;
        case kImportCsv: OnImportCsv(); return 0;
        case kDeletePatterns: OnDeletePatterns(); return 0;
        default: break;
      }
    }
    return KwDialogBase::OnWindowMessage(m);
  }

 private:
  static std::vector<CJTileCatalogEntry> CatalogOf() {
    CJLoadTileCatalog();
    return CJTileCatalog();
  }
  CCheckComboBoxWnd* Combo(int z) const {
    return dynamic_cast<CCheckComboBoxWnd*>(Control(kFirstZoomCombo + z - kCatalogFirstZoom));
  }
  wxListBox* PatternList() const { return dynamic_cast<wxListBox*>(Control(kPatternList)); }
  std::vector<int32_t> Selected() const {
    std::vector<int32_t> out;
    wxArrayInt sel;
    if (wxListBox* list = PatternList()) list->GetSelections(sel);
    for (int i : sel) out.push_back(i);
    std::sort(out.begin(), out.end());
    return out;
  }
  void ReadCombos() {
    for (int z = kCatalogFirstZoom; z <= kCatalogLastZoom; ++z)
      if (CCheckComboBoxWnd* box = Combo(z))
        for (size_t i = 0; i < m_editor.Checked(z).size(); ++i) m_editor.Checked(z)[i] = box->Logic().GetCheck(int(i)) > 0;
  }
  void LoadPattern(const KwString& name) {
    m_editor.LoadPattern(name);
    for (int z = kCatalogFirstZoom; z <= kCatalogLastZoom; ++z)
      if (CCheckComboBoxWnd* box = Combo(z)) {
        for (size_t i = 0; i < m_editor.Checked(z).size(); ++i) box->Logic().SetCheck(int(i), m_editor.Checked(z)[i]);
        box->Sync();
      }
  }
  void FillPatternList() {
    if (wxListBox* list = PatternList()) {
      list->Clear();
      for (const KwString& name : m_editor.PatternNames()) list->Append(KwToWx(name));
    }
    OnPatternSelChange();
  }
  void OnPatternSelChange() {
    const size_t n = Selected().size();
    for (auto [id, on] : {std::pair{kSavePattern, n == 1}, std::pair{kLoadPattern, n == 1}, std::pair{kDeletePatterns, n >= 1}})
      if (wxWindow* w = Control(id)) w->Enable(on);
  }
  KwString SelectedName() const {
    const auto sel = Selected();
    const auto names = m_editor.PatternNames();
    return sel.size() == 1 && size_t(sel[0]) < names.size() ? names[size_t(sel[0])] : KwString();
  }
  void OnNewPattern() {
    KwString name;
    if (!AskPatternName(name)) return;
    ReadCombos();
    m_editor.StorePattern(name);
    FillPatternList();
  }
  void OnSavePattern() {
    const KwString name = SelectedName();
    if (name.empty() && Selected().size() != 1) return;
    ReadCombos();
    m_editor.StorePattern(name);
    ShowPopupMessage(name + u"　へ現在の設定を保存しました", kInfoIcon, 4);
  }
  void OnLoadPattern() {
    if (Selected().size() == 1) LoadPattern(SelectedName());
  }
  void OnDeletePatterns() {
    const auto sel = Selected();
    if (sel.empty()) return;
    m_editor.DeletePatterns(sel);
    FillPatternList();
  }
  void OnExportCsv() {
    if (m_editor.set.empty()) return;
    KwString last;
    KwGetProfileString(last, u"CJBKXTileDlg", u"Path", u"");
    const KwString path = KwGetSaveFileName2(u"csv", last.c_str(), u"タイルカタログセット(*.csv)|*.csv||", nullptr,
                                             nullptr, u"CJBKXTileDlg", u"CSVDir", 6, this);
    if (path.empty()) return;
    KwWriteProfileString(u"CJBKXTileDlg", u"Path", path.c_str());
    const std::string bytes = ExportPatternsCsv(m_editor.set);
    // The old file stays whole until the new one is complete.
    const int32_t r = KwWriteFileReplacing(path, [&](KwFile& f) {
      f.Write(bytes.data(), uint32_t(bytes.size()));
      return true;
    });
    if (r != 1) AppMessageBox(path + u" へ保存できません", kInfoIcon, 0);
  }
  void OnImportCsv() {
    KwString last;
    KwGetProfileString(last, u"CJBKXTileDlg", u"Path", u"");
    const KwString path = KwGetOpenFileName2(u"csv", last.c_str(), u"タイルカタログセット(*.csv)|*.csv||", nullptr,
                                             nullptr, u"CJBKXTileDlg", u"CSVDir", 4, this);
    if (path.empty()) return;
    KwWriteProfileString(u"CJBKXTileDlg", u"Path", path.c_str());
    std::unique_ptr<KwFile> file = KwOpenFileEx(path, 0);
    if (!file) {
      ShowPopupMessage(path + u" から読み出せません", kInfoIcon, 4);
      return;
    }
    const int32_t n = ImportPatternsCsv(CsvFileLines(std::move(file)), m_editor.set);
    ShowPopupMessage(KwFormat(u"%d 件　インポートしました", n), kInfoIcon, 4);
    FillPatternList();
  }
  static bool AskPatternName(KwString& name);

  TileCatalogEditor m_editor;
  std::vector<CJZoomMapTable>& m_set;
};

// The name dialog with the prompt of a new pattern.
KwDialogTable PatternNameTable() {
  KwDialogTable t{2010, u"名前の入力", {}};
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"このパターンの名称", {}, 0, 0});
  t.controls.push_back({2101, KwControlKind::Edit, u"", {}, 0, 1, {160, 0}});
  AddTileDialogButtons(t, 2, false);
  return t;
}

bool CCJBKXTileDlg::AskPatternName(KwString& name) {
  KwTableDialog dialog(MainWindow(), PatternNameTable());
  if (dialog.RunModal() != IDOK) return false;
  if (auto* edit = dynamic_cast<wxTextCtrl*>(dialog.Control(2101))) name = KwFromWx(edit->GetValue());
  return true;
}

// ---- the link dialogs

constexpr int32_t kLinkList = 2501, kAdd = 2301, kUpdate = 2302, kDelete = 2303, kUp = 2304, kDown = 2305,
                  kKml = 2308, kCacheClear = 2307, kUrlEdit = 2101, kZoomMin = 2102, kZoomMax = 2103,
                  kLimitMin = 2104, kLimitMax = 2105, kExtension = 2201, kStep = 2202, kBlend = 2203,
                  kTransparent = 2602, kColour = 2306, kShownCheck = 2601;

constexpr char16_t kNote[] =
    u"【注意】ズームレベル記載フォルダの1つ上まで指定してください。\r\n"
    u"例：https://cyberjapandata.gsi.go.jp/xyz/std/{z}/{x}/{y}.png の場合は\r\n"
    u"　　https://cyberjapandata.gsi.go.jp/xyz/std/ を指定します。";

void AddFieldRows(KwDialogTable& t, int& row, bool full) {
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"URL", {}, 0, row});
  t.controls.push_back({kUrlEdit, KwControlKind::Edit, u"", {}, 0, row++, {320, 0}});
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, kNote, {}, 0, row++});
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"拡張子", {}, 0, row});
  t.controls.push_back({kExtension, KwControlKind::DropList, u"", {u"PNG", u"JPG"}, 0, row});
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"ズームレベル", {}, 0, row});
  t.controls.push_back({kZoomMin, KwControlKind::Edit, u"", {}, 0, row, {24, 0}});
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"～", {}, 0, row});
  t.controls.push_back({kZoomMax, KwControlKind::Edit, u"", {}, 0, row++, {24, 0}});
  if (full) {
    t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"表示限界\r\nズームレベル", {}, 0, row});
    t.controls.push_back({kLimitMin, KwControlKind::Edit, u"", {}, 0, row, {24, 0}});
    t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"～", {}, 0, row});
    t.controls.push_back({kLimitMax, KwControlKind::Edit, u"", {}, 0, row++, {24, 0}});
    t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"ブレンド", {}, 0, row});
    t.controls.push_back({kBlend, KwControlKind::DropList, u"", BlendItems(), 0, row});
  }
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"透過度", {}, 0, row});
  t.controls.push_back({kStep, KwControlKind::DropList, u"", TransparencyStepItems(), 0, row++});
  if (full) {
    t.controls.push_back({kTransparent, KwControlKind::CheckBox, u"透過色", {}, 0, row});
    t.controls.push_back({kColour, KwControlKind::Button, u"", {}, 0, row, {40, 0}});
    t.controls.push_back({kShownCheck, KwControlKind::CheckBox, u"表示する", {}, kKwHidden | kKwDisabled, row++});
  }
}

}  // namespace

KwDialogTable LinkListDialogTable() {
  KwDialogTable t{1902, u"タイル画像URL指定", {}};
  int row = 0;
  t.controls.push_back({kLinkList, KwControlKind::ListBox, u"", {}, 0, row++, {420, 90}});
  t.controls.push_back({kAdd, KwControlKind::Button, u"追加", {}, 0, row});
  t.controls.push_back({kUpdate, KwControlKind::Button, u"更新", {}, 0, row});
  t.controls.push_back({kDelete, KwControlKind::Button, u"削除", {}, 0, row});
  t.controls.push_back({kUp, KwControlKind::Button, u"上へ", {}, 0, row});
  t.controls.push_back({kDown, KwControlKind::Button, u"下へ", {}, 0, row++});
  AddFieldRows(t, row, true);
  t.controls.push_back({kKml, KwControlKind::Button, u"KMLネットワークリンクファイルを読み込み...", {}, 0, row});
  t.controls.push_back({kCacheClear, KwControlKind::Button, u"キャッシュクリアー...", {}, 0, row++});
  AddTileDialogButtons(t, row, false);
  return t;
}

KwDialogTable RasterUrlDialogTable() {
  KwDialogTable t{2060, u"タイル形式画像リンクデータ指定\u3000", {}};
  int row = 0;
  AddFieldRows(t, row, false);
  AddTileDialogButtons(t, row, false);
  return t;
}

namespace {

// The fields of both link dialogs over their controls.
class LinkFieldsDlg : public KwDialogBase {
 public:
  LinkFieldsDlg(wxWindow* parent, KwDialogTable table, const char16_t* section, bool full)
      : KwDialogBase(parent, std::move(table)), m_section(section), m_full(full) {
    SetPositionMode(1, section);
    ReadLinkFieldSettings(section, fields);
  }
  RasterLinkFields fields;

 protected:
  void OnInitDialog() override {
    KwDialogBase::OnInitDialog();
    StyleTileDialogButtons(*this, false);
    SubclassBrowseDirEdit(kUrlEdit, u"タイル画像のフォルダ", 0, m_section);
    if (m_full) SubclassColorButton(kColour, 1, fields.colour);
  }
  // Fields to controls (loading) or back.
  void ExchangeFields(bool saving) {
    auto text = [&](int32_t id, KwString& v) {
      if (saving)
        v = ControlText(id);
      else
        SetControlText(id, v);
    };
    auto number = [&](int32_t id, int32_t& v) {
      KwString s = KwFormat(u"%d", v);
      text(id, s);
      if (saving) v = LeadingInt(s);
    };
    auto choice = [&](int32_t id, int32_t& v, const std::vector<KwString>& items) {
      KwString s = v >= 0 && size_t(v) < items.size() ? items[size_t(v)] : items[0];
      text(id, s);
      if (saving) v = int32_t(std::find(items.begin(), items.end(), s) - items.begin()) % int32_t(items.size());
    };
    static const std::vector<KwString> extensions = {u"PNG", u"JPG"};
    text(kUrlEdit, fields.url);
    choice(kExtension, fields.jpeg, extensions);
    number(kZoomMin, fields.zoomMin);
    number(kZoomMax, fields.zoomMax);
    choice(kStep, fields.step, TransparencyStepItems());
    if (!m_full) return;
    number(kLimitMin, fields.limitMin);
    number(kLimitMax, fields.limitMax);
    choice(kBlend, fields.blend, BlendItems());
    KwString tp = fields.transparent ? u"1" : u"0";
    text(kTransparent, tp);
    fields.transparent = tp == u"1" ? 1 : 0;
    if (auto* button = dynamic_cast<KwColorButtonWnd*>(Control(kColour))) {
      if (saving)
        fields.colour = button->Button().GetColor() & 0xFFFFFF;
      else {
        button->Button().SetColor(fields.colour);
        button->Refresh();
      }
    }
  }
  void DoDataExchange(KwDataExchange& dx) override {
    ExchangeFields(dx.Saving());
    if (dx.Saving()) WriteLinkFieldSettings(m_section, fields);
  }

  const char16_t* m_section;
  bool m_full;
};

class CRasterUrlDlg : public LinkFieldsDlg {
 public:
  explicit CRasterUrlDlg(wxWindow* parent) : LinkFieldsDlg(parent, RasterUrlDialogTable(), u"RasterUrlDlg", false) {}
};

class CRasterTileUrlDlg : public LinkFieldsDlg {
 public:
  CRasterTileUrlDlg(wxWindow* parent, VltMgr* project)
      : LinkFieldsDlg(parent, LinkListDialogTable(), u"RasterTileUrlDlg", true), m_project(project) {
    if (VltCJBK* layer = MainTileLayer(project)) list.Reset(layer->tileLinks);
  }
  RasterLinkList list;

 protected:
  void OnInitDialog() override {
    LinkFieldsDlg::OnInitDialog();
    for (int32_t id : {kAdd, kUpdate, kDelete, kUp, kDown, kKml, kCacheClear}) SubclassButton(id, 0);
    if (wxWindow* old = Control(kLinkList)) {
      m_view = new wxListView(old->GetParent(), old->GetId(), wxDefaultPosition, old->GetSize(),
                              wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
      m_view->EnableCheckBoxes();
      ReplaceControl(kLinkList, m_view);
      const int width = std::max(m_view->GetClientSize().GetWidth(), 400);
      for (size_t c = 0; c < LinkColumnHeaders().size(); ++c)
        m_view->AppendColumn(KwToWx(LinkColumnHeaders()[c]), wxLIST_FORMAT_LEFT, int(width * LinkColumnWidths()[c]));
      m_view->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { OnSelChange(); });
      m_view->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { OnSelChange(); });
      m_view->Bind(wxEVT_LIST_ITEM_CHECKED, [this](wxListEvent& e) { OnCheck(e.GetIndex(), true); });
      m_view->Bind(wxEVT_LIST_ITEM_UNCHECKED, [this](wxListEvent& e) { OnCheck(e.GetIndex(), false); });
    }
    FillRows();
    if (!list.links.empty()) SelectOnly(0);
    OnSelChange();
  }
  intptr_t OnWindowMessage(const KwMessage& m) override {
    if (IsClick(m)) {
      switch (m.id) {
        case kAdd: ExchangeFields(true); list.Add(LinkFromFields(fields)); FillRows(); return 0;
        case kUpdate:
          ExchangeFields(true);
          if (list.Update(LinkFromFields(fields))) FillRows();
          return 0;
        case kDelete: list.Delete(); FillRows(); OnSelChange(); return 0;
        case kUp:
        case kDown:
          if (list.Move(m.id == kUp ? -1 : 1)) {
            FillRows();
            SelectOnly(*list.Single());
          }
          return 0;
        case kKml: OnKml(); return 0;
        case kCacheClear:
          if (AppMessageBox(u"キャッシュファイルをクリアーして最新のデータを取得します\r\nよろしいですか？",
                            kInfoIcon | kYesNo, 0) == kAnswerYes) {
            CJMaintainCacheNow();
            CJMemCacheClear();
          }
          return 0;
        default: break;
      }
    }
    return LinkFieldsDlg::OnWindowMessage(m);
  }

 private:
  void FillRows() {
    if (!m_view) return;
    m_filling = true;
    m_view->DeleteAllItems();
    for (size_t i = 0; i < list.links.size(); ++i) {
      const CJKmlLink& link = list.links[i];
      const long row = m_view->InsertItem(long(i), wxString());
      for (int c = 1; c < int(LinkColumnHeaders().size()); ++c) m_view->SetItem(row, c, KwToWx(LinkColumnText(link, c)));
      m_view->CheckItem(row, link.shown != 0);
      if (list.selected[i]) m_view->Select(row, true);
    }
    m_filling = false;
  }
  void SelectOnly(int32_t row) {
    list.Select({row});
    if (!m_view) return;
    m_filling = true;
    for (long i = 0; i < m_view->GetItemCount(); ++i) m_view->Select(i, i == row);
    m_filling = false;
    OnSelChange();
  }
  void OnCheck(long row, bool on) {
    if (m_filling) return;
    const auto single = list.Single();
    if (single && *single == row) list.links[size_t(row)].shown = on ? 1 : 0;
    else if (m_view) {
      // Only the single selected row takes a check; others show their stored state again.
      m_filling = true;
      m_view->CheckItem(row, list.links[size_t(row)].shown != 0);
      m_filling = false;
    }
  }
  void OnSelChange() {
    if (m_filling) return;
    if (m_view) {
      std::vector<int32_t> rows;
      for (long i = m_view->GetFirstSelected(); i >= 0; i = m_view->GetNextSelected(i)) rows.push_back(int32_t(i));
      list.Select(rows);
    }
    for (auto [id, on] : {std::pair{kUpdate, list.CanUpdate()}, std::pair{kDelete, list.CanDelete()},
                          std::pair{kUp, list.CanUp()}, std::pair{kDown, list.CanDown()}})
      if (wxWindow* w = Control(id)) w->Enable(on);
    if (auto single = list.Single()) {
      FieldsFromLink(list.links[size_t(*single)], fields);
      ExchangeFields(false);
    }
  }
  void OnKml();

  VltMgr* m_project;
  wxListView* m_view = nullptr;
  bool m_filling = false;
};

}  // namespace

void CRasterTileUrlDlg::OnKml() {
  if (!KmlNetworkLinkReader()) {
    AppMessageBox(u"KML reading is not available", kInfoIcon, 0);
    return;
  }
  const KwString path = KwGetOpenFileName2(u".kml", nullptr, u"KMLリンクファイル|*.kml||", nullptr, nullptr,
                                           u"RasterTileUrlDlg", u"KmlLink", 4, this);
  if (path.empty()) return;
  std::vector<KmlLinkPair> pairs;
  if (KmlNetworkLinkReader()(path, pairs) != 1) {
    AppMessageBox(path + u" を読み込めませんでした", kInfoIcon, 0);
    return;
  }
  KmlLinkParams params;
  if (!PickKmlLink(pairs, params)) {
    AppMessageBox(path + u"\r\n 有効なKMLリンクを解析できませんでした", kInfoIcon, 0);
    return;
  }
  ExchangeFields(true);
  fields.url = params.baseUrl;
  fields.jpeg = KwAsciiLower(params.imageType) == u"jpg" ? 1 : 0;
  if (!params.zoomMin.empty()) fields.zoomMin = LeadingInt(params.zoomMin);
  if (!params.zoomMax.empty()) fields.zoomMax = LeadingInt(params.zoomMax);
  ExchangeFields(false);
  list.Add(LinkFromFields(fields));
  FillRows();
}

bool RunTileGridDialog(TileGridKind kind, int32_t& word, int32_t& showNames, TileGridChoice* grid) {
  TileGridChoice values = grid ? *grid : TileGridChoice{};
  values.mapWord = word;
  values.showNames = showNames;
  CTileGridDlg dialog(MainWindow(), kind, values);
  if (dialog.RunModal() != IDOK) return false;
  word = values.mapWord;
  showNames = values.showNames;
  if (grid) *grid = values;
  return true;
}

bool RunTileCatalogDialog(std::vector<CJZoomMapTable>& set) {
  std::vector<CJZoomMapTable> edited = set;
  CCJBKXTileDlg dialog(MainWindow(), edited);
  if (dialog.RunModal() != IDOK) return false;
  set = std::move(edited);
  return true;
}

bool RunLinkListDialog(VltMgr& project, std::vector<CJKmlLink>& links) {
  CRasterTileUrlDlg dialog(MainWindow(), &project);
  if (dialog.RunModal() != IDOK) return false;
  links = dialog.list.links;
  return true;
}

bool RunRasterUrlDialog(CJKmlLink& link) {
  CRasterUrlDlg dialog(MainWindow());
  if (dialog.RunModal() != IDOK) return false;
  link = CJKmlLink();
  link.url = dialog.fields.url;
  link.third = dialog.fields.jpeg ? u".jpg" : u".png";
  link.opacity = AlphaFromStep(dialog.fields.step);
  link.kind = 1;
  link.lowestZoom = dialog.fields.zoomMin;
  link.highestZoom = dialog.fields.zoomMax;
  link.title = TitleFromUrl(link.url);
  return true;
}

void RegisterTileDialogs() {
  KwDialogFactories& f = KwDialogFactories::Get();
  for (TileGridKind kind : {TileGridKind::Grid3, TileGridKind::MapSet4, TileGridKind::Band43})
    f.Register(TileGridSpecOf(kind).templateId, [kind](wxWindow* parent) {
      static TileGridChoice values;
      values = TileGridChoice{};
      return new CTileGridDlg(parent, kind, values);
    });
  f.Register(2052, [](wxWindow* parent) {
    static std::vector<CJZoomMapTable> set;
    set.clear();
    return new CCJBKXTileDlg(parent, set);
  });
  f.Register(1902, [](wxWindow* parent) { return new CRasterTileUrlDlg(parent, nullptr); });
  f.Register(2060, [](wxWindow* parent) { return new CRasterUrlDlg(parent); });
}
