#pragma once
// The in-memory registry tree that holds the window layout state (toolbars, panes,
// customisations) in place of the system registry, and its workspace file (".wks"): an
// XML "REGISTRY" document of "KEY" and "VALUE" elements. Keys the program does not
// understand are kept and written back unchanged.
//
// It lives with the XML library because it reads and writes XML through it.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/KwString.h"

class CFile;
class COXParserObject;
class KwXmlWrite;

struct KWREG_VALUE {
  enum : int32_t { kScratch = -1, kUnset = 0, kDword = 1, kString = 2, kBinary = 3 };
  KWREG_VALUE();
  KWREG_VALUE(const KWREG_VALUE& other);
  KWREG_VALUE& operator=(const KWREG_VALUE& other);
  // Copies the bytes (a null pointer or a length <= 0 drops the data).
  void SetBinary(const void* bytes, int32_t length);

  int32_t serial;
  KwString name;
  int32_t type = kUnset;
  uint32_t number = 0;
  KwString text;
  std::vector<uint8_t> data;
  uint32_t flag = 0;
};

class KwRegKey {
 public:
  KwRegKey();
  virtual ~KwRegKey();
  KwRegKey(const KwRegKey&) = delete;
  KwRegKey& operator=(const KwRegKey&) = delete;

  KwRegKey* FindKey(const KwString& path);
  KWREG_VALUE* FindValue(const KwString& path);
  KwRegKey* GetOrCreateKey(const KwString& path, int32_t existing);
  KWREG_VALUE* GetOrCreateValue(const KwString& path, int32_t existing);
  int32_t RemoveKey(const KwString& path);
  int32_t RemoveValue(const KwString& path);
  int32_t SetDword(const KwString& path, uint32_t value);
  int32_t SetString(const KwString& path, const KwString& text);
  int32_t SetBinary(const KwString& path, const void* bytes, int32_t length);
  int32_t GetDword(const KwString& path, uint32_t& out);
  int32_t GetString(const KwString& path, KwString& out);
  int32_t GetBinary(const KwString& path, std::vector<uint8_t>& out);
  int32_t GetSubKeyNames(std::vector<KwString>& names) const;
  int32_t GetValueNames(std::vector<KwString>& names) const;
  void Clear();
  void AddValue(std::unique_ptr<KWREG_VALUE> value);
  void AddValueCopy(const KWREG_VALUE& value);
  void AddChild(std::unique_ptr<KwRegKey> key);
  void SetName(const char16_t* name) { m_name = name ? name : u""; }
  void SetRevision(int32_t revision) { m_revision = revision; }
  void SetParent(KwRegKey* parent) { m_parent = parent; }
  const KwString& GetName() const { return m_name; }
  int32_t GetRevision() const { return m_revision; }
  KwRegKey* GetParent() const { return m_parent; }
  size_t GetChildCount() const { return m_children.size(); }
  size_t GetValueCount() const { return m_values.size(); }

  int32_t LoadXmlFile(const KwString& path);
  int32_t LoadXmlBuffer(const uint8_t* bytes, int32_t length);
  // Writes "<path>-" and moves it over the workspace file; 0 when either step fails.
  int32_t SaveXmlFile(const KwString& path, const KwString& unused = {});
  int32_t WriteXmlStream(CFile* file);

 private:
  friend int32_t KwRegKeyFromXml(KwRegKey* key, const COXParserObject* object);
  KwRegKey* Walk(const KwString& path, bool create, bool existingLast, KwString* last);
  void WriteBlock(KwXmlWrite& writer, int depth) const;

  int32_t m_serial;
  std::vector<std::unique_ptr<KWREG_VALUE>> m_values;
  std::vector<std::unique_ptr<KwRegKey>> m_children;
  KwRegKey* m_parent = nullptr;
  KwString m_name;
  int32_t m_revision = 0;
};

int32_t KwRegKeyFromXml(KwRegKey* key, const COXParserObject* object);

// The process-wide root key "Root" (revision 1): the Runtime's when one exists (added at
// its place in the start-up order by KwRegistryStartup), else one kept for the process.
KwRegKey& KwRegRoot();

class Runtime;
// Adds the registry tree's root to the Runtime (the start-up sequence's registry-tree slot).
void KwRegistryStartup(Runtime& runtime);

// The registry access of the window layout code, answered from the tree.
class KwRegistry {
 public:
  explicit KwRegistry(bool readOnly = false, KwRegKey* root = nullptr)
      : m_readOnly(readOnly), m_root(root ? root : &KwRegRoot()) {}
  virtual ~KwRegistry() = default;

  int32_t ReadKeyValues(std::vector<KwString>& names);
  int32_t VerifyKey(const KwString& path);
  int32_t VerifyValue(const KwString& name);
  int32_t CreateKey(const KwString& path);
  int32_t Open(const KwString& path);
  void Close() { m_current = nullptr; }
  int32_t DeleteValue(const KwString& name);
  int32_t DeleteKey(const KwString& path, int32_t flag = 0);
  int32_t WriteBinary(const KwString& name, const void* bytes, int32_t length);
  int32_t WriteQword(const KwString& name, const void* eightBytes);
  int32_t WriteString(const KwString& name, const KwString& text);
  int32_t WriteInt(const KwString& name, int32_t value);
  int32_t WriteDword(const KwString& name, uint32_t value);
  int32_t ReadBinary(const KwString& name, std::vector<uint8_t>& out);
  int32_t ReadQword(const KwString& name, void* eightBytes);
  int32_t ReadString(const KwString& name, KwString& out);
  int32_t ReadInt(const KwString& name, uint32_t& out);
  int32_t ReadSubKeys(std::vector<KwString>& names);

 private:
  bool m_readOnly;
  KwRegKey* m_root;
  KwRegKey* m_current = nullptr;
};
