// The document's new, open, save and close sequences, its question and its reports.
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "foundation/KwFile.h"
#include "tests/app/view/ViewTestSupport.h"

using namespace view_test;

namespace {

class DocumentTest : public ViewTest {
 protected:
  KwString File(const char* name) const { return KwUtf8ToUtf16(Path(name)); }
};

TEST_F(DocumentTest, ANewDocumentIsNamedForTodayUnmodifiedAndWithoutAPath) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char expected[32];
  std::strftime(expected, sizeof expected, "TrHound2-%Y%m%d", &local);
  EXPECT_EQ(doc->GetTitle(), KwUtf8ToUtf16(expected));
  EXPECT_EQ(doc->GetMgr()->GetName(), KwUtf8ToUtf16(expected));
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(doc->GetPathName().empty());
  EXPECT_TRUE(doc->GetMgr()->GetPathName().empty());
  // The system project it was copied from is left as it was (it is saved at exit when changed).
  EXPECT_FALSE(app->GetMgr()->IsModified());
  ShowView();
  EXPECT_FALSE(app->GetMgr()->IsModified());

  doc->SetDocTitle(KwString(129, u'a'));
  EXPECT_EQ(doc->GetTitle(), KwString(128, u'a'));
}

TEST_F(DocumentTest, TheSaveQuestionAsksOnceAndOnlyForAModifiedProject) {
  // Unmodified: nothing is asked.
  EXPECT_TRUE(doc->SaveModified());
  EXPECT_TRUE(boxes->shown.empty());

  // Never saved: the question names the project; Yes opens the save dialog, whose Cancel
  // keeps the program open.
  doc->GetMgr()->SetModified(1);
  boxes->answers = {IDYES};
  EXPECT_FALSE(doc->SaveModified());
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text, doc->GetMgr()->GetName() + u" を保存しますか");
  ASSERT_EQ(files->requests.size(), 1u);
  EXPECT_TRUE(files->requests[0].save);

  // No: the program may go on, and a second close asks nothing.
  boxes->answers = {IDNO};
  EXPECT_TRUE(doc->SaveModified());
  EXPECT_TRUE(doc->SaveModified());
  EXPECT_EQ(boxes->shown.size(), 2u);
}

TEST_F(DocumentTest, WithAPathTheQuestionNamesItAndYesSavesThereWithoutADialog) {
  AddSampleData();
  const KwString path = File("town.vlt");
  ASSERT_EQ(doc->SaveProject({path}), 1);
  EXPECT_EQ(doc->GetPathName(), path);
  doc->GetMgr()->SetModified(1);
  std::filesystem::remove(Path("town.vlt"));

  boxes->answers = {IDYES};
  EXPECT_TRUE(doc->SaveModified());
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text, path + u" へ保存しますか");
  EXPECT_TRUE(files->requests.empty());
  EXPECT_TRUE(std::filesystem::exists(Path("town.vlt")));
  EXPECT_FALSE(doc->IsModified());

  // Cancel keeps the program open.
  CTrHoundDoc other;
  other.OnNewDocument();
  other.GetMgr()->SetModified(1);
  boxes->answers = {2};  // Cancel
  EXPECT_FALSE(other.SaveModified());
}

TEST_F(DocumentTest, SaveThenOpenRestoresTheViewAndTheOriginalPaths) {
  VltLayer& layer = AddSampleData();
  layer.SetKey(u"OrgPath", u"/data/streets.shp");
  ShowView();
  // A view of its own: zoomed in on one block, turned and without scroll bars.
  view->ZoomToRect(_FRECT{400, 300, 800, 600}, false);
  view->SetRotation(12.5);
  view->SetScrollBarsOn(false);
  _ROTRECT saved{};
  ASSERT_TRUE(view->GetViewRotRect(saved));
  const KwString path = File("town.trh");
  ASSERT_EQ(doc->SaveProject({path}), 1);
  if (const char* copy = std::getenv("TRH_VIEW_SAMPLE")) std::filesystem::copy_file(Path("town.trh"), copy,
                                                                                    std::filesystem::copy_options::overwrite_existing);

  CTrHoundDoc reopened;
  CTrHoundView other;
  PictureHost otherHost;
  otherHost.view = &other;
  other.SetHost(&otherHost);
  reopened.AddView(&other);
  reopened.OnNewDocument();
  ASSERT_EQ(reopened.OpenProjectFile(path), 1);
  _ROTRECT shown{};
  ASSERT_TRUE(other.GetViewRotRect(shown));
  EXPECT_NEAR(shown.cx, saved.cx, 1e-6);
  EXPECT_NEAR(shown.cy, saved.cy, 1e-6);
  EXPECT_NEAR(shown.width, saved.width, saved.width * 0.01);
  EXPECT_DOUBLE_EQ(other.GetRotation(), 12.5);
  EXPECT_FALSE(other.ScrollBarsOn());
  EXPECT_EQ(reopened.GetPathName(), path);
  EXPECT_FALSE(reopened.IsModified());
  // Looking at it changes nothing that needs saving.
  otherHost.Paint(RECT{0, 0, 400, 300});
  other.ZoomInAtCursor();
  otherHost.Paint(RECT{0, 0, 400, 300});
  EXPECT_FALSE(reopened.IsModified());
  // Layers get ids of this session when they are read; the paths are kept by those.
  const int32_t layerId = int32_t(reopened.GetMgr()->GetCurrentLayer()->GetId());
  ASSERT_EQ(reopened.OrgPaths().count(layerId), 1u);
  EXPECT_EQ(reopened.OrgPaths().at(layerId), u"/data/streets.shp");
  // The layer's key is put back before the next save even when something removed it.
  reopened.GetMgr()->GetLayerById(uint32_t(layerId))->SetKey(u"OrgPath", u"");
  ASSERT_EQ(reopened.SaveProject({}), 1);
  CTrHoundDoc third;
  third.OnNewDocument();
  ASSERT_EQ(third.OpenProjectFile(path), 1);
  EXPECT_EQ(third.GetMgr()->GetCurrentLayer()->GetKey(u"OrgPath", u""), u"/data/streets.shp");
  reopened.RemoveView(&other);
}

TEST_F(DocumentTest, FailuresAreReportedWithThePathAsItStands) {
  // A folder that does not exist: the save fails, the message keeps the "%" of the path.
  const KwString path = File("no-such-folder/100%s%d.trh");
  EXPECT_EQ(doc->SaveProject({path}), -3);
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text.rfind(path + u" への保存に失敗しました", 0), 0u);

  const KwString broken = File("broken.vlt");
  trh_test::WriteFileBytes(Path("broken.vlt"), "not a project");
  VltMgr* before = doc->GetMgr();
  EXPECT_EQ(doc->OpenProjectFile(broken), 0);
  EXPECT_EQ(doc->GetMgr(), before);  // the open project stays
  ASSERT_EQ(boxes->shown.size(), 2u);
  EXPECT_EQ(boxes->shown[1].text.rfind(broken + u" の読み込みに失敗しました", 0), 0u);

  EXPECT_EQ(doc->SaveProject({}), -1);  // no path anywhere
  CTrHoundDoc empty;
  EXPECT_EQ(empty.SaveProject({path}), -2);
  EXPECT_EQ(empty.SaveProjectAs({}), -2);
  EXPECT_EQ(doc->SaveProjectAs({}), 9);  // the dialog was cancelled
}

TEST_F(DocumentTest, TheKmlPasswordLeavesTheSettingsFileInClearOnlyOnce) {
  KwWriteProfileString(u"TrHound2", u"KmlPass", u"open sesame");
  CTrHoundDoc first;
  first.OnNewDocument();
  EXPECT_EQ(first.GetKmlPass(), u"open sesame");
  KwString stored;
  KwGetProfileString(stored, u"TrHound2", u"KmlPass", u"");
  EXPECT_NE(stored, u"open sesame");
  EXPECT_EQ(stored.find(u"sesame"), KwString::npos);
  CTrHoundDoc second;
  second.OnNewDocument();
  EXPECT_EQ(second.GetKmlPass(), u"open sesame");
}

}  // namespace

namespace {

TEST_F(DocumentTest, AnUnreadableViewStateOpensFittedToTheWholeProject) {
  AddSampleData();
  ShowView();
  _ROTRECT fitted{};
  ASSERT_TRUE(view->GetViewRotRect(fitted));
  auto garbage = std::make_unique<KwMemFile>();
  garbage->Write("not a view state", 16);
  doc->GetMgr()->SetAttachedFile(CTrHoundDoc::kViewStateFileId, std::move(garbage));
  int32_t error = 0;
  ASSERT_TRUE(doc->GetMgr()->SaveFile(File("odd.vlt"), &error, nullptr)) << error;

  view->ZoomToRect(_FRECT{100, 100, 200, 200}, false);
  ASSERT_EQ(doc->OpenProjectFile(File("odd.vlt")), 1);
  _ROTRECT shown{};
  ASSERT_TRUE(view->GetViewRotRect(shown));
  EXPECT_NEAR(shown.cx, fitted.cx, 1e-6);
  EXPECT_NEAR(shown.width, fitted.width, fitted.width * 1e-6);
}

}  // namespace

namespace {

// A frame on a 1920 x 1080 desktop that records where it is put.
class PlacedFrame : public CTrHoundDocFrame {
 public:
  bool GetPlacement(DocFramePlacement& out) override {
    out = current;
    return true;
  }
  void SetPlacement(const DocFramePlacement& p) override {
    current = p;
    ++moves;
  }
  RECT VirtualScreen() override { return RECT{0, 0, 1919, 1079}; }
  DocFramePlacement current;
  int moves = 0;
};

TEST_F(DocumentTest, TheFrameGoesBackWhereItWasOnlyWhenThatIsOnTheDesktop) {
  AddSampleData();
  ShowView();
  PlacedFrame frame;
  doc->SetFrame(&frame);
  struct Case {
    RECT rect;
    int state;
    bool moved;
  };
  for (const Case& c : {Case{{100, 80, 1300, 900}, 0, true}, Case{{-50, 80, 1000, 900}, 0, false},
                        Case{{1900, 80, 2600, 900}, 0, false}, Case{{100, 80, 2100, 900}, 0, false},
                        Case{{100, 80, 1300, 900}, 1, true}}) {
    frame.current = DocFramePlacement{c.rect, c.state};
    KwMemFile state;
    ASSERT_EQ(doc->WriteViewState(state), 1);
    frame.current = DocFramePlacement{RECT{1, 2, 3, 4}, 0};
    frame.moves = 0;
    state.SeekToBegin();
    ASSERT_EQ(doc->ReadViewState(state, 0), 1);
    EXPECT_EQ(frame.moves, c.moved ? 1 : 0) << c.rect.left << "," << c.rect.right;
    if (c.moved) {
      EXPECT_EQ(frame.current.rect.right, c.rect.right);
      EXPECT_EQ(frame.current.showState, c.state);
    }
    // Flag bit 0 leaves the frame alone.
    frame.moves = 0;
    state.SeekToBegin();
    ASSERT_EQ(doc->ReadViewState(state, 1), 1);
    EXPECT_EQ(frame.moves, 0);
  }
  doc->SetFrame(nullptr);
}

}  // namespace
