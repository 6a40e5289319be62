// The image save dialog of a marked map range: a file (with an optional world file) or the
// clipboard.
#include <wx/app.h>

#include <algorithm>

#include "app/view/SaveViewImage.h"
#include "app/view/wx/PrintQuickDlg.h"
#include "foundation/KwProfile.h"
#include "ui/dialogs/wx/KwDialogBase.h"

namespace {

constexpr int32_t kPath = 2101, kReso0 = 2401, kWorld = 2601, kClipboard = 2602;

KwDialogTable CopySaveDlgTable() {
  using K = KwControlKind;
  KwDialogTable t{1017, u"画面イメージの保存", {}};
  t.controls.push_back({kPath, K::Edit, u"", {}, 0, 0, {220, 0}});
  t.controls.push_back({kWorld, K::CheckBox, u"ワールドファイルも生成する", {}, 0, 1});
  t.controls.push_back({kClipboard, K::CheckBox, u"ファイルに保存するのではなく、クリップボードにコピーする", {}, 0, 2});
  t.controls.push_back({kReso0, K::RadioButton, u"高解像度", {}, kKwHidden | kKwDisabled, 3});
  t.controls.push_back({kReso0 + 1, K::RadioButton, u"中解像度", {}, kKwHidden | kKwDisabled, 3});
  t.controls.push_back({kReso0 + 2, K::RadioButton, u"低解像度", {}, kKwHidden | kKwDisabled, 3});
  t.controls.push_back({IDOK, K::Button, u"OK", {}, kKwDefault, 4});
  t.controls.push_back({IDCANCEL, K::Button, u"キャンセル", {}, 0, 4});
  return t;
}

class CCopySaveDlg : public KwDialogBase {
 public:
  CCopySaveDlg(wxWindow* parent, CopySaveChoice& choice) : KwDialogBase(parent, CopySaveDlgTable()), m_choice(choice) {
    SetPositionMode(1, u"CopySaveDlg");
  }

 protected:
  void OnInitDialog() override {
    KwDialogBase::OnInitDialog();
    SubclassButton(IDOK, 3003);
    SubclassButton(IDCANCEL, 3004);
    SubclassBrowseFileEdit(kPath,
                           u"ウィンドウズビットマップ(*.bmp)|*.bmp|Tiff(*.tif)|*.tif|Portable Network Graphics(*.png)|*.png||",
                           u"画像ファイルの保存先", 0, nullptr, nullptr);
    SetControlText(kPath, m_choice.path);
    SetControlText(kWorld, m_choice.worldFile ? u"1" : u"0");
    SetControlText(kClipboard, m_choice.clipboard ? u"1" : u"0");
    SetControlText(kReso0 + std::clamp(m_choice.reso, 0, 2), u"1");
    OnClipboardClicked();
  }
  intptr_t OnWindowMessage(const KwMessage& m) override {
    if (m.message == kWmCommand && KwNotifyCode(m) == BN_CLICKED) {
      if (m.id == kClipboard) {
        OnClipboardClicked();
        return 0;
      }
      if (m.id == IDOK) {
        m_choice.path = ControlText(kPath);
        m_choice.worldFile = ControlText(kWorld) == u"1";
        m_choice.clipboard = ControlText(kClipboard) == u"1";
        for (int i = 0; i < 3; ++i)
          if (ControlText(kReso0 + i) == u"1") m_choice.reso = i;
        m_choice.Save();
        EndWith(IDOK);
        return 0;
      }
    }
    return KwDialogBase::OnWindowMessage(m);
  }

 private:
  // The path and the world file matter only when the picture goes to a file.
  void OnClipboardClicked() {
    const bool toFile = ControlText(kClipboard) != u"1";
    if (wxWindow* w = Control(kPath)) w->Enable(toFile);
    if (wxWindow* w = Control(kWorld)) w->Enable(toFile);
  }
  CopySaveChoice& m_choice;
};

}  // namespace

KwDialogBase* CreateCopySaveDlg(wxWindow* parent, CopySaveChoice& choice) { return new CCopySaveDlg(parent, choice); }

void InstallCopySaveDialog() {
  KwDialogTables::Get().Register(1017, CopySaveDlgTable);
  SetCopySaveDialogRunner([](CopySaveChoice& choice) {
    CCopySaveDlg dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, choice);
    return dialog.RunModal() == IDOK;
  });
}
