#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include "app/shell/AppDialogs.h"
#include "app/shell/AppInfoDialogs.h"
#include "app/shell/AppSetupDialogs.h"
#include "app/shell/AppMessages.h"
#include "tests/ui/UiTestSession.h"

// Each shell dialog opens by its id with its controls and texts.
TEST(AppDialogsGui, OpenWithTheirIdsAndTexts) {
  UI_REQUIRE_DISPLAY();
  AppRegisterDialogs();
  AppRegisterInfoDialogs();
  AppRegisterSetupDialogs();
  const struct {
    int id;
    const char16_t* title;
    std::vector<std::pair<int, const char16_t*>> controls;
  } cases[] = {{1018, u"TrHound2", {{2101, u""}, {1, u"OK"}}},
               {1026, u"タイトル設定", {{-1, u"新しいタイトル"}, {2101, u""}, {1, u"OK"}, {2, u"キャンセル"}}},
               {2051, u"タイトル名", {{2101, u""}, {1, u"OK"}, {2, u"ｷｬﾝｾﾙ"}}},
               {1001,
                u"バージョン情報および利用規約",
                {{2302, u"TERRAHOUNDのページへ"}, {2301, u"最新版、64ビット版はこちらから..."}, {2303, u"地理院地図　ヘルプ"}}},
               {1012,
                u"環境設定",
                {{2602, u"「最近使ったファイル」リストをクリアーする"},
                 {2601, u"「標準の設定」とされた表示、描画設定をシステム規定値に戻す"},
                 {2604, u"デスクトップにこのプログラムのショートカットを作成する"}}},
               {1109,
                u"TrHound2  のインストール",
                {{-1, u"インストールするフォルダー"},
                 {2601, u"スタートメニューに登録する"},
                 {2602, u"デスクトップにショートカットを作成する"}}},
               {1111, u"TrHound2  のアンインストール", {{2301, u"削除されるフォルダを一覧する >>"}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    KwOpenedDialog opened = OpenDialogForTest(c.id);
    ASSERT_NE(opened.dialog, nullptr);
    if (std::getenv("TRH_SHOT")) {
      ui_test::Settle(300);
      std::system(("xwd -root -silent | convert xwd:- -trim /tmp/s10-dialog-" + std::to_string(c.id) + ".png").c_str());
    }
    EXPECT_EQ(opened.probe.title, c.title);
    for (const auto& [id, text] : c.controls) {
      const KwControlProbe* control = opened.probe.Find(id);
      ASSERT_NE(control, nullptr) << id;
      EXPECT_TRUE(control->shown) << id;
      if (id != 1 && id != 2) {
        // Links are windows of the program's own: their label is their text.
        const wxWindow* window = wxWindow::FindWindowById(id, opened.dialog);
        EXPECT_EQ(control->text.empty() && window ? KwUtf8ToUtf16(window->GetLabel().utf8_string()) : control->text, text)
            << id;
      }
    }
  }
  AppMessageWindowsOf() = {};
}

// The popup notice appears centred over the bottom of the main frame and goes by itself.
TEST(AppDialogsGui, PopupNoticeSitsOverTheFrameBottomAndCloses) {
  UI_REQUIRE_DISPLAY();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(40, 40), wxSize(800, 600));
  frame->Show();
  ui_test::Settle(50);
  auto* popup = new KwPopupNotice(frame, u"保存しました", 0x40, 1);
  popup->Show();
  ui_test::Settle(50);
  const wxRect f = frame->GetScreenRect();
  const wxRect p = popup->GetScreenRect();
  EXPECT_NEAR(p.GetLeft() + p.GetWidth() / 2, f.GetLeft() + f.GetWidth() / 2, 2);
  EXPECT_LE(p.GetBottom(), f.GetBottom());
  EXPECT_GT(p.GetTop(), f.GetTop());
  wxWindowID id = popup->GetId();
  ui_test::WaitFor([&] { return wxWindow::FindWindowById(id) == nullptr; }, 3000);
  EXPECT_EQ(wxWindow::FindWindowById(id), nullptr);
  frame->Destroy();
  ui_test::Settle(20);
}
