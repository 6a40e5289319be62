#include "model/base/VltKeyList.h"

#include <bit>
#include <cstring>
#include <vector>

#include "foundation/KwNumFormat.h"
#include "foundation/KwProfile.h"
#include "foundation/KwSystemInfo.h"
#include "foundation/KwTextCodec.h"
#include "foundation/KwTextUtil.h"
#include "platform/KwBinary.h"
#include "platform/KwFormat.h"
#include "xml/COXParser.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"
#include "platform/KwString.h"

namespace {

constexpr size_t kPairRowSize = 2 * _FILEPTR::kSize;
constexpr char16_t kAbsentMark[] = u"@ @";

// The C library's token splitter: runs of delimiters count as one, leading ones skipped.
class Tokenizer {
 public:
  explicit Tokenizer(KwStringView text) : m_text(text) {}
  bool Next(KwStringView delimiters, KwStringView& token) {
    while (m_pos < m_text.size() && delimiters.find(m_text[m_pos]) != KwStringView::npos) ++m_pos;
    if (m_pos >= m_text.size()) return false;
    const size_t start = m_pos;
    while (m_pos < m_text.size() && delimiters.find(m_text[m_pos]) == KwStringView::npos) ++m_pos;
    token = m_text.substr(start, m_pos - start);
    if (m_pos < m_text.size()) ++m_pos;
    return true;
  }

 private:
  KwStringView m_text;
  size_t m_pos = 0;
};

// The 8 bytes of a double in memory order (little-endian), as letter pairs.
KwString DoubleLetters(double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  KwString letters;
  for (int i = 0; i < 8; ++i) {
    const unsigned byte = unsigned(bits >> (8 * i)) & 0xFFu;
    letters.push_back(char16_t(u'A' + (byte >> 4)));
    letters.push_back(char16_t(u'A' + (byte & 15)));
  }
  return letters;
}

bool SeekTable(CFile& file, int64_t base, int64_t offset, uint64_t tableBytes) {
  if (base < 0 || offset < 0 || offset > INT64_MAX - base) return false;
  if (file.Seek(base + offset, CFile::begin) != base + offset) return false;
  return tableBytes <= VltBytesLeft(file);
}

// Reads a table of `count` rows of two text entries (key, value) at base + offset and the
// texts they point at. The table must fit in the file before anything is allocated.
template <class Entry, class ReadText>
bool ReadPairTable(CFile& file, int32_t count, int64_t offset, int64_t base, VltKeyPairArray& pairs,
                   ReadText readText) {
  if (count <= 0) return false;
  const uint64_t tableBytes = uint64_t(count) * 2 * Entry::kSize;
  if (!SeekTable(file, base, offset, tableBytes)) return false;
  std::vector<uint8_t> bytes(tableBytes);
  if (!VltReadExact(file, bytes.data(), bytes.size())) return false;
  KwBinaryReader in(bytes);
  std::vector<Entry> table(2 * size_t(count));
  for (auto& e : table) e.Read(in);
  pairs.SetSize(count);
  for (size_t i = 0; i < size_t(count); ++i) {
    readText(file, table[2 * i], pairs[intptr_t(i)].key, base, 0u);
    readText(file, table[2 * i + 1], pairs[intptr_t(i)].value, base, 0u);
  }
  return true;
}

}  // namespace

KwString FindKeyValue(const char16_t* key, const VltKeyPairArray& list, const char16_t* def) {
  if (!key || !*key) return {};
  for (const VltKeyPair& pair : list) {
    if (pair.key == key) return pair.value;
  }
  return def ? KwString(def) : KwString();
}

bool SetKeyInList(const char16_t* key, const char16_t* value, VltKeyPairArray& list) {
  if (!key || (!*key && !value)) {
    list.RemoveAll();
    return true;
  }
  if (!*key) return false;
  for (intptr_t i = 0; i < list.GetSize(); ++i) {
    if (list[i].key != key) continue;
    if (value) {
      list[i].value = value;
    } else {
      list.RemoveAt(i);
    }
    return true;
  }
  if (value) list.Add(VltKeyPair{key, value});
  return true;
}

KwString KeyNameStrip(const char16_t* spec) {
  if (!spec) return {};
  KwString key(spec);
  if (!key.empty() && key.back() == u'=') key.pop_back();
  return key;
}

KwString VltKeyListPassPhrase() {
  KwString phrase;
  KwGetProfileString(phrase, u"SystemEnvMgr", u"KeyListPassPhrase", kVltKeyListPassPhraseDefault);
  return phrase.empty() ? KwString(kVltKeyListPassPhraseDefault) : phrase;
}

int32_t VltKeyList::GetKeyInt(const char16_t* key, int32_t def) const {
  const KwString value = GetKey(key);
  return value.empty() ? def : KwWtol(value);
}

void VltKeyList::SetKeyInt(const char16_t* key, int32_t value) { SetKey(key, KwFormat(u"%d", value).c_str()); }

double VltKeyList::GetKeyDouble(const char16_t* key, double def) const {
  const KwString value = GetKey(key);
  if (value.empty()) return def;
  Tokenizer tokens(value);
  KwStringView number, letters;
  if (!tokens.Next(u"()", number)) return def;
  if (tokens.Next(u"()", letters)) {
    const KwString lettersText(letters);
    if (KwHexToBin(lettersText.c_str(), nullptr) == 8) {
      uint8_t bytes[8];
      KwHexToBin(lettersText.c_str(), bytes);
      uint64_t bits = 0;
      for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[i];
      return std::bit_cast<double>(bits);
    }
  }
  return KwWtof(number);
}

void VltKeyList::SetKeyDouble(const char16_t* key, double value) {
  const KwString text = KwFormat(u"%s(%s)", KwFormatDouble(value, 15), DoubleLetters(value));
  SetKey(key, text.c_str());
}

uint32_t VltKeyList::GetKeyColor(const char16_t* key, uint32_t def) const {
  KwString value = GetKey(key);
  if (value.empty()) return def;
  value += u' ';
  Tokenizer tokens(value);
  KwStringView parts[3];
  if (!tokens.Next(u"RGB(,)", parts[0]) || !tokens.Next(u"(,)", parts[1]) || !tokens.Next(u"(,)", parts[2])) {
    return def;
  }
  uint32_t color = 0;
  for (int i = 0; i < 3; ++i) color |= (uint32_t(KwWtol(parts[i])) & 0xFFu) << (8 * i);
  return color;
}

void VltKeyList::SetKeyColor(const char16_t* key, uint32_t color) {
  const KwString text =
      KwFormat(u"RGB(%d,%d,%d)", int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
  SetKey(key, text.c_str());
}

KwString VltKeyList::GetKeyDecrypted(const char16_t* key, const char16_t* def) const {
  const KwString value = FindKeyValue(key, m_pairs, kAbsentMark);
  if (value == kAbsentMark) return def ? KwString(def) : KwString();
  const std::string phrase = KwUtf16ToUtf8(VltKeyListPassPhrase());
  KwString plain;
  KwDecodeKeyed(plain, value.c_str(), phrase.c_str());
  return plain;
}

void VltKeyList::SetKeySpec(const char16_t* spec, const char16_t* value, KwString& memo) {
  const KwString key = KeyNameStrip(spec);
  SetKey(key.c_str(), value);
  KwPropTextSet(spec, value, memo);
}

int VltKeyList::ReadKeyListXml(const COXParserObject* object) {
  if (!object || object->GetType() != kOxElement) return 0;
  const auto* element = static_cast<const COXParserElement*>(object);
  const KwString& name = element->GetName();
  if (name.empty()) return 0;
  if (KwAsciiEqualNoCase(name, u"[Root]") || KwAsciiEqualNoCase(name, u"VltKeyList")) {
    for (size_t i = 0; i < element->NumObjects(); ++i) {
      const COXParserObject* child = element->GetObject(i);
      if (child && child->GetType() == kOxElement) ReadKeyListXml(child);
    }
    return 1;
  }
  if (!KwAsciiEqualNoCase(name, u"VltKeyListKey")) return 1;
  KwString value;
  if (!KwXmlGetTextMultiline(element, value)) value = KwXmlGetText(element);
  KwString key;
  for (size_t i = 0; i < element->NumAttributes(); ++i) {
    const COXAttribute* attribute = element->GetAttribute(i);
    if (attribute->GetName() == u"Key") key = KwXmlGetAttr(attribute);
    if (attribute->GetName() == u"Value") value = KwXmlGetAttr(attribute);
  }
  if (!key.empty()) m_pairs.Add(VltKeyPair{std::move(key), std::move(value)});
  return 1;
}

int VltKeyList::WriteKeyListXml(KwXmlWrite& writer, int depth) const {
  writer.PrintLine(depth, u"<VltKeyList>");
  for (const VltKeyPair& pair : m_pairs) {
    const KwString key = XmlEscapeAttr(pair.key);
    if (pair.value.find(u'\n') == KwString::npos) {
      writer.PrintLine(depth + 1, u"<VltKeyListKey Key=\"%s\">%s</VltKeyListKey>", key, XmlEscape(pair.value));
    } else {
      writer.PrintLine(depth + 1, u"<VltKeyListKey Key=\"%s\">", key);
      writer.WriteCData(depth + 1, pair.value);
      writer.PrintLine(depth + 1, u"</VltKeyListKey>");
    }
  }
  writer.PrintLine(depth, u"</VltKeyList>");
  return 1;
}

bool VltKeyList::WriteKeyPairsSection(CFile& file, _FILEPTR& entry, int64_t base) const {
  entry.count = 0;
  entry.reserved = 0;
  if (m_pairs.IsEmpty()) return false;
  const size_t count = size_t(m_pairs.GetSize());
  const int64_t tableStart = int64_t(file.GetPosition());
  std::vector<_FILEPTR> table(2 * count);
  KwBinaryWriter zeros;
  zeros.WriteZeros(count * kPairRowSize);
  VltWriteBuffer(file, zeros);
  for (size_t i = 0; i < count; ++i) {
    WriteSectionString(file, table[2 * i], m_pairs[intptr_t(i)].key, base, 0);
    WriteSectionString(file, table[2 * i + 1], m_pairs[intptr_t(i)].value, base, 0);
  }
  const int64_t end = int64_t(file.GetPosition());
  KwBinaryWriter rows;
  for (const _FILEPTR& e : table) e.Write(rows);
  file.Seek(tableStart, CFile::begin);
  VltWriteBuffer(file, rows);
  file.Seek(end, CFile::begin);
  entry.count = int32_t(count);
  entry.offset = tableStart - base;
  entry.size = end - tableStart;
  return true;
}

bool VltKeyList::ReadKeyPairsSection(CFile& file, const _FILEPTR& entry, int64_t base) {
  return ReadPairTable<_FILEPTR>(file, entry.count, entry.offset, base, m_pairs, ReadSectionString);
}

bool VltKeyList::ReadKeyPairsSectionV6(CFile& file, const _FILEPTR_S& entry, int64_t base) {
  return ReadPairTable<_FILEPTR_S>(file, entry.count, entry.offset, base, m_pairs, ReadSectionStringV6Key7);
}
