// The chain of active tools: who may join it at which level, how a tool is ended and when
// ended tools are deleted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tools/KwTrack.h"
#include "foundation/KwClassRegistry.h"
#include "platform/Runtime.h"

namespace {

// Records what happens to every tool of a test in one journal.
struct Journal {
  std::vector<std::string> events;
  std::string Take() {
    std::string out;
    for (const std::string& e : events) out += (out.empty() ? "" : " ") + e;
    events.clear();
    return out;
  }
};

class Probe : public KwTrack {
 public:
  Probe(Journal& journal, const char* name, int32_t level) : KwTrack(level), journal(journal), name(name) {}
  ~Probe() override { journal.events.push_back("~" + name); }
  bool CanReplace() override { return canReplace; }
  void EndCapture() override {
    journal.events.push_back("endcapture:" + name);
    if (endInside == 1) KwTrack::EndActive();
    KwTrack::EndCapture();
  }
  void MarkEnded() override {
    journal.events.push_back("ended:" + name);
    if (endInside == 2) KwTrack::EndActive();
    KwTrack::MarkEnded();
  }
  void Suspend() override { journal.events.push_back("suspend:" + name); }
  void Resume() override {
    journal.events.push_back("resume:" + name);
    if (endInside == 3) KwTrack::EndActive();
  }

  Journal& journal;
  std::string name;
  bool canReplace = true;
  int endInside = 0;  // 1, 2, 3: calls EndActive from inside EndCapture, MarkEnded, Resume
};

class KwTrackChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Runtime::Current() != &runtime) GTEST_SKIP() << "another runtime is current: run the window tests apart";
  }
  void TearDown() override {
    KwTrack::EndAll();
    KwTrack::DeleteRetired();
  }
  Probe* Make(const char* name, int32_t level) { return new Probe(journal, name, level); }
  // Activates the tool; a refused one is deleted as its creator would.
  int Start(Probe* tool) {
    const int ok = KwTrack::Activate(tool);
    if (!ok) delete tool;
    return ok;
  }
  static std::vector<KwTrack*> Chain() {
    std::vector<KwTrack*> out;
    for (KwTrack* t = KwTrack::GetActive(); t; t = t->next) out.push_back(t);
    return out;
  }

  Runtime runtime;
  Journal journal;
};

}  // namespace

TEST_F(KwTrackChainTest, ActivationByLevel) {
  struct Case {
    int32_t head, tool;
    bool canReplace, captured;
    int expected;
    const char* events;  // besides the refused tool's own deletion
  };
  const Case cases[] = {
      {0, 0, true, false, 1, "endcapture:head ~head"},  // equal level: replaced, deleted at once
      {0, 0, false, false, 0, ""},                      // the head refuses to be replaced
      {0, 3, true, false, 1, "suspend:head"},           // higher: stacked
      {3, 0, true, false, 0, ""},                       // lower: refused
      {9, 0, true, false, 1, "suspend:head"},           // anything over level 9
      {9, 9, true, false, 1, "suspend:head"},
      {0, 3, true, true, 0, ""},  // a drag in progress refuses everything
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.head << " <- " << c.tool);
    Probe* bottom = Make("bottom", -1);
    ASSERT_EQ(Start(bottom), 1);
    Probe* head = Make("head", c.head);
    ASSERT_EQ(Start(head), 1);
    head->canReplace = c.canReplace;
    head->captured = c.captured ? 1 : 0;
    journal.Take();

    Probe* tool = Make("tool", c.tool);
    EXPECT_EQ(Start(tool), c.expected);
    std::string events = journal.Take();
    if (!c.expected) {
      EXPECT_EQ(events, std::string(c.events) + (*c.events ? " " : "") + "~tool");
      EXPECT_EQ(Chain(), (std::vector<KwTrack*>{head, bottom}));
    } else {
      EXPECT_EQ(events, c.events);
      EXPECT_EQ(KwTrack::GetActive(), tool);
      // A replacing tool takes the old head's place above the tool below it.
      if (std::string(c.events).find("~head") != std::string::npos)
        EXPECT_EQ(Chain(), (std::vector<KwTrack*>{tool, bottom}));
      else
        EXPECT_EQ(Chain(), (std::vector<KwTrack*>{tool, head, bottom}));
    }
    // A replaced head is gone; one still in the chain must not hold a drag when it ends.
    if (!c.expected || std::string(c.events).find("~head") == std::string::npos) head->captured = 0;
    KwTrack::EndAll();
    KwTrack::DeleteRetired();
    journal.Take();
  }
}

TEST_F(KwTrackChainTest, EndingResumesTheToolBelowAndRetiresUntilTheChainEmpties) {
  Probe* draw = Make("draw", 0);
  ASSERT_EQ(Start(draw), 1);
  Probe* zoom = Make("zoom", 3);
  ASSERT_EQ(Start(zoom), 1);
  journal.Take();

  KwTrack::EndActive();
  EXPECT_EQ(journal.Take(), "endcapture:zoom ended:zoom resume:draw");
  EXPECT_EQ(KwTrack::GetActive(), draw);
  EXPECT_TRUE(zoom->IsEnded());  // retired, still alive

  KwTrack::EndActive();
  // The chain is empty now: the zoom retired earlier goes, the last tool waits.
  EXPECT_EQ(journal.Take(), "endcapture:draw ended:draw ~zoom");
  EXPECT_EQ(KwTrack::GetActive(), nullptr);
  EXPECT_EQ(draw->magic, KwTrack::kMagic);
  KwTrack::DeleteRetired();
  EXPECT_EQ(journal.Take(), "~draw");
}

TEST_F(KwTrackChainTest, EndActiveInsideAnEndDoesNothing) {
  for (int inside : {1, 2, 3}) {
    SCOPED_TRACE(inside);
    Probe* below = Make("below", 0);
    ASSERT_EQ(Start(below), 1);
    Probe* top = Make("top", 3);
    ASSERT_EQ(Start(top), 1);
    (inside == 3 ? below : top)->endInside = inside;
    journal.Take();
    KwTrack::EndActive();
    EXPECT_EQ(KwTrack::GetActive(), below) << "only the head ended";
    EXPECT_FALSE(below->IsEnded());
    below->endInside = 0;
    KwTrack::EndAll();
    KwTrack::DeleteRetired();
  }
}

TEST_F(KwTrackChainTest, AHeadThatIsNoLiveToolIsDroppedWithoutCalls) {
  Probe* tool = Make("tool", 0);
  ASSERT_EQ(Start(tool), 1);
  journal.Take();
  tool->magic = 0;
  EXPECT_EQ(KwTrack::GetActiveChecked(), nullptr);
  KwTrack::EndActive();
  EXPECT_EQ(KwTrack::GetActive(), nullptr);
  EXPECT_EQ(journal.Take(), "");
  delete tool;  // abandoned by the chain
}

TEST_F(KwTrackChainTest, EndAllStopsAfterAThousandRounds) {
  // A level-9 tool that stacks a new tool on itself whenever it is resumed: ending never
  // reaches it, only the round limit ends the loop.
  struct Restarter : KwTrack {
    Restarter() : KwTrack(9) {}
    void Resume() override {
      ++resumed;
      KwTrack::Activate(new KwTrack(0));
    }
    int resumed = 0;
  };
  auto* base = new Restarter();
  ASSERT_EQ(KwTrack::Activate(base), 1);
  ASSERT_EQ(KwTrack::Activate(new KwTrack(0)), 1);
  KwTrack::EndAll();
  EXPECT_EQ(base->resumed, 1000);
  EXPECT_EQ(KwTrack::GetActive()->next, base);
  // Take the base out of the loop, then end the rest.
  base->level = 0;
  KwTrack* top = KwTrack::GetActive();
  top->next = nullptr;
  KwTrack::EndActive();
  delete base;
}

TEST_F(KwTrackChainTest, ToolsAreCreatedByClassName) {
  runtime.Get<KwClassRegistry>().Register(KwTrack::ClassKwTrack());
  std::unique_ptr<KwTrack> tool = KwTrack::Create(u"KwTrack");
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetRuntimeClass().name, KwString(u"KwTrack"));
  EXPECT_EQ(tool->magic, KwTrack::kMagic);
  EXPECT_EQ(KwTrack::Create(u"NoSuchTool"), nullptr);
  KwTrack::SetArgs(tool.get(), {u"a", u"b"});
  EXPECT_EQ(tool->args.size(), 2u);
}
