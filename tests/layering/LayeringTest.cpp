// The layering of the libraries: every include of the program's code against the rule
// table beside this file, and the rules themselves on a table of cases.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "layering/LayeringCheck.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

fs::path SourceRoot() { return trh_test::TestDataDir().parent_path().parent_path(); }

layering::Rules ReadRules(std::istream& in) {
  layering::Rules rules;
  const std::string fault = rules.Parse(in);
  EXPECT_EQ(fault, "");
  return rules;
}

layering::Rules TreeRules() {
  std::ifstream in(SourceRoot() / "tests/layering/layering.rules");
  EXPECT_TRUE(in.good());
  return ReadRules(in);
}

TEST(Layering, EveryIncludeOfTheProgramKeepsTheLayering) {
  const layering::Rules rules = TreeRules();
  std::string report;
  for (const layering::Finding& f : layering::CheckTree(rules, SourceRoot())) report += ToString(f) + "\n";
  EXPECT_EQ(report, "");
}

TEST(Layering, TheRulesCatchUpwardAndSidewaysIncludes) {
  const layering::Rules rules = TreeRules();
  struct Case {
    const char* from;
    const char* include;  // "<wx>" for a wx header
    const char* broken;   // empty: allowed
  } cases[] = {
      {"model/layer/VltLayer.cpp", "foundation/KwFile.h", ""},
      {"render/paint/VltPaint.cpp", "model/layer/VltLayer.h", ""},
      {"net/KwHttpClient.cpp", "xml/KwXmlWrite.h", ""},  // side by side
      {"xml/KwXmlWrite.cpp", "net/KwHttpClient.h", ""},
      {"foundation/KwFile.cpp", "graphics/gdiplus/KwGdiContext.h", "foundation lies below graphics"},
      {"model/base/VltBase.cpp", "render/paint/VltPaint.h", "model lies below render"},
      {"render/paint/VltPaint.cpp", "ui/html/HtmlDrawer.h", "render lies below ui"},
      {"ui/html/HtmlDrawer.cpp", "app/shell/CMainFrame.h", "ui lies below app"},
      {"model/base/VltBase.cpp", "tests/support/TestSupport.h", "library code never includes tests/"},
      {"model/layer/VltLayer.h", "model/base/VltBase.h", ""},
      {"model/project/VltMgr.cpp", "model/layer/VltLayer.h", ""},
      {"model/layer/VltLayer.h", "model/topology/TopologyLists.h", "model/layer lies below model/topology"},
      {"model/db/VltDb.cpp", "model/render/RenderParams.h", "model/db lies below model/render"},
      {"model/base/VltBase.cpp", "model/project/VltMgr.h", "model/base lies below model/project"},
      {"model/nova/Thing.cpp", "model/base/VltBase.h", "no rank for model/nova"},
      {"model/VltModel.cpp", "model/project/VltMgr.h", ""},  // the library's top
      {"import/fgd/FgdReader.cpp", "import/core/KwImportBase.h", ""},
      {"import/fgd/FgdReader.cpp", "import/nla/NlaReader.h", "import/fgd includes no folder of import but import/core"},
      {"import/core/KwImportBase.cpp", "import/fgd/FgdReader.h",
       "import/core includes no folder of import but import/core"},
      {"model/layer/VltLayer.cpp", "<wx>", "model never includes wx headers"},
      {"render/paint/VltPaint.cpp", "<wx>", "render never includes wx headers"},
      {"ui/qr/QrEncoder.cpp", "<wx>", "ui/qr never includes wx headers"},
      {"ui/html/HtmlDrawer.cpp", "<wx>", "ui/html never includes wx headers"},
      {"ui/base/UiFrame.cpp", "<wx>", ""},
      {"app/shell/CMainFrame.cpp", "<wx>", ""},
      {"tests/render/PaintTest.cpp", "app/shell/CMainFrame.h", ""},  // tests are no library code
  };
  for (const Case& c : cases) {
    const layering::Include target{std::string(c.include) == "<wx>" ? "" : c.include, std::string(c.include) == "<wx>"};
    EXPECT_EQ(layering::CheckInclude(rules, c.from, target), c.broken) << c.from << " -> " << c.include;
  }
}

TEST(Layering, ATreeReportsFileAndLineAndLibrariesWithoutARule) {
  trh_test::TempDir dir;
  const fs::path root = dir.path();
  auto write = [&](const char* name, const char* text) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name) << text;
  };
  write("model/base/A.h", "#pragma once\n#include <vector>\n#include \"model/base/B.h\"\n");
  write("model/base/B.h", "#pragma once\n  #  include \"render/paint/P.h\"\n");
  write("model/base/C.cpp", "#include \"B.h\"\n#include \"../layer/L.h\"\n");
  write("model/layer/L.h", "#pragma once\n");
  write("render/paint/P.h", "#pragma once\n#include <wx/window.h>\n");
  write("extra/CMakeLists.txt", "trh_library(extra DEPS trh_model)\n");
  write("extra/X.cpp", "#include \"app/Main.h\"\n");
  std::istringstream table(
      "library model\nlibrary render\nfolder model base\nfolder model layer\n"
      "no-wx model render\n");
  std::string report;
  for (const layering::Finding& f : layering::CheckTree(ReadRules(table), root)) report += ToString(f) + "\n";
  EXPECT_EQ(report,
            "extra/CMakeLists.txt:1: library extra: no rank in layering.rules\n"
            "model/base/B.h:2: #  include \"render/paint/P.h\": model lies below render\n"
            "model/base/C.cpp:2: #include \"../layer/L.h\": model/base lies below model/layer\n"
            "render/paint/P.h:2: #include <wx/window.h>: render never includes wx headers\n");
}

TEST(Layering, AFaultyRuleTableIsRefused) {
  for (const char* text :
       {"library a\nlibrary a\n", "folder m x\n", "librar a\n", "folder model a\nfolder model a\n"}) {
    std::istringstream in(text);
    layering::Rules rules;
    EXPECT_NE(rules.Parse(in), "") << text;
  }
}

}  // namespace
