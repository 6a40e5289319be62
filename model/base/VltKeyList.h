#pragma once
// The list of text keys with text values that every persistent model object carries, so
// that the subsystems can keep small settings of an object (options, connection settings,
// marks) without widening its file formats. Keys are compared exactly; insertion order is
// kept. Beside the list-level functions are the typed accessors, the XML form
// (<VltKeyList>) and the container section that the object's body writer stores it in.
// VltBase holds one VltKeyList and forwards its key operations to it.
//
// Value forms of the typed setters: integers "%d"; doubles "%s(%s)" (the decimal text with
// 15 decimals, then the 8 bytes of the double as letter pairs 'A'+high, 'A'+low, which
// read back bit for bit); colours "RGB(%d,%d,%d)"; enciphered texts by KwEncodeKeyed.
//
// Container section: a table of count x 48 bytes (two 24-byte text entries per pair: key,
// then value) followed by the texts, each an int32 unit count and UTF-16LE units; the
// object's directory entry says where the table is (count = number of pairs).
#include <cstdint>

#include "foundation/KwArray.h"
#include "model/base/VltSection.h"
#include "platform/CFile.h"
#include "platform/KwString.h"

class COXParserObject;
class KwXmlWrite;

struct VltKeyPair {
  KwString key;
  KwString value;
  bool operator==(const VltKeyPair&) const = default;
};

using VltKeyPairArray = KwArray<VltKeyPair>;

// The value of the first pair whose key equals `key`; `def` (empty for null) when none
// does; empty for a null or empty key.
KwString FindKeyValue(const char16_t* key, const VltKeyPairArray& list, const char16_t* def);
// Null key, or empty key with a null value: empties the list (true). Empty key with a
// value: false, nothing changes. Otherwise the first pair with the key gets the value
// (a null value removes that pair), or a new pair is appended (a null value adds nothing).
bool SetKeyInList(const char16_t* key, const char16_t* value, VltKeyPairArray& list);
// The key spec without a trailing "="; empty for null.
KwString KeyNameStrip(const char16_t* spec);

// The built-in pass phrase of enciphered values. A deployment may change it with the
// setting "KeyListPassPhrase" in section "SystemEnvMgr"; values written under one pass
// phrase read back only under the same one.
inline constexpr char16_t kVltKeyListPassPhraseDefault[] = u"@ZorvDen::HolmWiskaTrunvel@";
KwString VltKeyListPassPhrase();

class VltKeyList {
 public:
  const VltKeyPairArray& GetPairs() const { return m_pairs; }
  VltKeyPairArray& Pairs() { return m_pairs; }
  intptr_t GetCount() const { return m_pairs.GetSize(); }
  void RemoveAll() { m_pairs.RemoveAll(); }

  KwString GetKey(const char16_t* key, const char16_t* def = nullptr) const { return FindKeyValue(key, m_pairs, def); }
  bool SetKey(const char16_t* key, const char16_t* value) { return SetKeyInList(key, value, m_pairs); }
  // The default for an empty or absent value; else the value's leading decimal integer
  // (0 when it does not begin with one).
  int32_t GetKeyInt(const char16_t* key, int32_t def) const;
  void SetKeyInt(const char16_t* key, int32_t value);
  // Letters win over the decimal text when they give exactly 8 bytes; a value written by
  // hand as plain decimal text reads too.
  double GetKeyDouble(const char16_t* key, double def) const;
  void SetKeyDouble(const char16_t* key, double value);
  // "RGB(r,g,b)" or "r,g,b" (each part masked to 8 bits) as 0x00BBGGRR; the default when
  // the value has fewer than three parts.
  uint32_t GetKeyColor(const char16_t* key, uint32_t def) const;
  void SetKeyColor(const char16_t* key, uint32_t color);
  // The value deciphered with the pass phrase; the default (empty for null) when the key is
  // absent or its value is "@ @".
  KwString GetKeyDecrypted(const char16_t* key, const char16_t* def) const;
  // Sets the key named by `spec` ("Name=" sets "Name") and keeps the memo's line
  // key spec + value + CR LF in step (all lines of the key spec removed; a null value adds none).
  void SetKeySpec(const char16_t* spec, const char16_t* value, KwString& memo);
  // The list becomes a copy of `list`.
  void SetKeyList(const VltKeyPairArray& list) { m_pairs = list; }

  // The XML form: reads <VltKeyList> (or the pseudo-root "[Root]") and its <VltKeyListKey>
  // children, appending pairs without looking for existing keys; 0 for a non-element or an
  // element without a name.
  int ReadKeyListXml(const COXParserObject* object);
  int WriteKeyListXml(KwXmlWrite& writer, int depth) const;

  // The container section at the file's position. An empty list writes nothing (false)
  // and leaves the entry's count 0. Write failures throw CFileException.
  bool WriteKeyPairsSection(CFile& file, _FILEPTR& entry, int64_t base) const;
  // A count of 0 or less leaves the list as it is (false). A table that runs past the end
  // of the file is refused (false, list unchanged); texts that cannot be read are empty.
  bool ReadKeyPairsSection(CFile& file, const _FILEPTR& entry, int64_t base);
  // The older form: a 16-byte entry and 32-byte pair rows of compact text entries.
  bool ReadKeyPairsSectionV6(CFile& file, const _FILEPTR_S& entry, int64_t base);

 private:
  VltKeyPairArray m_pairs;
};
