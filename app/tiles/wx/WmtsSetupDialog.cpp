#include "app/tiles/wx/WmtsSetupDialog.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>

#include "app/shell/AppMessages.h"
#include "app/tiles/RasterTileLinks.h"
#include "app/tiles/WmtsSetup.h"
#include "foundation/KwProfile.h"
#include "model/project/VltMgr.h"
#include "online/ogc/VltWMTSclient.h"
#include "platform/KwFormat.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/colour/KwColorButton.h"
#include "ui/colour/wx/KwColorButtonWnd.h"
#include "ui/dialogs/wx/KwDialogBase.h"

namespace {

constexpr int32_t kUrlBox = 2202, kFetch = 2301, kTitle = 2103, kLayer = 2203, kDisp = 2601, kScCtrl = 2602,
                  kScMin = 2111, kScMax = 2112, kAlphaMode = 2207, kTrack = 2721, kAlphaEdit = 2104, kTp = 2604,
                  kTpColour = 2304, kGdiP = 2605, kCache = 2204, kCacheUsed = 2751, kCacheClear = 2302,
                  kFormat = 2205, kTileSet = 2206, kUser = 2105, kPassword = 2106, kFrameLayer = 2305,
                  kSeparator = 2759;

}  // namespace

KwDialogTable WmtsSetupDialogTable() {
  KwDialogTable t{2057, u"Web Map Tile Service\u3000情報の設定", {}};
  auto add = [&](int32_t id, KwControlKind kind, const KwString& text, int row, SIZE size = {},
                 std::vector<KwString> items = {}, uint32_t state = 0) {
    t.controls.push_back({id, kind, text, std::move(items), state, row, size});
  };
  add(IDC_STATIC, KwControlKind::Static, u"ベースURL", 0, {60, 0});
  add(kUrlBox, KwControlKind::ComboBox, u"", 0, {300, 0});
  add(kFetch, KwControlKind::Button, u"情報をサイトから取得", 0);
  add(IDC_STATIC, KwControlKind::Static, u"タイトル", 1, {60, 0});
  add(kTitle, KwControlKind::Edit, u"", 1, {300, 0});
  add(IDC_STATIC, KwControlKind::Static, u"レイヤー", 2, {60, 0});
  add(kLayer, KwControlKind::DropList, u"", 2, {300, 0});
  add(IDOK, KwControlKind::Button, u"OK", 3, {}, {}, kKwDefault);
  add(IDCANCEL, KwControlKind::Button, u"キャンセル", 3);
  add(kSeparator, KwControlKind::Separator, u"", 4);
  add(kDisp, KwControlKind::CheckBox, u"表示する", 5, {}, {}, kKwHidden | kKwDisabled);
  add(kScCtrl, KwControlKind::CheckBox, u"表示縮尺による描画制御(&S)", 5);
  add(kScMin, KwControlKind::Edit, u"", 6, {60, 0});
  add(IDC_STATIC, KwControlKind::Static, u"以上", 6);
  add(kScMax, KwControlKind::Edit, u"", 6, {60, 0});
  add(IDC_STATIC, KwControlKind::Static, u"以下で表示", 6);
  add(kAlphaMode, KwControlKind::DropList, u"", 7, {}, BlendItems());
  add(kTrack, KwControlKind::Slider, u"", 7, {120, 0});
  add(kAlphaEdit, KwControlKind::Edit, u"", 7, {30, 0});
  add(kTp, KwControlKind::CheckBox, u"透過色", 8);
  add(kTpColour, KwControlKind::Button, u"", 8, {40, 0});
  add(kGdiP, KwControlKind::CheckBox, u"拡張グラフィックスを使用する（境界部分に白部その他の乱れが発生する場合があります）", 9);
  add(IDC_STATIC, KwControlKind::Static, u"キャッシュ", 10);
  add(kCache, KwControlKind::ComboBox, u"", 10, {60, 0}, {u"64 MB", u"128 MB", u"256 MB", u"512 MB"});
  add(kCacheUsed, KwControlKind::Static, u"", 10, {40, 0});
  add(kCacheClear, KwControlKind::Button, u"クリアー", 10);
  add(IDC_STATIC, KwControlKind::Static, u"イメージフォーマット", 11);
  add(kFormat, KwControlKind::DropList, u"", 11, {120, 0});
  add(IDC_STATIC, KwControlKind::Static, u"タイルセット", 12);
  add(kTileSet, KwControlKind::DropList, u"", 12, {240, 0});
  add(IDC_STATIC, KwControlKind::Static, u"認証が必要な場合のユーザーID", 13);
  add(kUser, KwControlKind::Edit, u"", 13, {100, 0});
  add(IDC_STATIC, KwControlKind::Static, u"パスワード", 14);
  add(kPassword, KwControlKind::Edit, u"", 14, {100, 0});
  add(kFrameLayer, KwControlKind::Button, u"全領域を図郭とするレイヤーを生成", 15);
  return t;
}

namespace {

class CWMTSSetupDlg : public KwDialogBase {
 public:
  CWMTSSetupDlg(wxWindow* parent, VltMgr* project)
      : KwDialogBase(parent, WmtsSetupDialogTable()), m_project(project), m_timer(this) {
    SetPositionMode(1, kWmtsSetupSection);
    values.Load();
    m_history = ReadWmtsHistory();
    values.baseUrl = m_history.empty() ? KwString() : m_history[0];
    m_delay.timer = [this](int32_t ms) {
      if (ms > 0)
        m_timer.StartOnce(ms);
      else
        m_timer.Stop();
    };
    m_delay.fetch = [this] { Fetch(); };
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { m_delay.TimerFired(); });
  }
  WmtsSetupValues values;
  VltWMTSclient working;

 protected:
  void OnInitDialog() override {
    KwDialogBase::OnInitDialog();
    SubclassButton(IDOK, uint32_t(KwGetProfileInt(u"SystemEnvMgr", u"IDBOK", 3003)));
    SubclassButton(IDCANCEL, uint32_t(KwGetProfileInt(u"SystemEnvMgr", u"IDBCANCEL", 3004)));
    SubclassColorButton(kTpColour, 1, values.transparentColour);
    if (wxWindow* old = Control(kPassword)) {
      auto* secret = new wxTextCtrl(old->GetParent(), old->GetId(), wxString(), wxDefaultPosition, old->GetSize(),
                                    wxTE_PASSWORD);
      ReplaceControl(kPassword, secret);
    }
    if (auto* box = dynamic_cast<wxComboBox*>(Control(kUrlBox)))
      for (const KwString& url : m_history) box->Append(KwToWx(url));
    // Only the part above the separator is shown; the options below keep their values.
    HideBelowSeparator();
    Fit();
    if (auto* track = dynamic_cast<wxSlider*>(Control(kTrack))) track->SetRange(0, 255);
    Load();
    if (wxWindow* w = Control(kFrameLayer)) w->Disable();
    FillLayers(0);
    OnLayerChange();
    Fetch();
  }
  void DoDataExchange(KwDataExchange& dx) override {
    if (!dx.Saving()) return;
    values.baseUrl = ControlText(kUrlBox);
    values.title = ControlText(kTitle);
    values.display = ControlText(kDisp) == u"1" ? 1 : 0;
    values.scaleControl = ControlText(kScCtrl) == u"1" ? 1 : 0;
    values.scaleMin = NumberOf(kScMin, values.scaleMin);
    values.scaleMax = NumberOf(kScMax, values.scaleMax);
    values.alphaMode = SelectionOf(kAlphaMode, 0);
    values.alphaLevel = std::clamp(LeadingInt(ControlText(kAlphaEdit)), 0, 255);
    values.transparent = ControlText(kTp) == u"1" ? 1 : 0;
    if (auto* button = dynamic_cast<KwColorButtonWnd*>(Control(kTpColour)))
      values.transparentColour = button->Button().GetColor() & 0xFFFFFF;
    values.gdiPlus = ControlText(kGdiP) == u"1" ? 1 : 0;
    values.cacheMB = LeadingInt(ControlText(kCache));
    values.user = ControlText(kUser);
    values.password = ControlText(kPassword);
    const int layer = SelectionOf(kLayer, -1);
    if (layer >= 0) working.curLayer = layer;
    const KwString format = ControlText(kFormat);
    if (!format.empty()) working.curImageType = format;
    const int set = SelectionOf(kTileSet, -1);
    if (set >= 0) {
      if (WmtsLayer* l = working.layers.empty() ? nullptr : working.GetCurrentLayer()) {
        if (size_t(set) < l->tileMatrixSets.size())
          for (size_t i = 0; i < working.tileSets.size(); ++i)
            if (working.tileSets[i].identifier == l->tileMatrixSets[size_t(set)]) working.curTileSet = int32_t(i);
      } else {
        working.curTileSet = set;
      }
    }
    values.Save();
    WriteWmtsHistory(NextWmtsHistory(values.baseUrl, m_history));
    working.PrepareTileSet();
  }
  intptr_t OnWindowMessage(const KwMessage& m) override {
    if (m.message == kWmCommand && KwNotifyCode(m) == BN_CLICKED) {
      if (m.id == kFetch) {
        m_delay.FetchClicked();
        return 0;
      }
      if (m.id == kCacheClear) {
        VltWMTSclient::ClearCacheFolder();
        return 0;
      }
      if (m.id == kScCtrl || m.id == kTp) {
        EnableDependents();
        return 0;
      }
    }
    if (m.message == kWmCommand && KwNotifyCode(m) == CBN_SELCHANGE) {
      if (m.id == kUrlBox) {
        m_delay.HistoryChosen();
        return 0;
      }
      if (m.id == kLayer) {
        OnLayerChange();
        return 0;
      }
    }
    if (m.message == kWmCommand && KwNotifyCode(m) == EN_CHANGE && m.id == kAlphaEdit && !m_echo) {
      m_echo = true;
      if (auto* track = dynamic_cast<wxSlider*>(Control(kTrack))) track->SetValue(std::clamp(LeadingInt(ControlText(kAlphaEdit)), 0, 255));
      m_echo = false;
      return 0;
    }
    if (m.message == kWmHScroll && m.id == kTrack && !m_echo) {
      m_echo = true;
      if (auto* track = dynamic_cast<wxSlider*>(Control(kTrack))) SetControlText(kAlphaEdit, KwFormat(u"%d", track->GetValue()));
      m_echo = false;
      return 0;
    }
    return KwDialogBase::OnWindowMessage(m);
  }

 private:
  void HideBelowSeparator() {
    // The controls are made in table order: everything after the separator goes with it.
    wxWindow* separator = Control(kSeparator);
    if (!separator) return;
    bool after = false;
    for (wxWindow* child : separator->GetParent()->GetChildren()) {
      if (child == separator) after = true;
      if (after) child->Hide();
    }
  }
  double NumberOf(int32_t id, double fallback) const {
    const std::string text = KwUtf16ToUtf8(ControlText(id));
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return end != text.c_str() ? v : fallback;
  }
  int SelectionOf(int32_t id, int fallback) const {
    auto* choice = dynamic_cast<wxChoice*>(Control(id));
    return choice && choice->GetSelection() != wxNOT_FOUND ? choice->GetSelection() : fallback;
  }
  void Load() {
    SetControlText(kUrlBox, values.baseUrl);
    SetControlText(kTitle, values.title);
    SetControlText(kDisp, values.display ? u"1" : u"0");
    SetControlText(kScCtrl, values.scaleControl ? u"1" : u"0");
    SetControlText(kScMin, KwFormat(u"%g", values.scaleMin));
    SetControlText(kScMax, KwFormat(u"%g", values.scaleMax));
    if (auto* mode = dynamic_cast<wxChoice*>(Control(kAlphaMode))) mode->SetSelection(std::clamp(values.alphaMode, 0, 2));
    SetControlText(kAlphaEdit, KwFormat(u"%d", values.alphaLevel));
    if (auto* track = dynamic_cast<wxSlider*>(Control(kTrack))) track->SetValue(values.alphaLevel);
    SetControlText(kTp, values.transparent ? u"1" : u"0");
    SetControlText(kGdiP, values.gdiPlus ? u"1" : u"0");
    SetControlText(kCache, KwFormat(u"%2d MB", values.cacheMB));
    SetControlText(kCacheUsed, KwFormat(u"%3d MB", 0));
    EnableDependents();
  }
  void EnableDependents() {
    const bool sc = ControlText(kScCtrl) == u"1";
    for (int32_t id : {kScMin, kScMax})
      if (wxWindow* w = Control(id)) w->Enable(sc);
    if (wxWindow* w = Control(kTpColour)) w->Enable(ControlText(kTp) == u"1");
  }
  void FillLayers(int keep) {
    auto* list = dynamic_cast<wxChoice*>(Control(kLayer));
    if (!list) return;
    list->Clear();
    for (const WmtsLayer& l : working.layers) list->Append(KwToWx(WmtsItemText(l.identifier, l.title)));
    if (list->GetCount() > 0) list->SetSelection(std::clamp(keep, 0, int(list->GetCount()) - 1));
  }
  void OnLayerChange() {
    auto* layers = dynamic_cast<wxChoice*>(Control(kLayer));
    if (!layers || layers->GetSelection() == wxNOT_FOUND || size_t(layers->GetSelection()) >= working.layers.size())
      return;
    const WmtsLayer& layer = working.layers[size_t(layers->GetSelection())];
    if (auto* formats = dynamic_cast<wxChoice*>(Control(kFormat))) {
      const int before = formats->GetSelection();
      formats->Clear();
      for (const KwString& f : layer.formats) formats->Append(KwToWx(f));
      int select = before;
      if (before == wxNOT_FOUND)
        for (size_t i = 0; i < layer.formats.size(); ++i)
          if (layer.formats[i] == working.curImageType) select = int(i);
      if (formats->GetCount() > 0) formats->SetSelection(std::clamp(select, 0, int(formats->GetCount()) - 1));
    }
    if (auto* sets = dynamic_cast<wxChoice*>(Control(kTileSet))) {
      sets->Clear();
      int select = 0;
      for (const KwString& id : layer.tileMatrixSets)
        for (size_t i = 0; i < working.tileSets.size(); ++i)
          if (working.tileSets[i].identifier == id) {
            if (int32_t(i) == working.curTileSet) select = int(sets->GetCount());
            sets->Append(KwToWx(WmtsItemText(id, working.tileSets[i].supportedCrs)));
          }
      if (sets->GetCount() > 0) sets->SetSelection(std::clamp(select, 0, int(sets->GetCount()) - 1));
    }
  }
  void Fetch() {
    const KwString text = ControlText(kUrlBox);
    const std::optional<KwString> url = WmtsFetchUrl(text);
    if (!url) return;
    working.baseUrl = *url;
    working.user = ControlText(kUser);
    working.password = ControlText(kPassword);
    std::vector<WmtsLayer> layers;
    std::vector<WmtsTileMatrixSet> sets;
    KwString title;
    int ok = 0;
    {
      wxBusyCursor wait;
      ok = working.GetCapabilities(layers, sets, title);
    }
    if (!ok) {
      AppMessageBox(u"取得できません", 0x40, 0);
      return;
    }
    if (m_project)
      if (wxWindow* w = Control(kFrameLayer)) w->Enable();
    if (title.empty()) title = text;
    SetControlText(kTitle, title);
    const int keep = SelectionOf(kLayer, 0);
    working.layers = std::move(layers);
    working.tileSets = std::move(sets);
    working.title = title;
    FillLayers(keep);
    OnLayerChange();
  }

  VltMgr* m_project;
  std::vector<KwString> m_history;
  wxTimer m_timer;
  WmtsFetchDelay m_delay;
  bool m_echo = false;
};

}  // namespace

int32_t RunWmtsSetupDialog(VltMgr& project) {
  CWMTSSetupDlg dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, &project);
  if (dialog.RunModal() != IDOK) return -1;
  auto client = std::make_unique<VltWMTSclient>();
  TransferWmtsClient(dialog.values, dialog.working, *client);
  // Drawn through its link entry only.
  client->display = 0;
  VltHeldList& clients = project.Held().wmtsClients;
  const int32_t index = int32_t(clients.size());
  clients.push_back(std::move(client));
  return index;
}

void RegisterWmtsSetupDialog() {
  KwDialogFactories::Get().Register(2057, [](wxWindow* parent) { return new CWMTSSetupDlg(parent, nullptr); });
}
