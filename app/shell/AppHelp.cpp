#include "app/shell/AppHelp.h"

#include "app/shell/AppMessages.h"
#include "app/shell/SysEnv.h"
#include "foundation/KwDirectory.h"
#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "platform/KwFormat.h"
#include "ui/base/KwUiServices.h"

namespace {

KwString& HelpFolderSetting() {
  static KwString folder;
  return folder;
}

// Commands of a family share one page.
uint32_t PageCommand(uint32_t command) {
  if (command >= 41900 && command <= 41999) return 41900;
  if (command >= 41800 && command <= 41899) return 41800;
  if (command >= 36500 && command <= 36599) return 36500;
  return command;
}

}  // namespace

KwString HelpPageName(uint32_t helpId, bool& silent) {
  silent = false;
  if (helpId < 0x10000) return KwFormat(u"U%05d.htm", static_cast<int>(helpId));
  if (helpId < 0x20000) return KwFormat(u"M%05d.htm", static_cast<int>(PageCommand(helpId - 0x10000)));
  if (helpId == 0x20000 || helpId == 0x20080) {
    silent = true;
    return {};
  }
  if (helpId < 0x30000) return KwFormat(u"D%05d.htm", static_cast<int>(helpId - 0x20000));
  return {};
}

KwString HelpFolder() {
  if (!HelpFolderSetting().empty()) return HelpFolderSetting();
  const KwSplitPath split(GetExePath());
  return split.drive + split.folder + u"Help/";
}

void SetHelpFolder(const KwString& folder) {
  HelpFolderSetting() = folder;
  if (!folder.empty() && folder.back() != u'/') HelpFolderSetting() += u'/';
}

bool ShowHelpTopic(uint32_t helpId, int command, KwString& page) {
  if (command == kHelpIndex || command == kHelpFinder) {
    page = u"Index.htm";
  } else {
    bool silent = false;
    page = HelpPageName(helpId, silent);
    if (silent) return true;
  }
  KwLauncher& launcher = KwGetUiServices().Launcher();
  // There is no compiled help file here: the loose page comes first. A page name never holds
  // a separator, so it cannot leave the help folder.
  const KwString loose = HelpFolder() + page;
  if (!page.empty() && KwFileExists(loose) && launcher.Open(loose)) return true;
  KwString base;
  KwGetProfileString(base, u"App", u"HelpUrl", u"");
  if (!base.empty()) {
    const KwString address = base.find(u"id=") != KwString::npos
                                 ? base + page.substr(0, page.size() >= 4 ? page.size() - 4 : 0)
                                 : KwFormat(u"%s/%s", base, page);
    if (launcher.Open(address)) return true;
  }
  AppMessageBox(page, 0x40, 0);
  return false;
}

bool OpenManual(const KwString& dataFolder, const KwString& baseName) {
  for (const char16_t* extension : {u".htm", u".html", u".pdf"}) {
    const KwString path = dataFolder + baseName + extension;
    if (KwFileExists(path)) return KwGetUiServices().Launcher().Open(path);
  }
  return false;
}
