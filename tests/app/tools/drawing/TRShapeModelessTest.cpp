// The property dialog used modelessly by a tool that keeps its element open as a figure:
// button texts by state, what each button asks of the active tool, and when the window goes.
#include <gtest/gtest.h>

#include "app/tools/drawing/CTRShapeMenuDlg.h"
#include "app/tools/drawing/VltTrackTRShape.h"
#include "foundation/KwClipboardAccess.h"
#include "foundation/KwStartup.h"
#include "tests/app/tools/drawing/DrawingToolTestSupport.h"
#include "tests/support/MemoryClipboard.h"

using namespace tool_test;

namespace {

// A figure tool that owns the dialog's window while it runs, as the second drawing tool does.
class FigureTool : public VltTrack, public TRShapeFigureTool {
 public:
  void CommitFigure() override { calls.push_back("commit"); }
  void CancelFigure() override { calls.push_back("cancel"); }
  void DeleteFigure() override { calls.push_back("delete"); }
  void DrawMark(VltTrackView&, const _FPOINT&, int32_t) override { ++redraws; }
  void EndCapture() override {
    if (window) window->Destroy();
    VltTrack::EndCapture();
  }
  std::vector<std::string> calls;
  int redraws = 0;
  std::unique_ptr<TRShapeMenuWindow> window;
};

class TRShapeModelessTest : public DrawingToolTest {
 protected:
  // The figure tool active with its window over a line 10 pixels wide.
  FigureTool* Start(int32_t existing, bool figure) {
    auto* tool = new FigureTool;
    if (KwTrack::Activate(tool) != 1) {
      delete tool;
      return nullptr;
    }
    tool->Begin();
    auto dialog = std::make_shared<CTRShapeMenuDlg>(3);
    dialog->existingElement = existing;
    dialog->line.width = 10;
    dialog->line.points = {W(10, 10), W(50, 50)};
    tool->window = OpenTRShapeMenuWindow(dialog);
    if (figure) dialog->SetModelessState(true);
    return tool;
  }
  // A plain tool of another kind stacked on top.
  VltTrack* StartOther() {
    auto* other = new VltTrack(1);
    if (KwTrack::Activate(other) != 1) {
      delete other;
      return nullptr;
    }
    other->Begin();
    return other;
  }
};

TEST_F(TRShapeModelessTest, ButtonsFollowTheState) {
  FigureTool* tool = Start(0, false);
  ASSERT_TRUE(tool);
  CTRShapeMenuDlg& d = tool->window->Dialog();
  EXPECT_EQ(d.modelessState, 1);
  EXPECT_EQ(d.confirmText, u"確定");
  EXPECT_FALSE(d.confirmEnabled);
  EXPECT_EQ(d.cancelText, u"終了");
  EXPECT_DOUBLE_EQ(d.line.width, 10) << "opening gives the element the controls' values";
  d.SetModelessState(true);
  EXPECT_EQ(d.modelessState, 2);
  EXPECT_TRUE(d.confirmEnabled);
  EXPECT_EQ(d.cancelText, u"取消");

  CTRShapeMenuDlg modal(3);
  modal.Open();
  EXPECT_EQ(modal.modelessState, 0);
  EXPECT_EQ(modal.confirmText, u"OK");
  EXPECT_EQ(modal.cancelText, u"キャンセル");
}

TEST_F(TRShapeModelessTest, ConfirmAndCancelReachTheFigureTool) {
  struct Case {
    const char* what;
    int32_t existing;
    bool confirm;
    const char* call;
    bool windowStays;
    int32_t stateAfter;
  } cases[] = {
      {"confirm a new figure", 0, true, "commit", true, 1},
      {"confirm an edited element", 1, true, "commit", false, 1},
      {"cancel a new figure", 0, false, "cancel", true, 1},
      {"cancel an edited element", 1, false, "cancel", false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FigureTool* tool = Start(c.existing, true);
    ASSERT_TRUE(tool);
    CTRShapeMenuDlg& d = tool->window->Dialog();
    d.widthEntry = 5;
    d.name = u"堤防";
    if (c.confirm) d.OnConfirm();
    else d.OnCancelButton();
    ASSERT_EQ(tool->calls.size(), 1u);
    EXPECT_EQ(tool->calls[0], c.call);
    EXPECT_EQ(tool->window->Exists(), c.windowStays);
    EXPECT_EQ(d.modelessState, c.stateAfter);
    if (c.confirm) {
      EXPECT_DOUBLE_EQ(d.line.width, 25) << "the figure is stored with the window's values";
      EXPECT_EQ(d.line.name, u"堤防");
    }
    EXPECT_TRUE(Active(tool));
    KwTrack::EndAll();
  }
}

TEST_F(TRShapeModelessTest, WithoutTheFigureTool) {
  // "終了" ends every tool, and the tool takes its window along.
  FigureTool* tool = Start(0, false);
  ASSERT_TRUE(tool);
  TRShapeMenuWindow* window = tool->window.get();
  window->Dialog().OnCancelButton();
  EXPECT_FALSE(Active(tool));
  EXPECT_FALSE(window->Exists());
  EXPECT_TRUE(tool->calls.empty());

  // Another kind of tool on top: the buttons that need the figure tool do nothing.
  tool = Start(0, true);
  ASSERT_TRUE(tool);
  CTRShapeMenuDlg& d = tool->window->Dialog();
  VltTrack* other = StartOther();
  ASSERT_TRUE(other);
  d.OnConfirm();
  d.OnCancelButton();
  services->boxAnswer = 6;
  d.OnDeleteElement();
  EXPECT_TRUE(tool->calls.empty());
  EXPECT_TRUE(tool->window->Exists());
  EXPECT_EQ(d.modelessState, 2);

  // No tool at all: the window closes itself instead of staying without use.
  auto dialog = std::make_shared<CTRShapeMenuDlg>(4);
  KwTrack::EndAll();
  std::unique_ptr<TRShapeMenuWindow> alone = OpenTRShapeMenuWindow(dialog);
  dialog->SetModelessState(true);
  dialog->OnConfirm();
  EXPECT_FALSE(alone->Exists());
}

TEST_F(TRShapeModelessTest, DeleteAsksFirst) {
  FigureTool* tool = Start(1, true);
  ASSERT_TRUE(tool);
  CTRShapeMenuDlg& d = tool->window->Dialog();
  services->boxAnswer = 7;  // No
  d.OnDeleteElement();
  ASSERT_EQ(services->boxes.size(), 1u);
  EXPECT_EQ(services->boxes[0], u"この図形を削除します\r\n　よろしいですか？");
  EXPECT_TRUE(tool->calls.empty());
  EXPECT_TRUE(tool->window->Exists());
  services->boxAnswer = 6;  // Yes
  d.OnDeleteElement();
  ASSERT_EQ(tool->calls.size(), 1u);
  EXPECT_EQ(tool->calls[0], "delete");
  EXPECT_FALSE(tool->window->Exists());
}

TEST_F(TRShapeModelessTest, StyleChangesApplyAtOnceAndEscapeEndsTheTools) {
  FigureTool* tool = Start(0, false);
  ASSERT_TRUE(tool);
  CTRShapeMenuDlg& d = tool->window->Dialog();
  d.lineColor = 0x0000FF;
  d.lineTransparency = 5;
  d.OnControlChanged();
  EXPECT_EQ(d.line.color, 0x7F0000FFu) << "the element takes the change without a figure too";
  EXPECT_EQ(tool->redraws, 0) << "nothing to draw without a figure";
  d.SetModelessState(true);
  d.widthEntry = 0;
  d.OnControlChanged();
  EXPECT_DOUBLE_EQ(d.line.width, 1);
  EXPECT_EQ(tool->redraws, 1) << "the figure is drawn again";

  CTRShapeMenuDlg modal(3);
  modal.line.width = 25;
  modal.Open();
  modal.widthEntry = 0;
  modal.OnControlChanged();
  EXPECT_DOUBLE_EQ(modal.line.width, 25) << "a modal dialog changes the element only on OK";

  TRShapeMenuWindow* window = tool->window.get();
  d.OnEscape();
  EXPECT_FALSE(Active(tool));
  EXPECT_FALSE(window->Exists());
}

TEST_F(TRShapeModelessTest, CopyPutsTheElementOnTheClipboard) {
  FigureTool* tool = Start(1, true);
  ASSERT_TRUE(tool);
  CTRShapeMenuDlg& d = tool->window->Dialog();
  if (!KwFindClipboardAccess()) {
    d.OnCopyElement();
    ASSERT_EQ(services->boxes.size(), 1u);
    EXPECT_EQ(services->boxes[0], u"クリップボードへのコピーに失敗しました");
    services->boxes.clear();
    ASSERT_TRUE(KwRegisterClipboardAccess(runtime, std::make_unique<test_support::MemoryClipboard>()));
  }
  if (g_cfTrShape() == 0)
    runtime.Get<KwRegisteredNames>().Bind([next = 0xC000u](const char16_t*, bool) mutable { return next++; });
  d.line.name = u"水路";
  d.OnCopyElement();
  EXPECT_TRUE(services->boxes.empty());
  std::unique_ptr<TRShape> pasted = TRShape::PasteFromClipboard();
  ASSERT_TRUE(pasted);
  ASSERT_EQ(pasted->GetElementCount(), 1);
  EXPECT_EQ(pasted->GetElement(1)->name, u"水路");
  EXPECT_EQ(pasted->GetElement(1)->type, TRShape::kLine);
  EXPECT_TRUE(tool->window->Exists()) << "copying leaves the window open";
}

}  // namespace
