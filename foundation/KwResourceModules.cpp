#include "foundation/KwResourceModules.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/KwCompress.h"
#include "foundation/KwFile.h"
#include "foundation/KwLog.h"
#include "foundation/KwPath.h"
#include "platform/KwReplaceFile.h"

namespace {

constexpr KwStringView kCompressedSuffix = u"-CPZ";

bool SameName(KwStringView a, KwStringView b) { return KwAsciiEqualNoCase(a, b); }

}  // namespace

bool KwIsCompressedResourceType(KwStringView type) {
  return type.size() > kCompressedSuffix.size() &&
         SameName(type.substr(type.size() - kCompressedSuffix.size()), kCompressedSuffix);
}

KwResourceModule::KwResourceModule(const KwResourceEntry* entries, size_t entryCount, const KwStringEntry* strings,
                                   size_t stringCount)
    : m_entries(entries), m_entryCount(entryCount), m_strings(strings), m_stringCount(stringCount) {}

const KwResourceEntry* KwResourceModule::Find(KwStringView name, KwStringView type) const {
  for (size_t i = 0; i < m_entryCount; ++i)
    if (SameName(m_entries[i].name, name) && SameName(m_entries[i].type, type)) return &m_entries[i];
  return nullptr;
}

const char16_t* KwResourceModule::FindString(uint32_t id) const {
  for (size_t i = 0; i < m_stringCount; ++i)
    if (m_strings[i].id == id) return m_strings[i].text;
  return nullptr;
}

void KwResourceModules::AddModule(const KwResourceModule* module) {
  if (module) m_modules.push_back(module);
}

template <class Fn>
auto KwResourceModules::Search(Fn fn) const -> decltype(fn(static_cast<const KwResourceModule*>(nullptr))) {
  for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it)
    if (auto found = fn(*it)) return found;
  if (m_program) return fn(m_program);
  return {};
}

const uint8_t* KwResourceModules::FindResource(KwStringView name, KwStringView type, size_t* size) const {
  const KwResourceEntry* entry = Search([&](const KwResourceModule* m) { return m->Find(name, type); });
  if (!entry) return nullptr;
  if (size) *size = entry->size;
  return entry->data;
}

std::unique_ptr<CFile> KwResourceModules::OpenResource(KwStringView name, KwStringView type) const {
  KwString typeInUse(type);
  size_t size = 0;
  const uint8_t* data = FindResource(name, typeInUse, &size);
  if (!data) {
    if (KwIsCompressedResourceType(typeInUse))
      typeInUse.resize(typeInUse.size() - kCompressedSuffix.size());
    else
      typeInUse += kCompressedSuffix;
    data = FindResource(name, typeInUse, &size);
  }
  if (!data) return nullptr;
  // The stored bytes are never written: the memory file over them has no growth.
  auto stored = std::make_unique<KwMemFile>(const_cast<uint8_t*>(data), size, 0, false);
  if (!KwIsCompressedResourceType(typeInUse)) return stored;

  auto inflated = std::make_unique<KwMemFile>();
  int error = 0;
  const uint64_t inflatedSize = KwInflateFile(inflated.get(), stored.get(), nullptr, &error);
  if (inflatedSize == 0 && (error != 0 || size == 0)) {
    // A damaged compressed resource would otherwise reach a reader as if it were the
    // plain data; it is refused and the reason logged.
    KwLogPrint(u"Resource %s of type %s does not inflate (zlib status %d)", KwString(name), KwString(typeInUse),
               error);
    return nullptr;
  }
  inflated->SeekToBegin();
  return inflated;
}

int KwResourceModules::ExtractResource(KwStringView name, KwStringView type, const KwString& path) const {
  std::unique_ptr<CFile> resource = OpenResource(name, type);
  if (!resource) return 0;
  try {
    const bool ok = KwReplaceFileWith(KwToNativePath(path), [&](KwReplaceFile& out) {
      resource->SeekToBegin();
      std::vector<uint8_t> chunk(65536);
      while (const uint32_t n = resource->Read(chunk.data(), static_cast<uint32_t>(chunk.size())))
        if (!out.Write(chunk.data(), n)) return false;
      return true;
    });
    return ok ? 1 : 0;
  } catch (const CFileException&) {
    return 0;
  }
}

bool KwResourceModules::LoadStringBuf(uint32_t id, char16_t* buffer, size_t capacity) const {
  if (!buffer || capacity == 0) return false;
  const char16_t* text = Search([&](const KwResourceModule* m) -> const char16_t* {
    const char16_t* s = m->FindString(id);
    return s && *s ? s : nullptr;
  });
  if (!text) return false;
  const KwStringView t(text);
  const size_t n = std::min(t.size(), capacity - 1);
  std::copy_n(t.begin(), n, buffer);
  buffer[n] = 0;
  return true;
}

KwString KwResourceModules::LoadString(uint32_t id) const {
  std::vector<char16_t> buffer(kStringBufferSize);
  if (!LoadStringBuf(id, buffer.data(), buffer.size())) return {};
  return KwString(buffer.data());
}
