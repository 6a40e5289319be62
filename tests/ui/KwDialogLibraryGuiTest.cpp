// The dialog library on the real toolkit: the dialog base with every replacement, its saved
// place, the colour button's popup, the colour and font dialogs, the property sheet and the
// timed message box.
#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include <cmath>
#include <cstdlib>

#include "foundation/KwProfile.h"
#include "foundation/KwWinApi.h"
#include "tests/ui/DialogTestSupport.h"
#include "ui/base/KwUiSystem.h"
#include "ui/base/wx/KwWxFonts.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/colour/KwColorHistory.h"
#include "ui/colour/wx/KwColorButtonWnd.h"
#include "ui/colour/wx/KwColorDialogWnd.h"
#include "ui/controls/wx/KwEditControlsWnd.h"
#include "ui/controls/wx/KwShadeButtonWnd.h"
#include "ui/controls/wx/KwStaticControlsWnd.h"
#include "ui/dialogs/wx/KwDialogBase.h"
#include "ui/dialogs/wx/KwFontDialog.h"
#include "ui/dialogs/wx/KwMessageBoxDlg.h"
#include "ui/dialogs/wx/KwPropertySheetBase.h"

namespace {

using ui_test::ScopedSections;

constexpr int32_t kReplacementsId = 2980;

KwDialogTable ReplacementsTable() {
  using K = KwControlKind;
  return KwDialogTable{kReplacementsId, u"置き換えコントロールの一覧", {
      {IDC_STATIC, K::Static, u"線の色(&C):", {}, 0, 0},
      {2601, K::Button, u"", {}, 0, 0, {40, 0}},
      {2602, K::Static, u"大きな見出し", {}, 0, 1},
      {2603, K::Image, u"", {}, 0, 1, {16, 16}},
      {IDC_STATIC, K::Static, u"ファイル(&F):", {}, 0, 2},
      {2604, K::Edit, u"/tmp/行政区域.shp", {}, 0, 2, {140, 0}},
      {IDC_STATIC, K::Static, u"フォルダー(&D):", {}, 0, 3},
      {2605, K::Edit, u"/tmp", {}, 0, 3, {140, 0}},
      {IDC_STATIC, K::Static, u"縮尺(&S):", {}, 0, 4},
      {2606, K::Edit, u"12.75", {}, 0, 4, {60, 0}},
      {2607, K::Button, u"開く(&O)", {}, 0, 4},
      {2608, K::Button, u"陰影(&A)", {}, 0, 5},
      {2609, K::Button, u"縮尺", {}, 0, 5},
      {2610, K::Button, u"選択(&S)...", {}, 0, 5},
      {2611, K::Edit, u"名前", {}, 0, 5, {80, 0}},
      {IDOK, K::Button, u"OK", {}, kKwDefault, 6},
      {IDCANCEL, K::Button, u"キャンセル", {}, 0, 6},
      {ID_HELP, K::Button, u"ヘルプ(&H)", {}, 0, 6},
  }};
}

class ReplacementsDlg : public KwDialogBase {
 public:
  explicit ReplacementsDlg(wxWindow* parent) : KwDialogBase(parent, ReplacementsTable()) {
    SetPositionMode(2, u"ReplacementsDlg");
    SubclassColorButton(2601, 1, RGB(0, 0, 0));
    SubclassStaticText(2602, 1.5, RGB(192, 0, 0));
    SubclassImageStatic(2603, (1u << 24) | 8003);
    SubclassBrowseFileEdit(2604, u"シェープファイル (*.shp)|*.shp||", u"開く", 1, u"shp", u"ReplacementsDlg");
    SubclassBrowseDirEdit(2605, u"フォルダーの選択", 0, u"ReplacementsDlg");
    SubclassCalcEdit(2606, 1);
    SubclassButton(2607, 8003);
    SubclassShadeButton(2608, 0, kKwShadeHorizontalBump);
    SubclassMenuButton(2609, 0, {{30100, u" 1 / 25000 "}, {30101, u" 1 / 50000 "}});
    SubclassKitButton(2610, u"画面の色", u"画面の点の色を取ります", 0x201);
    SubclassEdit(2611, 0);
  }
};

void RegisterReplacements() {
  KwDialogFactories::Get().Register(kReplacementsId, [](wxWindow* parent) { return new ReplacementsDlg(parent); });
}

// Keeps a window on the screen for a while when TRH_UI_HOLD_MS is set, to look at it by eye.
void HoldForInspection() {
  if (const char* ms = std::getenv("TRH_UI_HOLD_MS")) ui_test::Settle(std::atoi(ms));
}

RECT RectOf(const wxWindow* w) { return KwWindowRectOf(w); }

}  // namespace

TEST(KwDialogBaseGui, EveryReplacementTakesTheIdTextAndPlaceAndHelpReachesTheHook) {
  UI_REQUIRE_DISPLAY();
  ScopedSections sections{u"ReplacementsDlg"};
  RegisterReplacements();
  const LOGFONTW tableFont = [] {
    KwDialogTable table = ReplacementsTable();
    KwTableDialog plain(nullptr, table);
    return KwLogFontFromFont(plain.Control(2602)->GetFont());
  }();
  KwOpenedDialog opened = OpenDialogForTest(kReplacementsId);
  auto* dialog = dynamic_cast<ReplacementsDlg*>(opened.dialog);
  ASSERT_NE(dialog, nullptr);
  HoldForInspection();

  auto* color = dynamic_cast<KwColorButtonWnd*>(dialog->Control(2601));
  ASSERT_NE(color, nullptr);
  EXPECT_TRUE(color->Button().HasOtherEntry());
  EXPECT_EQ(color->Button().AutomaticColor(), RGB(0, 0, 0));
  auto* text = dynamic_cast<KwStaticTextWnd*>(dialog->Control(2602));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Ctrl().Text(), u"大きな見出し");
  EXPECT_EQ(text->Ctrl().TextColor(), RGB(192, 0, 0));
  EXPECT_EQ(text->Ctrl().GetLogFont().lfHeight, static_cast<int32_t>(std::lround(tableFont.lfHeight * 1.5)));
  auto* picture = dynamic_cast<KwImageStaticWnd*>(dialog->Control(2603));
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(picture->Ctrl().ImageList(), nullptr);  // picture 1 of the 16-pixel strip
  EXPECT_EQ(picture->Ctrl().ImageList()->ImageWidth(), 16);
  auto* file = dynamic_cast<KwEditFieldWnd*>(dialog->Control(2604));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Text(), u"/tmp/行政区域.shp");
  EXPECT_EQ(file->FileEdit().Key(), u"@FilePath");
  EXPECT_EQ(file->FileEdit().DefaultExt(), u"shp");
  auto* folder = dynamic_cast<KwEditFieldWnd*>(dialog->Control(2605));
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->DirEdit().Key(), u"@FolderPath");
  auto* calc = dynamic_cast<KwEditFieldWnd*>(dialog->Control(2606));
  ASSERT_NE(calc, nullptr);
  EXPECT_EQ(calc->Text(), u"12");  // integer-only: cut at the dot
  auto* image = dynamic_cast<KwShadeButtonWnd*>(dialog->Control(2607));
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->GetBitmapLabel().IsOk());
  EXPECT_EQ(KwFromWx(image->GetLabel()), u"開く(&O)");
  EXPECT_EQ(image->Shade().kind, kKwShadeNoise);
  auto* shaded = dynamic_cast<KwShadeButtonWnd*>(dialog->Control(2608));
  ASSERT_NE(shaded, nullptr);
  EXPECT_EQ(shaded->Shade().kind, kKwShadeHorizontalBump);
  EXPECT_FALSE(shaded->GetBitmapLabel().IsOk());
  auto* menu = dynamic_cast<KwShadeButtonWnd*>(dialog->Control(2609));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->MenuEntries().size(), 2u);
  EXPECT_EQ(menu->GetBitmapLabel().GetSize(), wxSize(16, 16));  // the drawn arrow
  auto* kit = dynamic_cast<KwKitButtonWnd*>(dialog->Control(2610));
  ASSERT_NE(kit, nullptr);
  EXPECT_EQ(kit->Style().frame, KwKitButtonStyle::k3D);
  EXPECT_EQ(kit->Style().place, KwKitButtonStyle::kPlaceRight);
  ASSERT_NE(kit->GetToolTip(), nullptr);
  EXPECT_EQ(KwFromWx(kit->GetToolTip()->GetTip()), u"画面の色\n画面の点の色を取ります");
  EXPECT_EQ(kit->SupportText(), u"Dialog:置き換えコントロールの一覧   Button:選択(&S)...  \r\n2980 , 2610 ");
  auto* edit = dynamic_cast<wxTextCtrl*>(dialog->Control(2611));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(KwFromWx(edit->GetValue()), u"名前");
  // The OK button stays the default after it is replaced.
  EXPECT_EQ(dialog->SubclassButton(IDOK, 0) != nullptr, true);
  EXPECT_TRUE(static_cast<KwShadeButtonWnd*>(dialog->Control(IDOK))->IsDefault());
  // Replacing an id the dialog does not have changes nothing.
  EXPECT_EQ(dialog->SubclassShadeButton(4242, 0, 1), nullptr);
  EXPECT_EQ(dialog->SubclassMenuButton(4242, 0, {}), nullptr);
  EXPECT_EQ(dialog->SubclassKitButton(4242, u"", u"", 0), nullptr);
  EXPECT_EQ(dialog->SubclassEdit(4242), nullptr);
  // Each replacement carries the table id, shows, and sits inside the dialog.
  const RECT inside = RectOf(dialog);
  for (int32_t id : {2601, 2602, 2603, 2604, 2605, 2606, 2607, 2608, 2609, 2610, 2611}) {
    wxWindow* w = dialog->Control(id);
    EXPECT_EQ(KwTableIdOf(w->GetId()), id);
    EXPECT_TRUE(w->IsShownOnScreen()) << id;
    const RECT r = RectOf(w);
    EXPECT_TRUE(r.left >= inside.left && r.right <= inside.right && r.top >= inside.top && r.bottom <= inside.bottom) << id;
    EXPECT_GT(r.right - r.left, 0) << id;
  }
  // A field's change reaches the dialog as EN_CHANGE of the field's id.
  std::vector<KwMessage> got;
  dialog->onMessage = [&](const KwMessage& m) {
    got.push_back(m);
    return intptr_t{0};
  };
  file->Field()->SetValue("/tmp/b.shp");
  EXPECT_TRUE(ui_test::WaitFor([&] { return !got.empty(); }));
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), KwCommandMessage(2604, EN_CHANGE));

  std::vector<uint32_t> helped;
  KwGetUiProviders().help = [&](uint32_t id) { helped.push_back(id); };
  ui_test::Click(dialog->FindWindow(wxID_HELP));
  EXPECT_TRUE(ui_test::WaitFor([&] { return !helped.empty(); }));
  EXPECT_EQ(helped, std::vector<uint32_t>{kReplacementsId});
  KwGetUiProviders().help = nullptr;
}

TEST(KwDialogBaseGui, ModeTwoPlaceAndSizeComeBackAfterAClose) {
  UI_REQUIRE_DISPLAY();
  ScopedSections sections{u"ReplacementsDlg"};
  RegisterReplacements();
  {
    KwOpenedDialog first = OpenDialogForTest(kReplacementsId);
    ASSERT_NE(first.dialog, nullptr);
    EXPECT_EQ(KwGetProfileInt(u"ReplacementsDlg", u"XPos", -1), -1);  // nothing saved yet: nothing written
    first.dialog->SetSize(180, 140, 640, 480);
    ui_test::WaitFor([&] { return RectOf(first.dialog).left == 180; });
    static_cast<KwTableDialog*>(first.dialog)->EndWith(IDCANCEL);
  }
  const RECT saved{KwGetProfileInt(u"ReplacementsDlg", u"XPos", -1), KwGetProfileInt(u"ReplacementsDlg", u"YPos", -1),
                   KwGetProfileInt(u"ReplacementsDlg", u"XSize", -1), KwGetProfileInt(u"ReplacementsDlg", u"YSize", -1)};
  EXPECT_EQ(saved.left, 180);
  EXPECT_EQ(saved.top, 140);
  EXPECT_EQ(saved.right, 640);
  EXPECT_EQ(saved.bottom, 480);
  EXPECT_EQ(KwGetProfileInt(u"ReplacementsDlg", u"Zoom", -1), 0);

  KwOpenedDialog second = OpenDialogForTest(kReplacementsId);
  ui_test::WaitFor([&] { return RectOf(second.dialog).left == 180; });
  const RECT r = RectOf(second.dialog);
  EXPECT_EQ(r.left, 180);
  EXPECT_EQ(r.top, 140);
  EXPECT_EQ(r.right - r.left, 640);
  EXPECT_EQ(r.bottom - r.top, 480);
}

TEST(KwColorButtonGui, ASwatchClickTellsTheParentClickedThenTheColour) {
  UI_REQUIRE_DISPLAY();
  ScopedSections sections{u"ReplacementsDlg", u"ColorCustom"};
  RegisterReplacements();
  KwOpenedDialog opened = OpenDialogForTest(kReplacementsId);
  auto* dialog = dynamic_cast<ReplacementsDlg*>(opened.dialog);
  ASSERT_NE(dialog, nullptr);
  auto* button = static_cast<KwColorButtonWnd*>(dialog->Control(2601));
  std::vector<KwMessage> got;
  dialog->onMessage = [&](const KwMessage& m) {
    got.push_back(m);
    return intptr_t{0};
  };
  ui_test::Click(button);
  ASSERT_TRUE(ui_test::WaitFor([&] { return button->Popup() != nullptr && button->Popup()->IsShownOnScreen(); }));
  HoldForInspection();
  const KwColorGridWnd* grid = button->Popup()->Grid();
  const KwColorPopupItem* swatch = nullptr;
  int colours = 0;
  for (const KwColorPopupItem& item : grid->Model().Items())
    if (item.kind == KwColorPopupItem::kColor && ++colours == 14) swatch = &item;
  ASSERT_NE(swatch, nullptr);
  const COLORREF picked = swatch->color;
  ui_test::ClickAt(grid->ScreenPointOf(*swatch));
  ASSERT_TRUE(ui_test::WaitFor([&] { return got.size() >= 2; }));
  EXPECT_EQ(got[0], KwCommandMessage(2601, BN_CLICKED));
  EXPECT_EQ(got[1], (KwMessage{kKwColorChosenMessage, 2601, 2601, static_cast<intptr_t>(picked)}));
  EXPECT_EQ(got.size(), 2u);
  EXPECT_EQ(button->GetColor(), picked);
  EXPECT_EQ(button->Popup(), nullptr);
}

TEST(KwColorDialogGui, TheOwnDialogOpensOnThePageAskedAndOkGivesItsColour) {
  UI_REQUIRE_DISPLAY();
  ScopedSections sections{u"SystemEnvMgr", u"KwBCGPColorDialog", u"ColorCustom"};
  for (int page : {1, 2}) {
    COLORREF result = 0;
    int shownPage = -1;
    bool imagesOk = false;
    wxTheApp->CallAfter([&] {
      KwOwnColorDialog* dialog = nullptr;
      for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<KwOwnColorDialog*>(w)) dialog = d;
      if (!dialog) return;
      HoldForInspection();
      shownPage = dialog->Pages()->Page();
      imagesOk = true;
      for (int32_t id : {IDOK, IDCANCEL, ID_HELP}) {
        auto* b = dynamic_cast<KwShadeButtonWnd*>(dialog->Control(id));
        imagesOk = imagesOk && b && b->GetBitmapLabel().IsOk();
      }
      imagesOk = imagesOk && dynamic_cast<KwKitButtonWnd*>(dialog->Control(kKwColorDialogSelectId));
      dialog->Pages()->Field(0)->SetValue(10);
      dialog->Pages()->Field(1)->SetValue(200);
      dialog->Pages()->Field(2)->SetValue(30);
      dialog->Pages()->SetColor(RGB(10, 200, 30));
      dialog->EndWith(IDOK);
    });
    ASSERT_EQ(KwChooseColor(RGB(255, 0, 0), &result, page), 1) << page;
    EXPECT_EQ(shownPage, page - 1);
    EXPECT_TRUE(imagesOk);
    EXPECT_EQ(result, RGB(10, 200, 30));
    EXPECT_EQ(KwGetProfileInt(u"KwBCGPColorDialog", u"Page", -1), page - 1);
  }
  KwString title;
  std::vector<COLORREF> colors;
  KwLoadCustomColors(title, colors);
  ASSERT_FALSE(colors.empty());
  EXPECT_EQ(colors.front(), RGB(10, 200, 30));  // the history keeps the choice
}

TEST(KwColorDialogGui, RgbAndHsvFieldsFollowEachOther) {
  UI_REQUIRE_DISPLAY();
  KwColorPagesWnd::EnsureWindowClass();
  KwOwnColorDialog dialog(nullptr, RGB(255, 0, 0), 2);
  KwColorPagesWnd* pages = dialog.Pages();
  EXPECT_EQ(pages->Field(3)->GetValue(), 0);
  EXPECT_EQ(pages->Field(4)->GetValue(), 100);
  pages->SetColor(RGB(0, 0, 255));
  EXPECT_EQ(pages->Field(3)->GetValue(), 240);
  EXPECT_EQ(pages->Field(5)->GetValue(), 100);
}

class FontDialogGui : public ::testing::Test {
 protected:
  ScopedSections sections{u"FontDialog"};
};

TEST_F(FontDialogGui, TheColourExtensionPutsButton9001WithTheCallersColourAndReturnsItsColour) {
  UI_REQUIRE_DISPLAY();
  KwWriteProfileInt(u"FontDialog", u"ExColor", 1);
  LOGFONTW font;
  font.lfHeight = -16;
  font.lfWeight = 700;
  font.SetFaceName(u"Noto Sans CJK JP");
  KwFontDialog dialog(&font, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS);
  dialog.rgbColors = RGB(10, 20, 30);
  COLORREF shown = 0;
  bool listHidden = false;
  int32_t buttonId = 0;
  wxTheApp->CallAfter([&] {
    HoldForInspection();
    KwColorButtonWnd* button = dialog.ColorButton();
    if (!button) {
      dialog.EndWith(IDCANCEL);
      return;
    }
    shown = button->GetColor();
    buttonId = KwTableIdOf(button->GetId());
    listHidden = !dialog.Control(kKwFontColorListId)->IsShown() && !dialog.Control(kKwFontColorListId)->IsEnabled();
    button->SetColor(RGB(200, 100, 50));
    dialog.EndWith(IDOK);
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(buttonId, kKwFontColorButtonId);
  EXPECT_EQ(shown, RGB(10, 20, 30));
  EXPECT_TRUE(listHidden);
  EXPECT_EQ(dialog.rgbColors, RGB(200, 100, 50));
  EXPECT_EQ(dialog.Flags() & CF_NOSCRIPTSEL, CF_NOSCRIPTSEL);
  EXPECT_EQ(font.lfHeight, -16);  // an unchanged size comes back as it was given
  EXPECT_EQ(font.lfWeight, 700);
  EXPECT_EQ(font.FaceName(), u"Noto Sans CJK JP");
}

TEST_F(FontDialogGui, WithoutTheExtensionTheListKeepsAColourItDoesNotName) {
  UI_REQUIRE_DISPLAY();
  for (COLORREF color : {RGB(255, 0, 0), RGB(1, 2, 3)}) {
    LOGFONTW font;
    font.lfHeight = -13;
    font.SetFaceName(u"DejaVu Sans");
    KwFontDialog dialog(&font, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS);
    dialog.rgbColors = color;
    wxTheApp->CallAfter([&] {
      static_cast<wxCheckBox*>(dialog.Control(kKwFontUnderlineId))->SetValue(true);
      dialog.EndWith(IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.ColorButton(), nullptr);
    EXPECT_EQ(dialog.rgbColors, color);
    EXPECT_EQ(font.lfUnderline, 1);
    EXPECT_EQ(font.lfHeight, -13);
  }
}

namespace {

class TestSheet : public KwPropertySheetBase {
 public:
  TestSheet(bool resizable, int pageHeight) : KwPropertySheetBase(u"プロパティ", nullptr, 0, resizable) {
    auto* page = new wxPanel(GetBookCtrl());
    label = new wxStaticText(page, wxID_ANY, KwToWx(u"表示する地物の種類"));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(label, 0, wxALL, 8);
    column->Add(new wxCheckBox(page, wxID_ANY, KwToWx(u"注記を表示する")), 0, wxALL, 8);
    page->SetSizer(column);
    page->SetMinSize(wxSize(300, pageHeight));
    AddPage(page, u"全般");
    Finish();
  }
  wxStaticText* label;
};

}  // namespace

TEST(KwPropertySheetGui, ZeroSizeOrEmptyFaceKeepThePagesFonts) {
  UI_REQUIRE_DISPLAY();
  ScopedSections sections{u"SystemEnvMgr"};
  struct Case {
    const char16_t* face;
    int size;
    bool changes;
  };
  for (const Case& c : {Case{u"DejaVu Serif", 0, false}, Case{u"", 12, false}, Case{u"DejaVu Serif", 14, true}}) {
    KwWriteProfileString(u"SystemEnvMgr", u"PropertySheetFonNamet", c.face);
    KwWriteProfileInt(u"SystemEnvMgr", u"PropertySheetFontSize", c.size);
    TestSheet sheet(false, 200);
    sheet.Show();
    ui_test::Settle(20);
    const wxFont after = sheet.label->GetFont();
    if (c.changes) {
      EXPECT_EQ(KwFromWx(after.GetFaceName()), u"DejaVu Serif");
      EXPECT_EQ(KwLogFontFromFont(after).lfHeight, -(KwScaleByDpi(14) * 96) / 72);
    } else {
      EXPECT_TRUE(after == wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)) << c.size;
    }
    EXPECT_LT(sheet.label->GetSize().y, 100);
    sheet.Hide();
  }
}

TEST(KwPropertySheetGui, TheSheetsButtonsTakePicturesAndOkStaysTheDefault) {
  UI_REQUIRE_DISPLAY();
  TestSheet sheet(false, 200);
  for (int32_t id : {IDOK, IDCANCEL, ID_HELP}) {
    KwShadeButtonWnd* button = sheet.SubclassButton(id, static_cast<uint32_t>(3002 + (id == ID_HELP ? 3 : id)));
    ASSERT_NE(button, nullptr) << id;
    EXPECT_EQ(sheet.FindWindow(KwWxIdOf(id)), button);
    EXPECT_TRUE(button->GetBitmapLabel().IsOk()) << id;
  }
  EXPECT_TRUE(static_cast<KwShadeButtonWnd*>(sheet.FindWindow(wxID_OK))->IsDefault());
  EXPECT_EQ(sheet.SubclassButton(4242, 3003), nullptr);
  sheet.Show();
  ui_test::Settle(20);
  HoldForInspection();
  for (int32_t id : {IDOK, IDCANCEL, ID_HELP}) EXPECT_TRUE(sheet.FindWindow(KwWxIdOf(id))->IsShownOnScreen()) << id;
  sheet.Hide();
}

TEST(KwPropertySheetGui, ATallSheetWithASizingFrameScrollsUnlessItLaysItselfOut) {
  UI_REQUIRE_DISPLAY();
  ScopedSections sections{u"SystemEnvMgr"};
  const int screen = KwPrimaryScreenHeight();
  {
    TestSheet sheet(true, screen + 200);
    sheet.Show();
    ui_test::Settle(20);
    ASSERT_NE(sheet.ScrolledView(), nullptr);
    EXPECT_EQ(sheet.GetSize().y, screen - 128);
    EXPECT_GT(sheet.ScrolledView()->GetVirtualSize().y, sheet.ScrolledView()->GetClientSize().y);
    HoldForInspection();
  }
  {
    TestSheet sheet(true, screen + 200);
    sheet.SetDynamicLayout(true);
    sheet.Show();
    EXPECT_EQ(sheet.ScrolledView(), nullptr);
  }
  {
    TestSheet sheet(false, 200);
    const int before = sheet.GetSize().y;
    sheet.Show();
    EXPECT_EQ(sheet.ScrolledView(), nullptr) << before << " " << sheet.GetBookCtrl()->GetBestSize().y << " " << sheet.GetBookCtrl()->GetPage(0)->GetBestSize().y;
  }
}

TEST(KwMessageBoxGui, AThreeSecondBoxCountsDownAndAnswersItsDefault) {
  UI_REQUIRE_DISPLAY();
  auto now = std::chrono::steady_clock::now();
  KwMessageBoxDlg box(nullptr, u"地図を保存しますか？", u"確認", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, 3,
                      [&] { return now; });
  box.Show();
  ui_test::Settle(20);
  HoldForInspection();
  EXPECT_EQ(KwFromWx(box.Button(IDNO)->GetLabel()), u"いいえ(&N) = 3");
  EXPECT_EQ(KwFromWx(box.Button(IDYES)->GetLabel()), u"はい(&Y)");
  for (int left : {2, 1}) {
    now += std::chrono::seconds(1);
    box.Tick();
    EXPECT_EQ(KwFromWx(box.Button(IDNO)->GetLabel()), u"いいえ(&N) = " + KwUtf8ToUtf16(std::to_string(left)));
  }
  EXPECT_EQ(box.Result(), 0);
  now += std::chrono::seconds(1);
  box.Tick();
  EXPECT_EQ(static_cast<uint32_t>(box.Result()), IDNO | kKwMessageBoxTimeoutBit);
  EXPECT_FALSE(box.IsShown());
}

TEST(KwMessageBoxGui, AClickAnswersItsButtonAndEscapeCancels) {
  UI_REQUIRE_DISPLAY();
  {
    KwMessageBoxDlg box(nullptr, u"続行しますか？", u"", MB_YESNOCANCEL, 0);
    box.Show();
    ui_test::Settle(20);
    ui_test::Click(box.Button(IDYES));
    EXPECT_TRUE(ui_test::WaitFor([&] { return box.Result() != 0; }));
    EXPECT_EQ(box.Result(), IDYES);
  }
  {
    KwMessageBoxDlg box(nullptr, u"続行しますか？", u"", MB_YESNOCANCEL, 0);
    box.Show();
    ui_test::Settle(20);
    box.Button(IDYES)->SetFocus();
    ui_test::PressKey(WXK_ESCAPE);
    EXPECT_TRUE(ui_test::WaitFor([&] { return box.Result() != 0; }));
    EXPECT_EQ(box.Result(), IDCANCEL);
  }
}

TEST(KwEditControlsGui, TheCalculatorResultIsCutForAnIntegerFieldAndADropTakesTheFirstFile) {
  UI_REQUIRE_DISPLAY();
  ScopedSections sections{u"ReplacementsDlg"};
  RegisterReplacements();
  KwOpenedDialog opened = OpenDialogForTest(kReplacementsId);
  auto* dialog = dynamic_cast<ReplacementsDlg*>(opened.dialog);
  ASSERT_NE(dialog, nullptr);
  auto* calc = static_cast<KwEditFieldWnd*>(dialog->Control(2606));
  ui_test::Click(calc->BrowseButton());
  ASSERT_TRUE(ui_test::WaitFor([&] { return calc->Calculator() && calc->Calculator()->IsShownOnScreen(); }));
  HoldForInspection();
  auto key = [&](const char16_t* label) {
    for (wxWindow* w : calc->Calculator()->GetChildren())
      if (auto* b = dynamic_cast<wxButton*>(w); b && KwFromWx(b->GetLabel()) == label) return b;
    return static_cast<wxButton*>(nullptr);
  };
  // 7 x 1.5 = 10.5
  for (const char16_t* label : {u"C", u"7", u"×", u"1", u".", u"5", u"="}) {
    wxButton* b = key(label);
    ASSERT_NE(b, nullptr) << KwUtf16ToUtf8(label);
    ui_test::Click(b);
  }
  ui_test::Click(key(u"OK"));
  ASSERT_TRUE(ui_test::WaitFor([&] { return calc->Calculator() == nullptr; }));
  EXPECT_EQ(calc->Text(), u"10");  // 10.5 cut at the dot
  EXPECT_TRUE(calc->Modified());

  auto* file = static_cast<KwEditFieldWnd*>(dialog->Control(2604));
  file->DropFiles({u"/tmp/a.shp", u"/tmp/b.shp", u"/tmp/c.shp"});
  EXPECT_EQ(file->Text(), u"/tmp/a.shp");
}

TEST(KwMessageBoxGui, SetsTheToolkitLacksComeBackWithTheirOwnIds) {
  UI_REQUIRE_DISPLAY();
  KwMessageBoxService& boxes = ui_test::Services().MessageBoxes();
  struct Case {
    uint32_t type;
    int32_t click;
  };
  for (const Case& c : {Case{MB_ABORTRETRYIGNORE, IDRETRY}, Case{MB_CANCELTRYCONTINUE, IDCONTINUE},
                        Case{MB_YESNO | MB_DEFBUTTON2, IDYES}}) {
    wxTheApp->CallAfter([&] {
      for (wxWindow* w : wxTopLevelWindows)
        if (auto* box = dynamic_cast<KwMessageBoxDlg*>(w); box && box->IsShown() && box->Button(c.click))
          ui_test::Click(box->Button(c.click));
    });
    EXPECT_EQ(boxes.Show(u"図郭の読み込みに失敗しました。", u"", c.type | MB_ICONWARNING), c.click) << c.type;
  }
}

TEST(KwDialogBaseGui, SettingsTurnResizeFirstFocusAndLightBoxOnOrOff) {
  UI_REQUIRE_DISPLAY();
  ScopedSections sections{u"ReplacementsDlg", u"SystemEnvMgr"};
  for (int enabled : {0, 1}) {
    KwWriteProfileInt(u"ReplacementsDlg", u"EnableResize", enabled);
    KwWriteProfileInt(u"ReplacementsDlg", u"FirstFocus", enabled ? 2605 : 4242);
    KwWriteProfileInt(u"SystemEnvMgr", u"EnableLightBox", enabled);
    ReplacementsDlg dialog(nullptr);
    EXPECT_EQ(dialog.EnableResize(u"ReplacementsDlg"), enabled);
    EXPECT_EQ(dialog.HasFlag(wxRESIZE_BORDER), enabled == 1);
    dialog.Show();
    ui_test::Settle(20);
    EXPECT_EQ(dialog.SetFirstFocus(u"ReplacementsDlg"), enabled ? 0 : 1);  // 4242 names no control
    EXPECT_EQ(dialog.SetFirstFocus(nullptr), 1);
    dialog.EnableLightBox(1);
    EXPECT_EQ(dialog.IsLightBoxEnabled(), enabled == 1);
    KwSetWindowIcon(&dialog, 128);
    EXPECT_TRUE(dialog.GetIcon().IsOk());
  }
}

namespace {

// A dialog whose members travel through data exchange: a scale, a DMS angle and a name.
class ExchangeDlg : public ReplacementsDlg {
 public:
  ExchangeDlg() : ReplacementsDlg(nullptr) {}
  double scale = 0.1;
  double angle = 35.5;
  KwString name = u"行政区域";

 protected:
  void DoDataExchange(KwDataExchange& dx) override {
    KwDdxDouble(dx, 2606, scale);
    KwDdxDms(dx, 2605, angle, 1);
    KwDdxString(dx, 2604, name);
  }
};

}  // namespace

TEST(KwDialogBaseGui, PictureButtonsClickAndTheMenuButtonSendsTheChosenCommand) {
  UI_REQUIRE_DISPLAY();
  ScopedSections sections{u"ReplacementsDlg"};
  RegisterReplacements();
  KwOpenedDialog opened = OpenDialogForTest(kReplacementsId);
  auto* dialog = dynamic_cast<ReplacementsDlg*>(opened.dialog);
  ASSERT_NE(dialog, nullptr);
  HoldForInspection();
  std::vector<KwMessage> got;
  dialog->onMessage = [&](const KwMessage& m) {
    got.push_back(m);
    return intptr_t{0};
  };
  ui_test::Click(dialog->Control(2608));
  ASSERT_TRUE(ui_test::WaitFor([&] { return !got.empty(); }));
  EXPECT_EQ(got.front(), KwCommandMessage(2608, BN_CLICKED));
  got.clear();
  // A click drops the menu; picking its second entry sends that entry's command.
  auto* menu = static_cast<KwShadeButtonWnd*>(dialog->Control(2609));
  wxTimer pick;
  pick.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
    HoldForInspection();
    wxUIActionSimulator sim;
    sim.Char(WXK_DOWN);
    sim.Char(WXK_DOWN);
    sim.Char(WXK_RETURN);
  });
  pick.StartOnce(300);
  ui_test::Click(menu);
  ASSERT_TRUE(ui_test::WaitFor([&] { return !got.empty(); }));
  EXPECT_EQ(got.back(), KwCommandMessage(30101, 0));
  got.clear();
  // The same choice made directly; an id of no entry goes nowhere.
  EXPECT_FALSE(menu->Choose(30999));
  EXPECT_TRUE(menu->Choose(30101));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got.front(), KwCommandMessage(30101, 0));
  got.clear();
  // Shift+Ctrl+click on a kit button shows the support text instead of pressing it.
  ui_test::ScopedFake<KwFakeMessageBoxes, KwMessageBoxService> boxes(KwGetUiServices().messageBoxes);
  wxUIActionSimulator sim;
  const wxRect kit = dialog->Control(2610)->GetScreenRect();
  sim.MouseMove(kit.x + kit.width / 2, kit.y + kit.height / 2);
  ui_test::Settle(30);
  sim.MouseClick(wxMOUSE_BTN_LEFT);
  ASSERT_TRUE(ui_test::WaitFor([&] { return !got.empty(); }));
  EXPECT_EQ(got.back(), KwCommandMessage(2610, BN_CLICKED));
  got.clear();
  sim.KeyDown(WXK_SHIFT);
  sim.KeyDown(WXK_CONTROL, wxMOD_SHIFT);
  sim.MouseClick(wxMOUSE_BTN_LEFT);
  sim.KeyUp(WXK_CONTROL, wxMOD_SHIFT);
  sim.KeyUp(WXK_SHIFT);
  ASSERT_TRUE(ui_test::WaitFor([&] { return !boxes->shown.empty(); }));
  EXPECT_EQ(boxes->shown.front().text, static_cast<KwKitButtonWnd*>(dialog->Control(2610))->SupportText());
  ui_test::Settle(50);
  EXPECT_TRUE(got.empty());
  // Enter in a field presses the default button, which the replacement keeps being.
  dialog->SubclassButton(IDOK, 8003);
  dialog->Control(2611)->SetFocus();
  ui_test::Settle(30);
  ui_test::PressKey(WXK_RETURN);
  EXPECT_TRUE(ui_test::WaitFor([&] { return opened.Result() != 0; }));
  EXPECT_EQ(opened.Result(), IDOK);
}

TEST(KwDialogBaseGui, AnchoredControlsFollowTheEdgesOfAResizedDialog) {
  UI_REQUIRE_DISPLAY();
  ScopedSections sections{u"ReplacementsDlg"};
  ReplacementsDlg dialog(nullptr);
  // Not before resizing is on, never for a missing control.
  EXPECT_EQ(dialog.AddLayoutItem(2611, 1, 0, {100, 0}, {}), 0);
  ASSERT_EQ(dialog.EnableResize(u"ReplacementsDlg"), 1);
  EXPECT_EQ(dialog.AddLayoutItem(4242, 1, 0, {100, 0}, {}), 0);
  EXPECT_EQ(dialog.AddLayoutItem(2611, 4, 0, {100, 0}, {}), 0);
  // Added before the first show, as a dialog's initialisation does.
  EXPECT_EQ(dialog.AddLayoutItem(2611, 3, 0, {100, 100}, {}), 1);  // keeps its distance from the corner
  EXPECT_EQ(dialog.AddLayoutItem(2604, 0, 1, {}, {100, 0}), 1);     // grows with the width
  dialog.Show();
  ui_test::Settle(30);
  const wxRect edit = dialog.Control(2611)->GetRect(), file = dialog.Control(2604)->GetRect();
  const wxSize before = dialog.GetSize();
  dialog.SetSize(before.x + 120, before.y + 60);
  ASSERT_TRUE(ui_test::WaitFor([&] { return dialog.GetSize().x == before.x + 120; }));
  ui_test::Settle(30);
  EXPECT_EQ(dialog.Control(2611)->GetRect(), wxRect(edit.x + 120, edit.y + 60, edit.width, edit.height));
  EXPECT_EQ(dialog.Control(2604)->GetRect(), wxRect(file.x, file.y, file.width + 120, file.height));
  EXPECT_EQ(dialog.AllowDropFiles(0), 1);
  HoldForInspection();
}

TEST(KwDialogBaseGui, DataExchangeFillsTheControlsOnShowAndReadsThemOnOk) {
  UI_REQUIRE_DISPLAY();
  ScopedSections sections{u"ReplacementsDlg"};
  ExchangeDlg dialog;
  dialog.Show();
  ui_test::Settle(20);
  EXPECT_EQ(dialog.ControlText(2604), u"行政区域");
  EXPECT_EQ(dialog.ControlText(2605).substr(0, 5), u"35:30");
  EXPECT_EQ(dialog.ControlText(2606), u"0");  // the integer-only field cuts "0.1"
  dialog.SetControlText(2606, u"abc");
  static_cast<KwEditFieldWnd*>(dialog.Control(2604))->SetText(u"鉄道");
  ui_test::Click(dialog.FindWindow(wxID_OK));
  ASSERT_TRUE(ui_test::WaitFor([&] { return !dialog.IsShown(); }));
  EXPECT_EQ(dialog.scale, 0.0);  // "abc" -> 0, no complaint
  EXPECT_EQ(dialog.name, u"鉄道");
  EXPECT_DOUBLE_EQ(dialog.angle, 35.5);
}
