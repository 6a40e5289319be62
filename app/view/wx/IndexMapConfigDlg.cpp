// The index map's settings dialog: the two sizes, the small-scale factor and the corner.
// On OK the settings are written and the active view's index map is placed anew, staying
// collapsed when it was.
#include <wx/app.h>

#include "app/doc/DocCommands.h"
#include "app/view/IndexMap.h"
#include "app/view/wx/IndexMapWnd.h"
#include "foundation/KwProfile.h"
#include "platform/KwFormat.h"
#include "platform/KwNumText.h"
#include "ui/dialogs/wx/KwDialogBase.h"

namespace {

constexpr int32_t kWidthS = 2101, kHeightS = 2102, kWidthL = 2103, kHeightL = 2104, kFactor = 2105;
constexpr int32_t kUpper = 2401, kLower = 2402;

KwDialogTable IndexMapConfigTable() {
  using K = KwControlKind;
  KwDialogTable t{2015, u"インデックスマップのカスタマイズ", {}};
  auto add = [&t](int32_t id, K kind, KwStringView text, int row, SIZE size = {}) {
    t.controls.push_back({id, kind, KwString(text), {}, 0, row, size});
  };
  add(IDC_STATIC, K::Static, u"サイズS  幅", 0);
  add(kWidthS, K::Edit, u"", 0, {40, 0});
  add(IDC_STATIC, K::Static, u"高さ", 0);
  add(kHeightS, K::Edit, u"", 0, {40, 0});
  add(IDC_STATIC, K::Static, u"サイズL  幅", 1);
  add(kWidthL, K::Edit, u"", 1, {40, 0});
  add(IDC_STATIC, K::Static, u"高さ", 1);
  add(kHeightL, K::Edit, u"", 1, {40, 0});
  add(IDC_STATIC, K::Static, u"縮尺", 2);
  add(IDC_STATIC, K::Static, u"メインウィンドウの", 2);
  add(IDC_STATIC, K::Static, u"1  /  ", 2);
  add(kFactor, K::Edit, u"", 2, {40, 0});
  add(kUpper, K::RadioButton, u"右側上部", 3);
  add(kLower, K::RadioButton, u"右側下部", 3);
  t.controls.push_back({IDOK, K::Button, u"OK", {}, kKwDefault, 4});
  t.controls.push_back({IDCANCEL, K::Button, u"キャンセル", {}, 0, 4});
  return t;
}

// The settings as the dialog shows and takes them: integers, no range checks.
struct IndexMapValues {
  SIZE small{}, large{};
  int32_t factor = 16, position = 1;
};

class CIndexMapConfigDlg : public KwDialogBase {
 public:
  CIndexMapConfigDlg(wxWindow* parent, IndexMapValues& values)
      : KwDialogBase(parent, IndexMapConfigTable()), m_values(values) {}

 protected:
  void OnInitDialog() override {
    KwDialogBase::OnInitDialog();
    SubclassButton(IDOK, 3003);
    SubclassButton(IDCANCEL, 3004);
    SetControlText(kWidthS, KwFormat(u"%d", m_values.small.cx));
    SetControlText(kHeightS, KwFormat(u"%d", m_values.small.cy));
    SetControlText(kWidthL, KwFormat(u"%d", m_values.large.cx));
    SetControlText(kHeightL, KwFormat(u"%d", m_values.large.cy));
    SetControlText(kFactor, KwFormat(u"%d", m_values.factor));
    SetControlText(m_values.position == 0 ? kUpper : kLower, u"1");
  }
  intptr_t OnWindowMessage(const KwMessage& m) override {
    if (m.message == kWmCommand && KwNotifyCode(m) == BN_CLICKED && m.id == IDOK) {
      const auto number = [this](int32_t id) { return int32_t(KwTextToInt(ControlText(id)).value_or(0)); };
      m_values.small = SIZE{number(kWidthS), number(kHeightS)};
      m_values.large = SIZE{number(kWidthL), number(kHeightL)};
      m_values.factor = number(kFactor);
      m_values.position = ControlText(kUpper) == u"1" ? 0 : 1;
      EndWith(IDOK);
      return 0;
    }
    return KwDialogBase::OnWindowMessage(m);
  }

 private:
  IndexMapValues& m_values;
};

}  // namespace

void InstallIndexMapConfig(std::function<IndexMapWnd*()> activeMap) {
  KwDialogTables::Get().Register(2015, IndexMapConfigTable);
  RegisterDocCommandHandler(u"OnIndexMapConfig", [activeMap](CTrHoundDoc&, DocCommandCall&) {
    IndexMapValues values{GetIndexMapSizeS(), GetIndexMapSizeL(), int32_t(GetIndexMapFactor()), GetIndexMapPos()};
    CIndexMapConfigDlg dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, values);
    if (dialog.RunModal() != IDOK) return 0;
    SetIndexMapSizeS(values.small.cx, values.small.cy);
    SetIndexMapSizeL(values.large.cx, values.large.cy);
    KwWriteProfileInt(u"IndexMap", u"POS", values.position);
    KwWriteProfileInt(u"IndexMap", u"FACTOR", values.factor);
    if (IndexMapWnd* map = activeMap()) {
      map->ReloadSettings();
      // Placed anew in its corner: collapsed, expanded, and collapsed again when it was.
      const bool wasShown = map->IsExpanded();
      map->Place(false);
      map->Place(true);
      if (!wasShown) map->Place(false);
    }
    return 1;
  });
}
