#pragma once
// The per-user folders of the freedesktop base-directory and user-directory rules, which
// stand in for the special folders of the original platform. Every function reads the
// environment at each call (tests point the variables at private folders); none creates
// anything unless it says so.
#include <string>

#include "platform/KwString.h"

// The user's home folder ($HOME, else the password database), without a trailing slash.
KwString KwHomeFolder();
// $XDG_CONFIG_HOME, else ~/.config.
KwString KwXdgConfigHome();
// $XDG_CACHE_HOME, else ~/.cache.
KwString KwXdgCacheHome();
// $XDG_DATA_HOME, else ~/.local/share.
KwString KwXdgDataHome();
// $XDG_RUNTIME_DIR when it names an existing folder, else empty.
KwString KwXdgRuntimeDir();
// A user folder from ~/.config/user-dirs.dirs by its name ("DESKTOP", "DOCUMENTS", "MUSIC",
// "VIDEOS", "PICTURES", "TEMPLATES", "DOWNLOAD", "PUBLICSHARE"), "$HOME/..." expanded. When
// the file does not name it: ~/Desktop for DESKTOP, the home folder for the others.
KwString KwXdgUserDir(const std::string& name);

// The program's per-user folder below a base folder ("<base>/TrHound2"). With `create`, the
// folder is made (mode 0700) when missing; empty when that fails.
KwString KwAppFolderIn(const KwString& base, bool create);
inline KwString KwAppConfigFolder(bool create) { return KwAppFolderIn(KwXdgConfigHome(), create); }
inline KwString KwAppCacheFolder(bool create) { return KwAppFolderIn(KwXdgCacheHome(), create); }
