#pragma once
// Installing the program into a folder of the user's choice and removing it again, without a
// separate installer. Setup copies the distribution's files (never whatever else lies beside
// the running program) and writes a manifest of what it copied; uninstall removes exactly
// the manifest's files inside the install folder, so a user's own files there stay, and
// refuses to remove anything without a manifest.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/KwString.h"

inline constexpr char kAppManifestName[] = "TrHound2.manifest";
inline constexpr char kAppManifestHeader[] = "# TrHound2 install manifest";

// The manifest's entries: paths relative to the install folder with "/" between parts.
// Lines that are empty, absolute, or step out with "..", and lines with control characters,
// are left out; nullopt when the text does not start with the header.
std::optional<std::vector<std::string>> AppReadManifest(std::string_view text);
std::string AppWriteManifest(const std::vector<std::string>& entries);

// The distribution's files below `sourceFolder`, relative: the list of the distribution's
// own manifest when it has one, else the program, its help pages, its pictures and its
// read-me files. Files of a medium's automatic start ("AutoRun.inf", "Start.bat",
// "Start.cmd", "Install.exe", "Install.ini") are never part of it.
std::vector<std::string> AppDistributionFiles(const std::string& sourceFolder, const std::string& programName);

// Why a folder cannot take the installation: the file system's root or one of the user's
// own special folders (home, desktop, documents ...); empty when it can.
KwString AppRefuseInstallFolder(const std::string& folder);
// True for a folder of the system (/usr, /opt, /bin ...) where installing needs the
// administrator; the user is asked first.
bool AppIsSystemFolder(const std::string& folder);

struct AppInstallReport {
  enum Result { kInstalled, kCancelled, kFailed } result = kFailed;
  KwString message;                 // the warning for kFailed
  std::vector<std::string> copied;  // relative paths, in copy order
};
// Copies the files into the install folder (created as needed), each through a sibling so
// that no half-written file stands in the folder, and writes the manifest of what was copied
// (also after a cancel, so that uninstall can remove it). `progress` hears the file being
// copied, done and total; answering true stops the copy.
AppInstallReport AppInstallFiles(const std::string& sourceFolder, const std::string& installFolder,
                                 const std::vector<std::string>& files,
                                 const std::function<bool(const std::string& file, size_t done, size_t total)>& progress);

// The desktop entries: the program on the desktop and in the applications menu, and the
// uninstall entry "アンインストール <title>" that starts the program with "/UnSetup". For all
// users (root only) in the system's folders. The paths written, in that order.
struct AppShortcutFolders {
  std::string desktop;       // the desktop folder
  std::string applications;  // the applications menu folder
};
AppShortcutFolders AppUserShortcutFolders();
AppShortcutFolders AppSystemShortcutFolders();
std::vector<std::string> AppWriteDesktopEntries(const std::string& program, const KwString& title,
                                                const AppShortcutFolders& folders, bool desktop, bool menu);
// Removes the entries that AppWriteDesktopEntries writes, where they exist.
void AppRemoveDesktopEntries(const KwString& title, const AppShortcutFolders& folders);

struct AppUninstallReport {
  bool done = false;
  KwString message;                   // why nothing was removed
  std::vector<std::string> removed;   // full paths
  std::vector<std::string> kept;      // manifest entries outside the folder or that could not go
};
// Removes the manifest's files inside the install folder, then the manifest and the folders
// that became empty. Without a readable manifest nothing is removed.
AppUninstallReport AppUninstallFiles(const std::string& installFolder);
