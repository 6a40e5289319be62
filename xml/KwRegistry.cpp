#include "xml/KwRegistry.h"

#include <cstring>
#include <cwctype>
#include <optional>

#include "foundation/KwDirectory.h"
#include "foundation/KwFile.h"
#include "platform/CFile.h"
#include "platform/KwLastError.h"
#include "platform/Runtime.h"
#include "xml/KwXmlParser.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

namespace {

int32_t NextSerial() {
  static int32_t serial = 0;
  return ++serial;
}

bool SameName(const KwString& a, const KwString& b) { return KwAsciiEqualNoCase(a, b); }

// The components of a key path; none for an invalid path (empty, a leading backslash or
// an empty component; one trailing backslash is allowed).
std::optional<std::vector<KwString>> SplitPath(const KwString& path) {
  if (path.empty() || path[0] == u'\\') return std::nullopt;
  std::vector<KwString> parts;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find(u'\\', start);
    if (end == KwString::npos) end = path.size();
    if (end == start) return std::nullopt;
    parts.push_back(path.substr(start, std::min<size_t>(end - start, 4095)));
    start = end + 1;
  }
  return parts;
}

// Decimal text reduced to its low 32 bits (a leading minus allowed).
uint32_t Low32(const KwString& text) {
  size_t i = 0;
  bool negative = i < text.size() && text[i] == u'-';
  if (negative || (i < text.size() && text[i] == u'+')) ++i;
  uint64_t v = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) v = v * 10 + (text[i] - u'0');
  return static_cast<uint32_t>(negative ? (0 - v) : v);
}

}  // namespace

// ---- values --------------------------------------------------------------------------

KWREG_VALUE::KWREG_VALUE() : serial(NextSerial()) {}
KWREG_VALUE::KWREG_VALUE(const KWREG_VALUE& o)
    : serial(NextSerial()), name(o.name), type(o.type), number(o.number), text(o.text), data(o.data), flag(o.flag) {}
KWREG_VALUE& KWREG_VALUE::operator=(const KWREG_VALUE& o) {
  name = o.name;
  type = o.type;
  number = o.number;
  text = o.text;
  data = o.data;
  flag = o.flag;
  return *this;
}

void KWREG_VALUE::SetBinary(const void* bytes, int32_t length) {
  if (bytes && length > 0) data.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
  else data.clear();
}

// ---- keys ----------------------------------------------------------------------------

KwRegKey::KwRegKey() : m_serial(NextSerial()) {}
KwRegKey::~KwRegKey() = default;

namespace {
struct KwRegRootHolder {
  KwRegKey root;
  KwRegRootHolder() {
    root.SetName(u"Root");
    root.SetRevision(1);
  }
};
}  // namespace

void KwRegistryStartup(Runtime& runtime) { runtime.Add(std::make_unique<KwRegRootHolder>()); }

KwRegKey& KwRegRoot() {
  if (Runtime* runtime = Runtime::Current()) return runtime->Get<KwRegRootHolder>().root;
  static KwRegRootHolder fallback;
  return fallback.root;
}

KwRegKey* KwRegKey::Walk(const KwString& path, bool create, bool existingLast, KwString* last) {
  auto parts = SplitPath(path);
  if (!parts) return nullptr;
  size_t keyParts = parts->size() - (last ? 1 : 0);
  if (last) *last = parts->back();
  KwRegKey* key = this;
  for (size_t i = 0; i < keyParts; ++i) {
    const KwString& part = (*parts)[i];
    bool isLast = !last && i + 1 == keyParts;
    KwRegKey* found = nullptr;
    if (!(create && isLast && !existingLast))
      for (auto& c : key->m_children)
        if (SameName(c->m_name, part)) {
          found = c.get();
          break;
        }
    if (!found) {
      if (!create) return nullptr;
      auto child = std::make_unique<KwRegKey>();
      child->m_name = part;
      found = child.get();
      key->AddChild(std::move(child));
    }
    key = found;
  }
  return key;
}

KwRegKey* KwRegKey::FindKey(const KwString& path) { return Walk(path, false, true, nullptr); }

KWREG_VALUE* KwRegKey::FindValue(const KwString& path) {
  KwString name;
  KwRegKey* key = Walk(path, false, true, &name);
  if (!key) return nullptr;
  for (auto& v : key->m_values)
    if (SameName(v->name, name)) return v.get();
  return nullptr;
}

KwRegKey* KwRegKey::GetOrCreateKey(const KwString& path, int32_t existing) {
  return Walk(path, true, existing != 0, nullptr);
}

KWREG_VALUE* KwRegKey::GetOrCreateValue(const KwString& path, int32_t existing) {
  KwString name;
  KwRegKey* key = Walk(path, true, true, &name);
  if (!key) return nullptr;
  if (existing)
    for (auto& v : key->m_values)
      if (SameName(v->name, name)) return v.get();
  auto value = std::make_unique<KWREG_VALUE>();
  value->name = name;
  KWREG_VALUE* result = value.get();
  key->AddValue(std::move(value));
  return result;
}

int32_t KwRegKey::RemoveKey(const KwString& path) {
  KwRegKey* key = FindKey(path);
  if (!key || !key->m_parent) return 0;
  auto& list = key->m_parent->m_children;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == key) {
      list.erase(it);
      return 1;
    }
  return 0;
}

int32_t KwRegKey::RemoveValue(const KwString& path) {
  KwString name;
  KwRegKey* key = Walk(path, false, true, &name);
  if (!key) return 0;
  for (auto it = key->m_values.begin(); it != key->m_values.end(); ++it)
    if (SameName((*it)->name, name)) {
      key->m_values.erase(it);
      return 1;
    }
  return 0;
}

int32_t KwRegKey::SetDword(const KwString& path, uint32_t value) {
  KWREG_VALUE* v = GetOrCreateValue(path, 1);
  if (!v) return 0;
  v->type = KWREG_VALUE::kDword;
  v->number = value;
  return 1;
}

int32_t KwRegKey::SetString(const KwString& path, const KwString& text) {
  KWREG_VALUE* v = GetOrCreateValue(path, 1);
  if (!v) return 0;
  v->type = KWREG_VALUE::kString;
  v->text = text;
  return 1;
}

int32_t KwRegKey::SetBinary(const KwString& path, const void* bytes, int32_t length) {
  if (!bytes) return 0;
  KWREG_VALUE* v = GetOrCreateValue(path, 1);
  if (!v) return 0;
  v->type = KWREG_VALUE::kBinary;
  v->SetBinary(bytes, length);
  return 1;
}

int32_t KwRegKey::GetDword(const KwString& path, uint32_t& out) {
  KWREG_VALUE* v = FindValue(path);
  out = v && v->type == KWREG_VALUE::kDword ? v->number : 0;
  return v && v->type == KWREG_VALUE::kDword;
}

int32_t KwRegKey::GetString(const KwString& path, KwString& out) {
  KWREG_VALUE* v = FindValue(path);
  bool ok = v && v->type == KWREG_VALUE::kString;
  out = ok ? v->text : KwString();
  return ok;
}

int32_t KwRegKey::GetBinary(const KwString& path, std::vector<uint8_t>& out) {
  KWREG_VALUE* v = FindValue(path);
  bool ok = v && v->type == KWREG_VALUE::kBinary && !v->data.empty();
  out = ok ? v->data : std::vector<uint8_t>();
  return ok;
}

int32_t KwRegKey::GetSubKeyNames(std::vector<KwString>& names) const {
  for (auto& c : m_children) names.push_back(c->m_name);
  return 1;
}

int32_t KwRegKey::GetValueNames(std::vector<KwString>& names) const {
  for (auto& v : m_values) names.push_back(v->name);
  return 1;
}

void KwRegKey::Clear() {
  m_values.clear();
  m_children.clear();
}

void KwRegKey::AddValue(std::unique_ptr<KWREG_VALUE> value) { m_values.push_back(std::move(value)); }
void KwRegKey::AddValueCopy(const KWREG_VALUE& value) { m_values.push_back(std::make_unique<KWREG_VALUE>(value)); }
void KwRegKey::AddChild(std::unique_ptr<KwRegKey> key) {
  key->m_parent = this;
  m_children.push_back(std::move(key));
}

// ---- workspace file ------------------------------------------------------------------

void KwRegKey::WriteBlock(KwXmlWrite& w, int d) const {
  w.PrintLine(d, u"<KEY NAME=\"%s\">", XmlEscapeAttr(m_name));
  for (auto& c : m_children) c->WriteBlock(w, d + 1);
  for (auto& v : m_values) {
    KwString flag = v->flag ? KwFormat(u" Flag=\"%u\"", v->flag) : KwString();
    KwString name = XmlEscapeAttr(v->name);
    if (v->type == KWREG_VALUE::kDword) {
      w.PrintLine(d + 1, u"<VALUE TYPE=\"DWORD\" NAME=\"%s\" DATA=\"%u\"%s />", name, v->number, flag);
    } else if (v->type == KWREG_VALUE::kString) {
      w.PrintLine(d + 1, u"<VALUE TYPE=\"STRING\" NAME=\"%s\" DATA=\"%s\"%s />", name, XmlEscapeAttr(v->text), flag);
    } else if (v->type == KWREG_VALUE::kBinary) {
      bool compress = v->data.size() > 128;
      w.PrintLine(d + 1, u"<VALUE TYPE=\"BINARY\" NAME=\"%s\"%s%s>", name, compress ? u" Compress=\"1\"" : u"", flag);
      if (!v->data.empty()) w.WriteBinary(v->data.data(), v->data.size(), compress, KwString(), 64);
      w.PrintLine(d + 1, u"</VALUE>\r\n");
    }
  }
  w.PrintLine(d, u"</KEY>");
}

int32_t KwRegKey::WriteXmlStream(CFile* file) {
  KwXmlWrite w;
  w.SetFile(file);
  w.SetIndentChar(u' ');
  w.SetEncoding(2);
  w.WriteDeclaration();
  w.PrintLine(1, u"<REGISTRY>");
  w.PrintLine(2, u"<ROOTNAME>%s</ROOTNAME>", XmlEscape(m_name));
  w.PrintLine(2, u"<Rev>%d</Rev>", m_revision);
  for (auto& c : m_children) c->WriteBlock(w, 2);
  w.PrintLine(1, u"</REGISTRY>");
  w.WriteLine(0, u"");
  return 1;
}

int32_t KwRegKey::SaveXmlFile(const KwString& path, const KwString&) {
  if (path.empty()) {
    KwSetLastError(kKwErrBadArgument, u"no registry file name");
    return 0;
  }
  // A failed write leaves the old file as it was; the last error says why.
  return KwWriteFileReplacing(path, [this](KwFile& file) { return WriteXmlStream(&file) != 0; }) > 0 ? 1 : 0;
}

int32_t KwRegKey::LoadXmlFile(const KwString& path) {
  if (path.empty()) return 0;
  CMemFile log;
  KwXmlParser parser;
  parser.SetLogFile(&log);
  if (!parser.ParseFile(path)) return 0;
  KwRegKeyFromXml(this, parser.Root());
  return 1;
}

int32_t KwRegKey::LoadXmlBuffer(const uint8_t* bytes, int32_t length) {
  if (!bytes || length <= 0) return 1;
  std::vector<uint8_t> copy(bytes, bytes + length);
  CMemFile log;
  KwXmlParser parser;
  parser.SetLogFile(&log);
  if (parser.ParseBuffer(copy.data(), copy.size())) KwRegKeyFromXml(this, parser.Root());
  return 1;
}

int32_t KwRegKeyFromXml(KwRegKey* k, const COXParserObject* object) {
  if (!object || object->GetType() != kOxElement) return 0;
  auto* e = static_cast<const COXParserElement*>(object);
  KWREG_VALUE scratch;
  scratch.type = KWREG_VALUE::kScratch;
  KwString data;
  uint32_t compress = 0;
  for (size_t i = 0; i < e->NumAttributes(); ++i) {
    const COXAttribute* a = e->GetAttribute(i);
    KwString value = KwXmlGetAttr(a);
    if (value.empty()) continue;
    const KwString& n = a->GetName();
    if (n == u"NAME") scratch.name = value;
    else if (n == u"DATA") data = value;
    else if (n == u"TYPE") {
      if (value == u"DWORD") scratch.type = KWREG_VALUE::kDword;
      else if (value == u"STRING") scratch.type = KWREG_VALUE::kString;
      else if (value == u"BINARY") scratch.type = KWREG_VALUE::kBinary;
    } else if (n == u"Flag") scratch.flag = Low32(value);
    else if (n == u"Compress") compress = Low32(value);
  }
  KwRegKey* t = k;
  if (e->GetName() != u"KEY") {
    if (scratch.type == KWREG_VALUE::kDword) scratch.number = Low32(data);
    else if (scratch.type == KWREG_VALUE::kString) scratch.text = data;
  } else if (!scratch.name.empty() && scratch.name != u"Root") {
    t = k->GetOrCreateKey(scratch.name, 0);
    if (!t) t = k;
  }
  for (size_t i = 0; i < e->NumObjects(); ++i) {
    const COXParserObject* o = e->GetObject(i);
    if (o->GetType() == kOxText || o->GetType() == kOxCData) {
      if (scratch.type == KWREG_VALUE::kBinary) {
        std::vector<uint8_t> bytes = KwXmlGetTextBinary(o, static_cast<int>(compress), KwString());
        if (!bytes.empty()) scratch.data = std::move(bytes);
      }
    } else if (o->GetType() == kOxElement) {
      auto* c = static_cast<const COXParserElement*>(o);
      if (!t->GetParent() && SameName(c->GetName(), u"ROOTNAME")) t->SetName(KwXmlGetText(c).c_str());
      else if (!t->GetParent() && SameName(c->GetName(), u"Rev")) t->SetRevision(KwXmlGetTextInt(c));
      else KwRegKeyFromXml(t, c);
    }
  }
  if (scratch.type == KWREG_VALUE::kDword || scratch.type == KWREG_VALUE::kString ||
      scratch.type == KWREG_VALUE::kBinary)
    k->AddValueCopy(scratch);
  return 1;
}

// ---- registry access -----------------------------------------------------------------

int32_t KwRegistry::ReadKeyValues(std::vector<KwString>& names) {
  return m_current ? m_current->GetValueNames(names) : 0;
}
int32_t KwRegistry::VerifyKey(const KwString& path) { return m_current && m_current->FindKey(path); }
int32_t KwRegistry::VerifyValue(const KwString& name) { return m_current && m_current->FindValue(name); }

int32_t KwRegistry::CreateKey(const KwString& path) {
  if (m_readOnly) return 0;
  KwRegKey* key = m_root->GetOrCreateKey(path, 1);
  if (!key) return 0;
  m_current = key;
  return 1;
}

int32_t KwRegistry::Open(const KwString& path) {
  KwRegKey* key = m_root->FindKey(path);
  if (!key) return 0;
  m_current = key;
  return 1;
}

int32_t KwRegistry::DeleteValue(const KwString& name) { return m_current ? m_current->RemoveValue(name) : 0; }

int32_t KwRegistry::DeleteKey(const KwString& path, int32_t flag) {
  if (m_readOnly || flag) return 0;
  return (m_current ? m_current : m_root)->RemoveKey(path);
}

int32_t KwRegistry::WriteBinary(const KwString& name, const void* bytes, int32_t length) {
  if (m_readOnly || !m_current) return 0;
  return m_current->SetBinary(name, bytes, length);
}

int32_t KwRegistry::WriteQword(const KwString& name, const void* eightBytes) { return WriteBinary(name, eightBytes, 8); }

int32_t KwRegistry::WriteString(const KwString& name, const KwString& text) {
  if (m_readOnly || !m_current) return 0;
  return m_current->SetString(name, text);
}

int32_t KwRegistry::WriteInt(const KwString& name, int32_t value) { return WriteDword(name, static_cast<uint32_t>(value)); }

int32_t KwRegistry::WriteDword(const KwString& name, uint32_t value) {
  if (m_readOnly || !m_current) return 0;
  return m_current->SetDword(name, value);
}

int32_t KwRegistry::ReadBinary(const KwString& name, std::vector<uint8_t>& out) {
  return m_current ? m_current->GetBinary(name, out) : 0;
}

int32_t KwRegistry::ReadQword(const KwString& name, void* eightBytes) {
  std::vector<uint8_t> bytes;
  if (!m_current || !m_current->GetBinary(name, bytes) || bytes.size() != 8) return 0;
  std::memcpy(eightBytes, bytes.data(), 8);
  return 1;
}

int32_t KwRegistry::ReadString(const KwString& name, KwString& out) {
  return m_current ? m_current->GetString(name, out) : 0;
}

int32_t KwRegistry::ReadInt(const KwString& name, uint32_t& out) { return m_current ? m_current->GetDword(name, out) : 0; }

int32_t KwRegistry::ReadSubKeys(std::vector<KwString>& names) {
  return m_current ? m_current->GetSubKeyNames(names) : 0;
}
