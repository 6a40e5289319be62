// The tile export's dialog: root folder, zoom levels, polygon fill and the background map.
#include <wx/app.h>

#include <algorithm>

#include "app/doc/tileexport/TileExport.h"
#include "app/doc/tileexport/TileExportCommand.h"
#include "foundation/KwProfile.h"
#include "platform/KwFormat.h"
#include "ui/dialogs/wx/KwDialogBase.h"

namespace {

constexpr int32_t kDirId = 2101, kFillId = 2201, kAllOnId = 2301, kAllOffId = 2302, kFirstZoomId = 2601,
                  kBackgroundId = 2620;
constexpr int kZooms = 17;  // 2..18

KwDialogTable TileExportDlgTable(bool optimizerFound) {
  KwDialogTable t{2044, u"地理院地図用タイル画像エクスポート", {}};
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"保存先ルートフォルダ", {}, 0, 0});
  t.controls.push_back({kDirId, KwControlKind::Edit, u"", {}, 0, 1, {240, 0}});
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"ズームレベルの選択", {}, 0, 2});
  for (int k = 0; k < kZooms; ++k) {
    const int z = k + 2;
    KwString text = z < 10 ? KwString(u" ") + KwString(1, char16_t(u'0' + z)) : KwFormat(u"%d", z);
    t.controls.push_back({kFirstZoomId + k, KwControlKind::CheckBox, text, {}, 0, 3 + k / 6});
  }
  t.controls.push_back({kAllOnId, KwControlKind::Button, u"すべてON", {}, 0, 6});
  t.controls.push_back({kAllOffId, KwControlKind::Button, u"すべてOFF", {}, 0, 6});
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"ポリゴンの塗りつぶし", {}, 0, 7});
  t.controls.push_back({kFillId,
                        KwControlKind::DropList,
                        u"",
                        {u"指定なし（現在の設定通り）", u"水平線ハッチ", u"垂直線ハッチ", u"左上から右下への 45 度のハッチ",
                         u"左下から右上への 45 度のハッチ", u"水平と垂直の格子ハッチ", u"45 度の格子状のハッチ"},
                        0,
                        7});
  t.controls.push_back(
      {kBackgroundId, KwControlKind::CheckBox, u"背景地図も含めて生成する", {}, kKwHidden | kKwDisabled, 8});
  if (!optimizerFound)
    t.controls.push_back({IDC_STATIC, KwControlKind::Static,
                          u"optipng が見つからないため、PNG ファイルの最適化は行いません", {}, 0, 9});
  t.controls.push_back({IDOK, KwControlKind::Button, u"OK", {}, kKwDefault, 10});
  t.controls.push_back({IDCANCEL, KwControlKind::Button, u"キャンセル", {}, 0, 10});
  return t;
}

class CV4TileExportDlg : public KwDialogBase {
 public:
  CV4TileExportDlg(wxWindow* parent, TileExportDialogValues& values)
      : KwDialogBase(parent, TileExportDlgTable(values.optimizerFound)), m_values(values) {
    SetPositionMode(1, u"V4TileExportDlg");
  }

 protected:
  void OnInitDialog() override {
    KwDialogBase::OnInitDialog();
    SubclassButton(IDOK, uint32_t(KwGetProfileInt(u"SystemEnvMgr", u"IDBOK", 3003)));
    SubclassButton(IDCANCEL, uint32_t(KwGetProfileInt(u"SystemEnvMgr", u"IDBCANCEL", 3004)));
    SubclassButton(kAllOnId, 0);
    SubclassButton(kAllOffId, 0);
    SubclassBrowseDirEdit(kDirId, u"画像ファイルの保存先ルートフォルダ", 0, nullptr);
    if (m_values.backgroundAllowed) {
      if (wxWindow* box = Control(kBackgroundId)) {
        box->Show();
        box->Enable();
        Layout();
      }
    } else {
      m_values.background = 0;
    }
  }
  void DoDataExchange(KwDataExchange& dx) override {
    KwDdxString(dx, kDirId, m_values.dir);
    for (int k = 0; k < kZooms; ++k) {
      KwString on = (m_values.zoomMask >> k) & 1 ? u"1" : u"0";
      KwDdxString(dx, kFirstZoomId + k, on);
      if (on == u"1")
        m_values.zoomMask |= 1u << k;
      else
        m_values.zoomMask &= ~(1u << k);
    }
    KwString bk = m_values.background ? u"1" : u"0";
    KwDdxString(dx, kBackgroundId, bk);
    m_values.background = m_values.backgroundAllowed && bk == u"1" ? 1 : 0;
    m_values.fill = std::clamp(m_values.fill, 0, 6);
    KwString fill = Table().controls.empty() ? KwString() : FillText(m_values.fill);
    KwDdxString(dx, kFillId, fill);
    m_values.fill = FillIndex(fill);
  }
  intptr_t OnWindowMessage(const KwMessage& message) override {
    if (message.message == kWmCommand && KwNotifyCode(message) == BN_CLICKED &&
        (message.id == kAllOnId || message.id == kAllOffId)) {
      for (int k = 0; k < 14; ++k) SetControlText(kFirstZoomId + k, message.id == kAllOnId ? u"1" : u"0");
      return 0;
    }
    return KwDialogBase::OnWindowMessage(message);
  }

 private:
  const std::vector<KwString>& FillItems() const {
    for (const KwControlDef& c : Table().controls)
      if (c.id == kFillId) return c.items;
    static const std::vector<KwString> none;
    return none;
  }
  KwString FillText(int index) const {
    const auto& items = FillItems();
    return index >= 0 && size_t(index) < items.size() ? items[size_t(index)] : KwString();
  }
  int FillIndex(const KwString& text) const {
    const auto& items = FillItems();
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == text) return int(i);
    return 0;
  }
  TileExportDialogValues& m_values;
};

}  // namespace

bool RunTileExportDialog(TileExportDialogValues& values) {
  TileExportDialogValues edited = values;
  CV4TileExportDlg dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, edited);
  if (dialog.RunModal() != IDOK) return false;
  values = edited;
  return true;
}

void RegisterTileExportDialog() {
  KwDialogFactories::Get().Register(2044, [](wxWindow* parent) {
    // Opened by id (tests, help) over the stored values, which it edits in place.
    static TileExportDialogValues values;
    values.Load();
    values.optimizerFound = TileOptimizerAvailable();
    return new CV4TileExportDlg(parent, values);
  });
}
