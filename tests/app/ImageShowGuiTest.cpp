#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>

#include "app/shell/ImageShowFrame.h"
#include "foundation/KwProfile.h"
#include "platform/gfx/Bitmap.h"
#include "raster/image/VltImage.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/KwResourceImages.h"
#include "ui/base/KwUiServices.h"
#include "ui/base/wx/KwWxText.h"

namespace {

// A picture file with a gradient, so that a copy that loses or shifts pixels shows.
KwString WritePicture(const std::string& name, int w, int h) {
  gfx::Bitmap image(w, h, gfx::BitmapFormat::Rgb24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.SetPixel(x, y, RGB(x * 255 / w, y * 255 / h, 128));
  const std::filesystem::path path = ui_test::UiSession::Get().Folder() / name;
  const std::vector<uint8_t> png = KwEncodePng(image);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  return KwUtf8ToUtf16(path.string());
}

std::unique_ptr<VltImage> BlankImage(int w, int h) {
  auto image = std::make_unique<VltImage>();
  gfx::Bitmap bitmap(w, h, gfx::BitmapFormat::Rgb24);
  image->SetFromBitmap(bitmap, nullptr, 24);
  return image;
}

// The main window stand-in the viewer is owned by and placed over.
struct Owner {
  Owner() {
    frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(1200, 900));
    frame->Show();
    ImageShowMainFrame() = [this] { return static_cast<wxWindow*>(frame); };
    ImageShowViewArea() = [](wxRect& area) {
      area = wxRect(100, 50, 1000, 800);
      return true;
    };
  }
  ~Owner() {
    ImageShowMainFrame() = nullptr;
    ImageShowViewArea() = nullptr;
    frame->Destroy();
    ui_test::Settle(50);
  }
  wxFrame* frame;
};

}  // namespace

TEST(ImageShowGui, MenuTextsOwnerCommandsAndClipboard) {
  UI_REQUIRE_DISPLAY();
  Owner owner;
  KwWriteProfileInt(u"ImageShowWnd", u"MenuBar", 1);
  KwWriteProfileInt(u"ImageShowWnd", u"Size", 500);  // wider than the menu bar needs
  const KwString path = WritePicture("gradient.png", 400, 300);
  ImageShowFrame* frame = ShowImageFile(path, u"gradient", nullptr, owner.frame);
  ASSERT_NE(frame, nullptr);
  frame->Show();
  ui_test::Settle(150);

  // The menu: its groups and items as the user reads them.
  wxMenuBar* bar = frame->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  const char16_t* titles[] = {u"ファイル(&F)", u"印刷(&P)", u"表示(&V)", u"ウィンドウ(&W)", u"開く(&O)"};
  ASSERT_EQ(bar->GetMenuCount(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(bar->GetMenuLabel(i), KwToWx(titles[i]));
  const std::pair<int, const char16_t*> items[] = {
      {kImgCmdCopy, u"クリップボードへコピー(&C)"}, {kImgCmdProperties, u"プロパティ(&P)"},
      {kImgCmdPrint, u"印刷(&P)..."},              {kImgCmdFit, u"ウィンドウサイズに合わせる(&F)"},
      {kImgCmdActualSize, u"等倍(100%) (&1)"},      {kImgCmdRotateRight, u"右へ90度回転(&R)"},
      {kImgCmdRotateLeft, u"左へ90度回転(&L)"},     {kImgCmdMenuBar, u"メニューバー(&M)"},
      {kImgCmdToBack, u"背面へ(&B)"},               {kImgCmdToFront, u"前面へ(&F)"},
      {kImgCmdOpenWith, u"他のアプリで開く(&O)"}};
  for (const auto& [id, text] : items) {
    wxMenuItem* item = bar->FindItem(id);
    ASSERT_NE(item, nullptr) << id;
    EXPECT_EQ(item->GetItemLabel(), KwToWx(text)) << id;
  }

  // The picture fits the window at its own size.
  EXPECT_EQ(frame->GetClientSize(), wxSize(400, 300));
  EXPECT_DOUBLE_EQ(frame->Nav().Zoom(), 1.0);
  if (const char* shot = std::getenv("TRH_IMAGESHOW_SHOT")) {
    frame->Update();
    ui_test::Settle(300);
    wxExecute(wxString::Format("import -window root %s", shot), wxEXEC_SYNC);
  }

  // A copy reads back equal.
  frame->RunCommand(kImgCmdCopy);
  const gfx::Bitmap copied = KwGetUiServices().Clipboard().GetImage();
  const gfx::Bitmap shown = frame->Image()->CreateBitmap();
  ASSERT_FALSE(copied.IsNull());
  ASSERT_EQ(copied.Width(), 400);
  ASSERT_EQ(copied.Height(), 300);
  int differ = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) differ += (copied.GetPixel(x, y) & 0xFFFFFF) != (shown.GetPixel(x, y) & 0xFFFFFF);
  EXPECT_EQ(differ, 0);

  // Hiding the menu bar keeps the picture area and shrinks the window by the bar.
  const wxSize client = frame->GetClientSize(), outer = frame->GetSize();
  const int barHeight = bar->GetSize().y;
  frame->RunCommand(kImgCmdMenuBar);
  ui_test::Settle(100);
  EXPECT_FALSE(frame->MenuBarShown());
  EXPECT_EQ(frame->GetClientSize(), client);
  EXPECT_EQ(frame->GetSize().y, outer.y - barHeight);
  EXPECT_EQ(KwGetProfileInt(u"ImageShowWnd", u"MenuBar", 1), 0);
  frame->RunCommand(kImgCmdMenuBar);
  ui_test::Settle(100);
  EXPECT_TRUE(frame->MenuBarShown());
  EXPECT_EQ(frame->GetClientSize(), client);

  // A menu command chosen from the keyboard reaches the frame: Alt+W, M hides the bar.
  frame->Raise();
  frame->SetFocus();
  ui_test::Settle(100);
  {
    wxUIActionSimulator sim;
    sim.KeyDown('W', wxMOD_ALT);
    sim.KeyUp('W', wxMOD_ALT);
    ui_test::Settle(150);
    sim.Char('M');
  }
  EXPECT_TRUE(ui_test::WaitFor([&] { return !frame->MenuBarShown(); }, 2000));
  if (!frame->MenuBarShown()) frame->RunCommand(kImgCmdMenuBar);

  // Owned: "to the back" is offered, "to the front" is not; each swaps the owner.
  EXPECT_TRUE(frame->CommandEnabled(kImgCmdToBack));
  EXPECT_FALSE(frame->CommandEnabled(kImgCmdToFront));
  EXPECT_TRUE(frame->CommandEnabled(kImgCmdPrint));
  const wxRect rect = frame->GetRect();
  frame->RunCommand(kImgCmdToBack);
  ImageShowFrame* back = frame->Replacement();
  ASSERT_NE(back, nullptr);
  ui_test::Settle(100);
  EXPECT_EQ(back->GetParent(), nullptr);
  EXPECT_EQ(back->GetRect().GetPosition(), rect.GetPosition());
  EXPECT_FALSE(back->CommandEnabled(kImgCmdToBack));
  EXPECT_TRUE(back->CommandEnabled(kImgCmdToFront));
  ASSERT_NE(back->Image(), nullptr);
  back->RunCommand(kImgCmdToFront);
  ImageShowFrame* front = back->Replacement();
  ASSERT_NE(front, nullptr);
  ui_test::Settle(100);
  EXPECT_EQ(front->GetParent(), owner.frame);

  // A rotated copy lies in the private temporary folder, never beside the picture.
  front->RunCommand(kImgCmdRotateRight);
  ImageShowFrame* turned = front->Replacement();
  ASSERT_NE(turned, nullptr);
  ui_test::Settle(100);
  EXPECT_EQ(turned->Image()->GetWidth(), 300);
  EXPECT_EQ(turned->Image()->GetHeight(), 400);
  EXPECT_EQ(turned->Title(), u"gradient-R");
  EXPECT_FALSE(std::filesystem::exists(ui_test::UiSession::Get().Folder() / "gradient-R.png"));
  EXPECT_TRUE(std::filesystem::exists(KwUtf16ToUtf8(turned->Image()->GetPathName())));
  turned->Destroy();
  ui_test::Settle(50);
}

TEST(ImageShowGui, AutomaticSizeAndCornersAndActualSize) {
  UI_REQUIRE_DISPLAY();
  Owner owner;
  KwWriteProfileInt(u"ImageShowWnd", u"Size", 370);
  ImageShowCornerCounter() = 0;
  std::vector<ImageShowFrame*> frames;
  for (int i = 0; i < 5; ++i) {
    frames.push_back(CreateImageShowFrame(BlankImage(4000, 3000), u"big", nullptr, owner.frame));
    ASSERT_NE(frames.back(), nullptr);
  }
  const wxSize outer = frames[0]->GetSize();
  EXPECT_EQ(frames[0]->GetClientSize(), wxSize(370, 277));
  const wxPoint expected[] = {{1100 - outer.x, 50}, {1100 - outer.x, 850 - outer.y}, {100, 850 - outer.y},
                              {100, 50}, {1100 - outer.x, 50}};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(frames[i]->GetPosition(), expected[i]) << i;
  for (ImageShowFrame* f : frames) f->Destroy();

  // 100 % on a small picture: its own size at the top left.
  ImageShowFrame* small = CreateImageShowFrame(BlankImage(30, 20), u"small", nullptr, owner.frame);
  ASSERT_NE(small, nullptr);
  small->SetClientSize(200, 150);
  small->Show();
  ui_test::Settle(150);
  small->RunCommand(kImgCmdActualSize);
  EXPECT_DOUBLE_EQ(small->Nav().Zoom(), 1.0);
  EXPECT_EQ(small->Nav().Destination().left, 0);
  EXPECT_EQ(small->Nav().Destination().top, 0);
  EXPECT_EQ(small->Nav().Destination().right, 29);
  EXPECT_EQ(small->Nav().Destination().bottom, 19);
  small->Destroy();
  ui_test::Settle(50);
}
