#pragma once
// Asks the user for a folder and answers it with a trailing separator ("/data" gives "/data/",
// a root stays as it is), or empty text when cancelled. KwSelectFolder2 starts on the folder
// remembered under the caller's section and key ("UIFolder" of "FileDialog", default 1,
// switches that off) and remembers the chosen one there. Both families of flags open the
// toolkit's folder chooser, which always offers to create a folder.
//
// How later code uses it:
//   KwString folder = KwSelectFolder2(nullptr, u"出力先フォルダー", u"OUTPUTUI", u"Tiles", 0, parent);
#include <cstdint>

#include "platform/KwString.h"

// The browse-for-folder family: an initial folder that is empty or does not exist becomes the
// current folder.
inline constexpr uint32_t kKwSelectFolderBrowse = 4;
// (browse family) the new style with a new-folder button.
inline constexpr uint32_t kKwSelectFolderNewStyle = 1;

// Texts may be null.
KwString KwSelectFolder(const char16_t* initialFolder, const char16_t* title, uint32_t flags, void* parentWnd);
KwString KwSelectFolder2(const char16_t* initialFolder, const char16_t* title, const char16_t* section,
                         const char16_t* key, uint32_t flags, void* parentWnd);
