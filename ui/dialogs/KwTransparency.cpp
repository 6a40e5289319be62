#include "ui/dialogs/KwTransparency.h"

#include <algorithm>

#include "foundation/KwProfile.h"

namespace {
constexpr int kAlpha[5] = {255, 230, 204, 153, 255};
constexpr const char16_t* kTexts[4] = {u"透過Off", u"透過10%", u"透過20%", u"透過40%"};
}  // namespace

KwTransparency::KwTransparency(const char16_t* section)
    : m_section(section && *section ? section : u"TpDialog") {
  m_level = std::clamp(KwGetProfileInt(m_section.c_str(), u"Tp", 0), 0, 4);
}

int KwTransparency::Alpha(int level) { return kAlpha[std::clamp(level, 0, 4)]; }

std::vector<KwTransparencyEntry> KwTransparency::Entries() const {
  std::vector<KwTransparencyEntry> out;
  for (int i = 0; i < 4; ++i)
    out.push_back(KwTransparencyEntry{static_cast<uint32_t>(272 + 16 * i), kTexts[i], i == m_level});
  return out;
}

bool KwTransparency::OnCommand(uint32_t command) {
  const uint32_t slot = (command & 0xFFF0) / 16;
  if ((command & 0xFFF0) == 0 || slot < 17 || slot > 20) return false;
  m_level = static_cast<int>(slot) - 17;
  KwWriteProfileInt(m_section.c_str(), u"Tp", m_level);
  return true;
}
