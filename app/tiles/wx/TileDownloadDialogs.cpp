// The tile download, cache and proxy dialogs on wx (logic in app/tiles).
#include "app/tiles/wx/TileDownloadDialogs.h"

#include <wx/app.h>
#include <wx/textctrl.h>

#include "app/tiles/wx/TileDialogs.h"
#include "foundation/KwProfile.h"
#include "platform/KwFormat.h"
#include "ui/dialogs/wx/KwDialogBase.h"

namespace {

wxWindow* MainWindow() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

bool IsClick(const KwMessage& m) { return m.message == kWmCommand && KwNotifyCode(m) == BN_CLICKED; }

void DdxCheck(KwDataExchange& dx, int32_t id, int32_t& value) {
  KwString text = value ? u"1" : u"0";
  KwDdxString(dx, id, text);
  if (dx.Saving()) value = text == u"1" ? 1 : 0;
}

void EnableControl(KwDialogBase& d, int32_t id, bool on) {
  if (wxWindow* w = d.Control(id)) w->Enable(on);
}

// Zoom check boxes: `count` boxes from `firstId` labelled from `firstZoom`, seven a row.
void AddZoomChecks(KwDialogTable& t, int& row, int32_t firstId, int firstZoom, int count) {
  for (int i = 0; i < count; ++i) {
    if (i % 7 == 0) ++row;
    t.controls.push_back({firstId + i, KwControlKind::CheckBox, KwFormat(u"%2d", firstZoom + i), {}, 0, row});
  }
}

// ---- 2092: tiles of the view into wide-area layers or one TIFF

constexpr int32_t kWaiFirstCheck = 2604, kWaiChecks = 14;

class CCJBKV4TileToWai : public KwDialogBase {
 public:
  CCJBKV4TileToWai(wxWindow* parent, TileToWaiSettings& values)
      : KwDialogBase(parent, TileToWaiDialogTable()), m_values(values) {
    SetPositionMode(1, u"CJBKV4TileToWaiDlg");
  }

 protected:
  void OnInitDialog() override {
    KwDialogBase::OnInitDialog();
    StyleTileDialogButtons(*this, true);
    SubclassBrowseDirEdit(2101, u"保存先ルートフォルダー", 0, u"CJBKV4TileToWaiDlg");
    SubclassBrowseFileEdit(2103, u"統合するTIFFファイル|*.tif||", nullptr, 0, u"tif", u"CJBKV4TileToWaiDlg");
  }
  bool Show(bool show) override {
    const bool r = KwDialogBase::Show(show);
    if (show) OnTiffCheck();
    return r;
  }
  void DoDataExchange(KwDataExchange& dx) override {
    KwDdxString(dx, 2101, m_values.outDir);
    for (int i = 0; i < kWaiChecks; ++i) DdxCheck(dx, kWaiFirstCheck + i, m_values.checks[size_t(i)]);
    KwDdxInt(dx, 2102, m_values.tmax);
    KwDdxString(dx, 2103, m_values.tiffPath);
    DdxCheck(dx, 2601, m_values.tiff);
    if (dx.Saving() && !dx.Failed()) m_values.Save();
  }
  intptr_t OnWindowMessage(const KwMessage& m) override {
    if (IsClick(m)) {
      if (m.id == 2601) {
        OnTiffCheck();
        return 0;
      }
      if (m.id == 2301 || m.id == 2302) {
        for (int i = 0; i < kWaiChecks; ++i) SetControlText(kWaiFirstCheck + i, m.id == 2301 ? u"1" : u"0");
        return 0;
      }
    }
    return KwDialogBase::OnWindowMessage(m);
  }

 private:
  void OnTiffCheck() {
    const bool tiff = ControlText(2601) == u"1";
    EnableControl(*this, 2103, tiff);
    EnableControl(*this, 2101, !tiff);
  }
  TileToWaiSettings& m_values;
};

// ---- 2030: bulk download to a folder

constexpr int32_t kBulkFirstCheck = 2601, kBulkChecks = 17;

class CV4TileDownloadDlg : public KwDialogBase {
 public:
  CV4TileDownloadDlg(wxWindow* parent, V4TileDownloadSettings& values)
      : KwDialogBase(parent, V4TileDownloadDialogTable()), m_values(values) {
    SetPositionMode(1, u"V4TileDownloadDlg");
  }

 protected:
  void OnInitDialog() override {
    KwDialogBase::OnInitDialog();
    StyleTileDialogButtons(*this, true);
    SubclassBrowseDirEdit(2101, u"画像ファイルの保存先ルートフォルダ", 0, u"V4TileDownloadDlg");
  }
  void DoDataExchange(KwDataExchange& dx) override {
    KwDdxString(dx, 2101, m_values.dir);
    for (int k = 0; k < kBulkChecks; ++k) {
      int32_t on = (m_values.zoomMask >> k) & 1;
      DdxCheck(dx, kBulkFirstCheck + k, on);
      if (dx.Saving()) m_values.zoomMask = k == 0 ? on : (m_values.zoomMask | (on << k));
    }
    KwDdxInt(dx, 2102, m_values.multi);
    if (dx.Saving() && !dx.Failed()) {
      m_values.zoomMask &= (1 << kBulkChecks) - 1;
      m_values.Save();
    }
  }
  intptr_t OnWindowMessage(const KwMessage& m) override {
    if (IsClick(m) && (m.id == 2301 || m.id == 2302)) {
      for (int k = 0; k < kBulkChecks; ++k) SetControlText(kBulkFirstCheck + k, m.id == 2301 ? u"1" : u"0");
      return 0;
    }
    return KwDialogBase::OnWindowMessage(m);
  }

 private:
  V4TileDownloadSettings& m_values;
};

// ---- 2039: cache settings

class CLocalModeDlg : public KwDialogBase {
 public:
  CLocalModeDlg(wxWindow* parent, LocalModeDlgData data)
      : KwDialogBase(parent, LocalModeDialogTable()), logic(std::move(data)) {
    SetPositionMode(1, u"LocalModeDlg");
  }
  LocalModeDlgLogic logic;

 protected:
  void OnInitDialog() override {
    KwDialogBase::OnInitDialog();
    StyleTileDialogButtons(*this, false);
    ShowStats();
    EnableControl(*this, 2106, logic.CanEdit());
    EnableControl(*this, 2302, logic.CanEdit());
  }
  void DoDataExchange(KwDataExchange& dx) override {
    KwDdxString(dx, 2101, logic.data.folder);
    KwDdxInt(dx, 2106, logic.data.cacheDays);
    DdxCheck(dx, 2601, logic.data.localMode);
    KwDdxInt(dx, 2105, logic.data.maxSizeMb);
  }
  intptr_t OnWindowMessage(const KwMessage& m) override {
    if (IsClick(m) && m.id == 2301) {
      if (logic.ChangeFolder()) ShowStats();
      return 0;
    }
    if (IsClick(m) && m.id == 2302) {
      if (logic.ClearFolder()) ShowStats();
      return 0;
    }
    return KwDialogBase::OnWindowMessage(m);
  }

 private:
  void ShowStats() {
    SetControlText(2101, logic.data.folder);
    SetControlText(2102, logic.stats.filesText);
    SetControlText(2103, logic.stats.usedText);
    SetControlText(2104, logic.stats.freeText);
  }
};

// ---- 2050: proxy

class CProxySetupDlg : public KwDialogBase {
 public:
  CProxySetupDlg(wxWindow* parent, ProxySetupValues& values)
      : KwDialogBase(parent, ProxySetupDialogTable()), m_values(values) {
    SetPositionMode(1, u"ProxySetupDlg");
  }

 protected:
  void OnInitDialog() override {
    KwDialogBase::OnInitDialog();
    StyleTileDialogButtons(*this, false);
    if (wxWindow* old = Control(2104)) {
      auto* secret = new wxTextCtrl(old->GetParent(), old->GetId(), wxString(), wxDefaultPosition, old->GetSize(),
                                    wxTE_PASSWORD);
      ReplaceControl(2104, secret);
    }
  }
  void DoDataExchange(KwDataExchange& dx) override {
    DdxCheck(dx, 2601, m_values.useProxy);
    KwDdxString(dx, 2101, m_values.server);
    KwDdxString(dx, 2102, m_values.port);
    KwDdxString(dx, 2103, m_values.user);
    KwDdxString(dx, 2104, m_values.password);
    if (dx.Saving() && !dx.Failed()) m_values.Save();
  }

 private:
  ProxySetupValues& m_values;
};

}  // namespace

KwDialogTable TileToWaiDialogTable() {
  KwDialogTable t{2092, u"地理院地図タイル画像をダウンロードして登録", {}};
  int row = 0;
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"保存先ルートフォルダー", {}, 0, row});
  t.controls.push_back({2101, KwControlKind::Edit, u"", {}, 0, row, {220, 0}});
  AddZoomChecks(t, row, kWaiFirstCheck, 5, kWaiChecks);
  t.controls.push_back({2301, KwControlKind::Button, u"すべてON", {}, 0, ++row});
  t.controls.push_back({2302, KwControlKind::Button, u"すべてOFF", {}, 0, row});
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"ダウンロードできる最大タイル数", {}, 0, ++row});
  t.controls.push_back({2102, KwControlKind::Edit, u"", {}, 0, row, {60, 0}});
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"同時に要求するタイル数", {}, kKwHidden, ++row});
  t.controls.push_back({2201, KwControlKind::DropList, u"", {}, kKwHidden | kKwDisabled, row});
  t.controls.push_back({2601, KwControlKind::CheckBox, u"１つのTiffファイルに統合して保存する", {}, 0, ++row});
  t.controls.push_back({2103, KwControlKind::Edit, u"", {}, 0, ++row, {220, 0}});
  AddTileDialogButtons(t, ++row, true);
  return t;
}

KwDialogTable V4TileDownloadDialogTable() {
  KwDialogTable t{2030, u"V4タイル画像のダウンロード", {}};
  int row = 0;
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"保存先ルートフォルダ", {}, 0, row});
  t.controls.push_back({2101, KwControlKind::Edit, u"", {}, 0, row, {220, 0}});
  AddZoomChecks(t, row, kBulkFirstCheck, 2, kBulkChecks);
  t.controls.push_back({2301, KwControlKind::Button, u"すべてON", {}, 0, ++row});
  t.controls.push_back({2302, KwControlKind::Button, u"すべてOFF", {}, 0, row});
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"同時に要求する最大数", {}, 0, ++row});
  t.controls.push_back({2102, KwControlKind::Edit, u"", {}, 0, row, {60, 0}});
  AddTileDialogButtons(t, ++row, true);
  return t;
}

KwDialogTable LocalModeDialogTable() {
  KwDialogTable t{2039, u"キャッシュの設定と削除", {}};
  int row = 0;
  const SIZE wide{220, 0}, narrow{80, 0};
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"キャッシュフォルダ", {}, 0, row});
  t.controls.push_back({2101, KwControlKind::Edit, u"", {}, kKwReadOnly, row, wide});
  t.controls.push_back({2301, KwControlKind::Button, u"キャッシュフォルダの変更...", {}, 0, ++row});
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"ファイル数", {}, 0, ++row});
  t.controls.push_back({2102, KwControlKind::Edit, u"", {}, kKwReadOnly, row, narrow});
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"使用ディスク領域", {}, 0, ++row});
  t.controls.push_back({2103, KwControlKind::Edit, u"", {}, kKwReadOnly, row, narrow});
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"空ディスク領域", {}, 0, ++row});
  t.controls.push_back({2104, KwControlKind::Edit, u"", {}, kKwReadOnly, row, narrow});
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"キャッシュの有効期間 (日）", {}, 0, ++row});
  t.controls.push_back({2106, KwControlKind::Edit, u"", {}, 0, row, narrow});
  t.controls.push_back({2302, KwControlKind::Button, u"キャッシュフォルダのクリア", {}, 0, ++row});
  t.controls.push_back({2601, KwControlKind::CheckBox,
                        u"地理院地図をネットワークサイトではなく、キャッシュフォルダに保存されたファイルを検索します",
                        {}, kKwHidden | kKwDisabled, ++row});
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"使用ディスク領域の上限値 (MB)\r\n 0 の時システム自動設定", {},
                        kKwHidden, ++row});
  t.controls.push_back({2105, KwControlKind::Edit, u"", {}, kKwHidden | kKwDisabled, row, narrow});
  AddTileDialogButtons(t, ++row, false);
  return t;
}

KwDialogTable ProxySetupDialogTable() {
  KwDialogTable t{2050, u"プロキシーサーバーの設定", {}};
  int row = 0;
  t.controls.push_back({2601, KwControlKind::CheckBox,
                        u"プロキシーサーバーを使用する（このアプリでのみの設定で、他には影響しません）", {}, 0, row});
  const std::pair<int32_t, const char16_t*> edits[] = {
      {2101, u"アドレス"}, {2102, u"ポート番号"}, {2103, u"ユーザー名"}, {2104, u"パスワード"}};
  for (const auto& [id, label] : edits) {
    t.controls.push_back({IDC_STATIC, KwControlKind::Static, label, {}, 0, ++row, {60, 0}});
    t.controls.push_back({id, KwControlKind::Edit, u"", {}, 0, row, {160, 0}});
  }
  AddTileDialogButtons(t, ++row, false);
  return t;
}

bool RunTileToWaiDialog(TileToWaiSettings& settings) {
  CCJBKV4TileToWai dialog(MainWindow(), settings);
  return dialog.RunModal() == IDOK;
}

bool RunV4TileDownloadDialog(V4TileDownloadSettings& settings) {
  CV4TileDownloadDlg dialog(MainWindow(), settings);
  return dialog.RunModal() == IDOK;
}

bool RunLocalModeDialog(LocalModeDlgData& data) {
  CLocalModeDlg dialog(MainWindow(), data);
  if (dialog.RunModal() != IDOK) return false;
  data.folder = dialog.logic.data.folder;
  data.cacheDays = dialog.logic.data.cacheDays;
  return true;
}

bool RunProxySetupDialog(ProxySetupValues& values) {
  CProxySetupDlg dialog(MainWindow(), values);
  return dialog.RunModal() == IDOK;
}

void RegisterTileDownloadDialogs() {
  KwDialogFactories& f = KwDialogFactories::Get();
  f.Register(2092, [](wxWindow* parent) {
    static TileToWaiSettings values;
    values.Load();
    return new CCJBKV4TileToWai(parent, values);
  });
  f.Register(2030, [](wxWindow* parent) {
    static V4TileDownloadSettings values;
    values.Load();
    return new CV4TileDownloadDlg(parent, values);
  });
  f.Register(2039, [](wxWindow* parent) {
    LocalModeDlgData data;
    data.folder = DefaultTileRoot();
    return new CLocalModeDlg(parent, data);
  });
  f.Register(2050, [](wxWindow* parent) {
    static ProxySetupValues values;
    values.Load();
    return new CProxySetupDlg(parent, values);
  });
}
