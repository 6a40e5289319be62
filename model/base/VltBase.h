#pragma once
// The persistent base object of the map model. Every layer, attribute database, image,
// height mesh, project, rendering-parameter set and smaller model object derives from it:
// it gives the object an identity (a run-time id and the id of its owner project), a name,
// a file binding (path, working copy, lock file, password, generation), a modified state
// with a process-wide change serial, time stamps, a memo, a key/value list, attached data
// blocks, named blobs and texts, an extra XML tree, an object script, sign records, access
// levels and a link mode. Its virtual operations are the contract the subclasses fill in:
// the binary body, the XML element and the file lifecycle built on them.
//
// The body sections that the base part of every object writes into its container file are
// declared here too (their code is in VltBaseSections.cpp); the file lifecycle operations
// are in VltBaseFile.cpp.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "foundation/KwClassRegistry.h"
#include "foundation/KwIdRegistry.h"
#include "model/base/VltKeyList.h"
#include "model/base/VltSection.h"
#include "platform/CFile.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

class COXParserElement;
class KwFile;
class KwMemFile;
class KwProgress;
class KwXmlObject;
class KwXmlWrite;
class VltBaseParser;
class VltMgr;
class VltSignList;

// ---- model events ------------------------------------------------------------------------

// The hook that receives model events: (event code, object id, owner id or detail, event
// level, value 1, value 2) -> result.
using VltModelEventHook = int64_t (*)(int32_t code, int32_t objectId, int32_t detail, int32_t level, int64_t value1,
                                      int64_t value2);

// Calls the hook when one is installed and the current notification level is above 0 and
// at least the event level; 0 otherwise.
int64_t NotifyModelEvent(int32_t code, int32_t objectId, int32_t detail, int32_t level, int64_t value1, int64_t value2);
int64_t NotifyModelEvent33(int32_t objectId, int32_t detail, int64_t value1, int64_t value2);
int64_t NotifyModelEvent35(int32_t objectId, int32_t detail, int64_t value1, int64_t value2);
int64_t NotifyModelEvent41(int32_t objectId, int32_t detail, int64_t value1, int64_t value2);
// Saves the current level and makes `level` current; every file reader pushes 0 for the
// length of a read so that no event is delivered while an object loads.
void NotifyLevelPush(int32_t level);
// Restores the last saved level; nothing when none is saved.
void NotifyLevelPop();
int32_t NotifyLevelCurrent();
// Installs (or, with null, removes) the hook; the previous hook is returned. Nothing in the
// program installs one; tools and tests may.
VltModelEventHook VltSetModelEventHook(VltModelEventHook hook);

// Scope pair of NotifyLevelPush / NotifyLevelPop.
class VltNotifyLevelScope {
 public:
  explicit VltNotifyLevelScope(int32_t level) { NotifyLevelPush(level); }
  ~VltNotifyLevelScope() { NotifyLevelPop(); }
  VltNotifyLevelScope(const VltNotifyLevelScope&) = delete;
  VltNotifyLevelScope& operator=(const VltNotifyLevelScope&) = delete;
};

// ---- owner lookups -----------------------------------------------------------------------

// How a model object finds its owner project by id. The project manager implements it and
// hands it to the Runtime's VltOwnerLookups at start-up; without it every owner is none.
class VltOwnerLookup {
 public:
  virtual ~VltOwnerLookup() = default;
  // The project registered under the run-time id, or null.
  virtual VltMgr* FromId(uint32_t id) = 0;
  // The project's path, else its current file path: the base its objects' relative file
  // paths resolve against (linked objects); empty when there is none.
  virtual KwString GetBasePath(uint32_t id) {
    (void)id;
    return {};
  }
};

// The Runtime service through which the lookup is installed (the model's start-up adds it).
class VltOwnerLookups {
 public:
  void SetProjectLookup(VltOwnerLookup* lookup) { m_projects = lookup; }
  VltOwnerLookup* GetProjectLookup() const { return m_projects; }

 private:
  VltOwnerLookup* m_projects = nullptr;  // not owned
};

// The project under the id through the installed lookup; null for id 0, without a Runtime
// or without a lookup.
VltMgr* VltFindProject(uint32_t id);

// ---- the base object ---------------------------------------------------------------------

// Current local time as an automation date (days since 1899-12-30).
DATE VltNowDate();
// Seconds since 1970-01-01 UTC.
int64_t VltNowSeconds();

// Fixed layouts of the base sections (see VltBaseSections.cpp).
inline constexpr int32_t kVltScriptHeaderSize = 160;
inline constexpr int32_t kVltScriptHeaderSizeV6 = 128;
inline constexpr int32_t kVltLevelBlockSize = 148;
// Required level of every access after a level block that fails its digest.
inline constexpr uint8_t kVltDamagedLevel = 200;

// The built-in pass phrase of the access-level block. Files of another origin read only
// when theirs is the same; a deployment may set "LevelBlockPassPhrase" in "SystemEnvMgr".
inline constexpr char kVltLevelPassPhraseDefault[] = "Vl7#Acc.Lv!q2Zm";
std::string VltLevelPassPhrase();

// The 160-byte (and older 128-byte) script section headers: the size field set, the rest 0.
void ScriptSectionHeaderInit(uint8_t (&header)[kVltScriptHeaderSize]);
void ScriptSectionHeaderInitV6(uint8_t (&header)[kVltScriptHeaderSizeV6]);

class VltBase : public KwObject, public KwIdObject {
 public:
  static constexpr uint32_t kSchema = 0xFFFF;
  // Link modes.
  static constexpr int32_t kLinkNone = 0, kLinkNotLoaded = 1, kLinkLoaded = 2, kLinkLoading = 3;

  VltBase();
  ~VltBase() override;
  VltBase(const VltBase&) = delete;
  VltBase& operator=(const VltBase&) = delete;

  static const KwRuntimeClass& ClassVltBase();
  static std::unique_ptr<KwObject> CreateObject();

  // ---- virtual operations, in slot order ----
  virtual const KwRuntimeClass& GetRuntimeClass() const;
  virtual VltMgr* GetOwner() const;
  virtual void SetOwner(const VltBase* owner);
  virtual void SetOwnerId(uint32_t id);
  void SetId(uint32_t id) override;
  uint32_t GetId() const override;
  virtual KwString GetPathName();
  virtual void SetPathName(KwStringView path);
  virtual void MakePathAbsolute(KwStringView base);
  virtual void MakePathRelative(KwStringView base);
  virtual KwString GetTempPathName() const;
  virtual KwString GetRawPathName() const;
  virtual KwString GetName() const;
  virtual void SetName(const char16_t* text);
  // The password in the multibyte code page, terminated; its length (0 for none).
  virtual int32_t GetPasswordA(char* buffer, int32_t size) const;
  virtual KwString GetPassword() const;
  virtual void SetPassword(const char16_t* text, int32_t kind);
  virtual int32_t GetPasswordKind() const;
  virtual bool IsNoFile() const;
  virtual void SetNoFile(int32_t flag);
  virtual bool SetSourceFile(const char16_t* path);
  virtual bool IsSourceFileChanged(KwStringView path) const;
  virtual bool IsModified() const;
  virtual void SetModified(int32_t flag);
  virtual void ClearModified();
  virtual uint32_t GetChangeSerial() const;
  virtual int64_t GetModifyTime() const;
  virtual void SetModifyTime(int64_t seconds);
  virtual int32_t GetUserValue() const;
  virtual void SetUserValue(int32_t value);
  virtual bool IsAllowedA(uint8_t level) const;
  virtual bool IsAllowedB(uint8_t level) const;
  virtual void SetAllowedA(uint8_t level, int32_t allow);
  virtual void SetAllowedB(uint8_t level, int32_t allow);
  virtual int32_t GetDenyFlags() const;
  virtual void SetDenyFlags(uint8_t level, int32_t flags);
  virtual bool CheckLevel0(uint8_t level) const;
  virtual bool CheckLevel1(uint8_t level) const;
  virtual bool CheckLevel2(uint8_t level) const;
  virtual bool CheckLevel3(uint8_t level) const;
  virtual bool Lock(int32_t mode);
  virtual void Unlock();
  virtual int32_t GetLockMode(int32_t always) const;
  virtual void SetLockModeValue(int32_t mode);
  virtual int32_t GetLockModeValue() const;
  virtual int32_t GetStatus() const;
  virtual void SetStatus(int32_t status);
  virtual bool AddSign(int64_t time, int32_t forceNew);
  virtual bool ReadBody(CFile& file, int32_t* error, KwProgress* progress);
  virtual bool WriteBody(CFile& file, int32_t* error, KwProgress* progress);
  virtual bool LoadFile(const KwString& path, int32_t* error, KwProgress* progress);
  virtual bool SaveFile(const KwString& path, int32_t* error, KwProgress* progress);
  virtual bool SaveFileAs(const KwString& path, int32_t* generation, int32_t flags, int32_t* error,
                          KwProgress* progress);
  virtual bool SaveWorkingCopy(const KwString& path, int32_t* error, KwProgress* progress);
  virtual void XmlBeginChild(const COXParserElement* element, VltBaseParser* parser);
  virtual int32_t ReadXmlElement(const COXParserElement* element, VltBaseParser* parser);
  virtual void XmlEndChild(const COXParserElement* element, VltBaseParser* parser);
  virtual void XmlEndObject(VltBaseParser* parser);
  virtual bool ReadXmlFileStream(CFile& file, int64_t length, KwProgress* progress, KwFile* log);
  virtual bool ReadXmlFilePath(const KwString& path, int32_t* error, KwProgress* progress, KwFile* log);
  virtual bool WriteXmlElement(KwXmlWrite& writer, int32_t depth, KwProgress* progress);
  virtual bool SaveXmlFile(const KwString& path, int32_t* error, KwProgress* progress, int32_t flags);
  virtual int32_t GetLinkMode() const;
  virtual void SetLinkMode(int32_t mode);
  // A placeholder for a linked file that was not read (missing, or not approved): it holds
  // nothing of the file, so no save ever writes it over the file its path names.
  void SetLinkUnread(bool unread) { m_linkUnread = unread; }
  bool IsLinkUnread() const { return m_linkUnread; }
  virtual bool LoadLinked(int32_t ignored, KwProgress* progress);
  virtual bool IsReadOnly() const;
  virtual void SetReadOnly(int32_t flag);
  virtual bool WriteFile(const KwString& path, int32_t flags, int32_t* error, KwProgress* progress);
  // The signed form (VltSignedFile.cpp): the body enciphered under the password, the sign
  // records and the digest of the plain body behind it.
  virtual bool WriteSignedFile(const KwString& path, int32_t flags, int32_t* error, KwProgress* progress);
  // 0 not signed, -1 no password, -2 sign records unreadable (wrong password), -3 no
  // temporary file, -4 body digest mismatch (error 1015); else the body reader's result.
  virtual int32_t ReadSignedFile(CFile* file, const char16_t* password, int32_t flags, int32_t* error,
                                 KwProgress* progress);

  // ---- plain operations ----
  KwString GetCurrentFilePath() const { return m_currentPath; }
  void SetCurrentFilePath(KwStringView path) { m_currentPath = KwString(path); }
  int32_t GetFormatVersion() const { return m_formatVersion; }
  void SetFormatVersion(int32_t version) { m_formatVersion = version; }
  int32_t GetGeneration() const { return m_generation; }
  void SetGeneration(int32_t generation) { m_generation = generation; }
  KwString GetMemo() const { return m_memo; }
  void SetMemo(KwStringView memo) { m_memo = KwString(memo); }
  uint32_t GetOwnerId() const { return m_ownerId; }
  // Puts back a change serial noted before an operation that must leave no trace
  // (duplication writes the object and restores its modified state).
  void RestoreChangeSerial(uint64_t serial) { m_changeSerial = serial; }

  DATE GetTimeStamp(int index) const { return index >= 0 && index < 4 ? m_timeStamps[size_t(index)] : 0; }
  void SetTimeStamp(int index, DATE date);
  void StampCreated(DATE date) { SetTimeStamp(0, date); }
  void StampRead(DATE date) { SetTimeStamp(1, date); }
  void StampWritten(DATE date) { SetTimeStamp(2, date); }

  // Attached data under integer ids; the object owns the memory files.
  void SetAttachedFile(int32_t id, std::unique_ptr<KwMemFile> file);
  KwMemFile* GetAttachedFile(int32_t id) const;
  // Named blobs and texts: a name is valid when it is not empty and begins at or above 32.
  void SetNamedBlob(KwStringView name, std::unique_ptr<KwMemFile> file);
  KwMemFile* GetNamedBlob(KwStringView name) const;
  void SetNamedText(KwStringView name, const char16_t* text);
  bool GetNamedText(KwStringView name, KwString& out) const;
  // Related objects' ids under names (not owned) and objects deleted with this one.
  void SetNamedId(KwStringView name, uint32_t id) { m_namedIds[KwString(name)] = id; }
  uint32_t GetNamedId(KwStringView name) const;
  void SetNamedObject(KwStringView name, std::unique_ptr<KwObject> object);
  KwObject* GetNamedObject(KwStringView name) const;

  void SetXmlObject(std::unique_ptr<KwXmlObject> tree);
  KwXmlObject* GetXmlObject() const { return m_xmlObject.get(); }
  void SetSignList(const VltSignList& list);
  VltSignList* GetSignList() const { return m_signList.get(); }

  void SetScriptText(const char16_t* text, int32_t flags);
  const KwString& GetScriptText() const { return m_scriptText; }
  int32_t GetScriptFlags() const { return m_scriptFlags; }
  int32_t GetScriptValue(int32_t key) const;
  void SetScriptValue(int32_t key, int32_t value);
  // The external script file: when linked, the script section writes the text there; a
  // link whose file was not read (kScriptLinkUnread) keeps its path and leaves the file alone
  // until the text is changed.
  static constexpr int32_t kScriptLinkUnread = 2;
  void SetScriptFile(KwStringView path, int32_t linked) {
    m_scriptPath = KwString(path);
    m_scriptLinked = linked;
  }
  const KwString& GetScriptFilePath() const { return m_scriptPath; }
  int32_t IsScriptLinked() const { return m_scriptLinked; }

  uint8_t GetRequiredLevel(int index) const { return index >= 0 && index < 4 ? m_levels[size_t(index)] : 0; }
  uint8_t GetRequiredLevel3() const { return m_levels[3]; }
  int32_t GetLevelWord() const { return m_levelWord; }
  // Sets the levels that the access-level block stores (the project and database editors).
  void SetRequiredLevels(const std::array<uint8_t, 4>& levels, int32_t word) {
    m_levels = levels;
    m_levelWord = word;
  }

  // ---- key list ----
  const VltKeyList& GetKeyList() const { return m_keys; }
  KwString GetKey(const char16_t* key, const char16_t* def = nullptr) const { return m_keys.GetKey(key, def); }
  bool SetKey(const char16_t* key, const char16_t* value) { return m_keys.SetKey(key, value); }
  int32_t GetKeyInt(const char16_t* key, int32_t def) const { return m_keys.GetKeyInt(key, def); }
  void SetKeyInt(const char16_t* key, int32_t value) { m_keys.SetKeyInt(key, value); }
  double GetKeyDouble(const char16_t* key, double def) const { return m_keys.GetKeyDouble(key, def); }
  void SetKeyDouble(const char16_t* key, double value) { m_keys.SetKeyDouble(key, value); }
  uint32_t GetKeyColor(const char16_t* key, uint32_t def) const { return m_keys.GetKeyColor(key, def); }
  void SetKeyColor(const char16_t* key, uint32_t color) { m_keys.SetKeyColor(key, color); }
  KwString GetKeyDecrypted(const char16_t* key, const char16_t* def) const { return m_keys.GetKeyDecrypted(key, def); }
  void SetKeySpec(const char16_t* spec, const char16_t* value) { m_keys.SetKeySpec(spec, value, m_memo); }
  void SetKeyList(const VltKeyPairArray& list) { m_keys.SetKeyList(list); }
  int ReadKeyListXml(const COXParserObject* object) { return m_keys.ReadKeyListXml(object); }
  int WriteKeyListXml(KwXmlWrite& writer, int depth) const { return m_keys.WriteKeyListXml(writer, depth); }
  bool WriteKeyPairsSection(CFile& file, _FILEPTR& entry, int64_t base) const {
    return m_keys.WriteKeyPairsSection(file, entry, base);
  }
  bool ReadKeyPairsSection(CFile& file, const _FILEPTR& entry, int64_t base) {
    return m_keys.ReadKeyPairsSection(file, entry, base);
  }
  bool ReadKeyPairsSectionV6(CFile& file, const _FILEPTR_S& entry, int64_t base) {
    return m_keys.ReadKeyPairsSectionV6(file, entry, base);
  }

  // ---- body sections ----
  // Writers: 1 when they wrote the section, 0 when there was nothing to write. Readers of
  // the row tables: the number of entries read.
  int WriteAttachedSection(CFile& file, _FILEPTR& entry, int64_t base) const;
  int ReadAttachedSection(CFile& file, const _FILEPTR& entry, int64_t base);
  int WriteNamedBlobSection(CFile& file, _FILEPTR& entry, int64_t base) const;
  int ReadNamedBlobSection(CFile& file, const _FILEPTR& entry, int64_t base);
  int WriteNamedTextSection(CFile& file, _FILEPTR& entry, int64_t base) const;
  int ReadNamedTextSection(CFile& file, const _FILEPTR& entry, int64_t base);
  int WriteXmlObjectSection(CFile& file, _FILEPTR& entry, int64_t base) const;
  int ReadXmlObjectSection(CFile& file, const _FILEPTR& entry, int64_t base);
  // At the file's position; the caller records position and length in its own entry.
  int WriteScriptSection(CFile& file);
  // `mayRead` (base path, resolved path), when given, decides whether a linked script file is
  // read at all.
  int ReadScriptSection(CFile& file, const char16_t* basePath, KwString* storedPath, bool resolve,
                        bool (*mayRead)(const KwString&, const KwString&) = nullptr);
  int WriteLevelBlock(CFile& file, _FILEPTR& entry, int64_t base) const;
  int ReadLevelBlock(CFile& file, const _FILEPTR& entry, int64_t base);
  // The older form with 16-byte entries and rows.
  int ReadBlobsSectionV6(CFile& file, const _FILEPTR_S& entry, int64_t base);
  int ReadNamedBlobSectionV6(CFile& file, const _FILEPTR_S& entry, int64_t base);
  int ReadNamedTextSectionV6(CFile& file, const _FILEPTR_S& entry, int64_t base);
  int ReadScriptSectionV6(CFile& file);

 protected:
  // The object's own id field, for subclasses that register in their family's registry.
  void RegisterIn(KwIdFamily family);
  void UnregisterFrom(KwIdFamily family);
  // Takes another object's change serial (a copy made equal to its source).
  void CopyChangeSerial(const VltBase& source) { m_changeSerial = source.m_changeSerial; }

 private:
  struct NameLess {
    bool operator()(const KwString& a, const KwString& b) const { return a < b; }
  };

  KwString m_name;
  KwString m_sourcePath;
  uint64_t m_sourceTime = 0;
  int32_t m_modified = 0;
  int32_t m_noFile = 0;
  int32_t m_lockMode = 0;
  std::unique_ptr<KwFile> m_lockFile;
  int32_t m_formatVersion = 700;
  int32_t m_generation = 0;
  KwString m_path;
  KwString m_currentPath;
  KwString m_workingCopyPath;
  KwString m_password;
  int32_t m_passwordKind = 0;
  uint32_t m_id = 0;
  uint32_t m_ownerId = 0;
  int32_t m_status = 1;
  int32_t m_denyFlags = 0;
  std::map<int32_t, std::unique_ptr<KwMemFile>> m_attached;
  std::map<KwString, std::unique_ptr<KwMemFile>, NameLess> m_namedBlobs;
  std::map<KwString, KwString, NameLess> m_namedTexts;
  uint64_t m_changeSerial = 0;
  int64_t m_modifyTime = 0;
  int32_t m_userValue = 0;
  std::array<DATE, 4> m_timeStamps{};
  KwString m_memo;
  VltKeyList m_keys;
  std::unique_ptr<KwXmlObject> m_xmlObject;
  std::unique_ptr<VltSignList> m_signList;
  int32_t m_scriptLinked = 0;
  KwString m_scriptPath;
  KwString m_scriptText;
  int32_t m_scriptFlags = 0;
  std::map<int32_t, int32_t> m_scriptValues;
  std::array<uint8_t, 4> m_levels{};
  int32_t m_levelWord = 0;
  int32_t m_linkMode = 0;
  bool m_linkUnread = false;
  int32_t m_readOnly = 0;
  std::map<KwString, uint32_t, NameLess> m_namedIds;
  std::map<KwString, std::unique_ptr<KwObject>, NameLess> m_namedObjects;

  friend class VltBaseSectionAccess;
};
