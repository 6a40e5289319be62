#pragma once
// The application as the app benchmarks start it: a runtime with the model and quick-shape
// start-up, the system project in a folder of the run's own (also HOME), and one new
// document. The folder goes with the object.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/doc/CTrHoundDoc.h"
#include "app/shell/CTrHound2App.h"
#include "foundation/KwProfile.h"
#include "foundation/KwStartup.h"
#include "model/base/DispModeBlock.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "model/render/VltDispMode.h"
#include "platform/Runtime.h"
#include "render/view/VltQShapeStartup.h"
#include "resources/TrhResources.h"

struct AppBenchScene {
  Runtime runtime;
  std::filesystem::path folder;
  std::unique_ptr<CTrHound2App> app;
  std::unique_ptr<CTrHoundDoc> doc;

  explicit AppBenchScene(const std::string& name) {
    folder = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    KwFoundationStartup(runtime, {}, &TrhBuiltInResources());
    VltModelStartup(runtime);
    VltQShapeStartup(runtime);
    app = std::make_unique<CTrHound2App>(u"/opt/trhound2/trhound2");
    CCommandLineInfo info;
    app->ParseCommandLine(u"-prmdir \"" + KwUtf8ToUtf16(folder.string()) + u"\"", info);
    KwSetProfilePath(KwUtf8ToUtf16((folder / "trhound2.ini").string()).c_str());
    app->LoadSystemProject(1);
    doc = std::make_unique<CTrHoundDoc>();
    doc->OnNewDocument();
  }
  ~AppBenchScene() {
    doc.reset();
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

// Lines only: no node or vertex marks, as Mapnik draws none.
inline void DrawLinesOnly(VltMgr& project) {
  DispModeBlock& block = project.GetDispMode()->Block();
  for (int set : {DispModeBlockAt::Foreground, DispModeBlockAt::Background}) {
    block.FlagSet(set)[DispFlagAt::TNode] = 0;
    block.FlagSet(set)[DispFlagAt::JNode] = 0;
    block.FlagSet(set)[DispFlagAt::ArcVertex] = 0;
  }
}
