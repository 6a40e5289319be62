#pragma once
// The transparency menu of dialogs: a level 0 to 4 kept as "Tp" in a settings section
// ("TpDialog" unless the dialog names another) and four menu entries that set it. Here there
// is no system menu: the entries sit in the dialog background's context menu, and the alpha
// takes effect where the window manager blends windows.
#include <cstdint>
#include <vector>

#include "platform/KwString.h"

struct KwTransparencyEntry {
  uint32_t id = 0;  // 272, 288, 304, 320
  KwString text;
  bool checked = false;
};

class KwTransparency {
 public:
  // The section (null or empty: "TpDialog"); reads the level.
  explicit KwTransparency(const char16_t* section = nullptr);
  const KwString& Section() const { return m_section; }
  // "Tp" kept to 0..4 (7 -> 4).
  int Level() const { return m_level; }
  // The window's alpha of the level: 255, 230, 204, 153, 255.
  static int Alpha(int level);
  // The four entries, the current level's checked (level 4 checks none).
  std::vector<KwTransparencyEntry> Entries() const;
  // A menu command: ids 272 to 335 (command / 16 from 17 to 20) set the level, write "Tp" and
  // answer true; any other command answers false.
  bool OnCommand(uint32_t command);

 private:
  KwString m_section;
  int m_level = 0;
};
