#include "ui/controls/KwBackstage.h"

#include <gtest/gtest.h>

#include <vector>

TEST(KwBackstage, PagesAreSelectedAndEnabledCommandsCloseThenRunThroughTheRouter) {
  KwCommandTable frame;
  std::vector<uint32_t> ran;
  frame.On(57601, [&] { ran.push_back(57601); });
  frame.On(57603, [&] { ran.push_back(57603); });
  frame.OnUpdate(57603, [](KwCmdUI& ui) { ui.Enable(false); });
  KwCommandRouter router;
  router.Set(KwCommandRouter::kFrame, &frame);
  KwBackstage backstage(router);
  EXPECT_EQ(backstage.AddPage(u"情報(&I)"), 0);
  backstage.AddCommand(u"開く(&O)", 57601);
  backstage.AddCommand(u"印刷(&P)", 57603);    // handled but disabled by its update handler
  backstage.AddCommand(u"未実装", 40999);      // nobody handles it
  EXPECT_EQ(backstage.AddPage(u"オプション(&T)"), 1);

  struct Case {
    size_t index;
    KwBackstage::Outcome outcome;
    bool enabled;
  } cases[] = {{0, KwBackstage::Outcome::kShowPage, true},
               {1, KwBackstage::Outcome::kClose, true},
               {2, KwBackstage::Outcome::kNothing, false},
               {3, KwBackstage::Outcome::kNothing, false},
               {4, KwBackstage::Outcome::kShowPage, true},
               {9, KwBackstage::Outcome::kNothing, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(backstage.IsEnabled(c.index), c.enabled) << c.index;
    EXPECT_EQ(backstage.Activate(c.index), c.outcome) << c.index;
  }
  EXPECT_EQ(backstage.Selected(), 4);
  EXPECT_TRUE(backstage.Run(1));
  EXPECT_FALSE(backstage.Run(2));
  EXPECT_FALSE(backstage.Run(0));
  EXPECT_EQ(ran, std::vector<uint32_t>{57601});
  // The keyboard skips what cannot be chosen, both ways, wrapping round.
  EXPECT_EQ(backstage.NextEnabled(1, +1), 4u);
  EXPECT_EQ(backstage.NextEnabled(4, +1), 0u);
  EXPECT_EQ(backstage.NextEnabled(0, -1), 4u);
  EXPECT_EQ(backstage.NextEnabled(4, -1), 1u);
}
