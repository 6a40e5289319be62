// Ini files in all three encodings: parsing, lookups, edits and the bytes written back,
// and the file-level read and write of one key.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/KwIniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Environment& env = trh_fuzz::Env();
  KwIniDocument doc;
  doc.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::vector<KwString> sections = doc.Sections();
  const KwString section = sections.empty() ? KwString(u"S") : sections.front();
  doc.Get(section, u"Key");
  doc.Set(section, u"Key", u"value");
  doc.Set(u"New", u"k", u"\"quoted\"");
  doc.RemoveKey(section, u"Other");
  const std::string written = doc.Serialize();
  KwIniDocument again;
  again.Parse(written);
  if (again.Get(section, u"Key") != KwString(u"value")) __builtin_trap();
  if (!sections.empty()) again.RemoveSection(sections.back());

  const KwString path = env.WriteFile("input.ini", data, size);
  KwString value;
  KwIniGetString(path, section, u"Key", u"", value, 256);
  KwIniWriteString(path, section.c_str(), u"Key", u"v");
  return 0;
}
