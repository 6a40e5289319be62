#include "model/base/VltBase.h"

#include <chrono>
#include <ctime>
#include <vector>

#include "foundation/KwCharClass.h"
#include "foundation/KwCodePage.h"
#include "foundation/KwDirectory.h"
#include "foundation/KwFile.h"
#include "foundation/KwPath.h"
#include "model/base/VltSign.h"
#include "platform/Runtime.h"
#include "xml/KwXmlObject.h"

// ---- model events ------------------------------------------------------------------------

namespace {

// Process-wide and unsynchronised by design: only the main thread marks objects modified
// and pushes or pops the notification level.
uint64_t g_changeCounter = 0;
int32_t g_notifyLevel = 1;
std::vector<int32_t> g_savedLevels;
VltModelEventHook g_hook = nullptr;

constexpr size_t kCanonicalLimit = 4096;

bool ValidName(KwStringView name) { return !name.empty() && name[0] >= 32; }

}  // namespace

int64_t NotifyModelEvent(int32_t code, int32_t objectId, int32_t detail, int32_t level, int64_t value1,
                         int64_t value2) {
  if (!g_hook || g_notifyLevel <= 0 || g_notifyLevel < level) return 0;
  return g_hook(code, objectId, detail, level, value1, value2);
}

int64_t NotifyModelEvent33(int32_t objectId, int32_t detail, int64_t value1, int64_t value2) {
  return NotifyModelEvent(2, objectId, detail, 33, value1, value2);
}

int64_t NotifyModelEvent35(int32_t objectId, int32_t detail, int64_t value1, int64_t value2) {
  return NotifyModelEvent(2, objectId, detail, 35, value1, value2);
}

int64_t NotifyModelEvent41(int32_t objectId, int32_t detail, int64_t value1, int64_t value2) {
  return NotifyModelEvent(10, objectId, detail, 41, value1, value2);
}

void NotifyLevelPush(int32_t level) {
  g_savedLevels.push_back(g_notifyLevel);
  g_notifyLevel = level;
}

void NotifyLevelPop() {
  if (g_savedLevels.empty()) return;
  g_notifyLevel = g_savedLevels.back();
  g_savedLevels.pop_back();
}

int32_t NotifyLevelCurrent() { return g_notifyLevel; }

VltModelEventHook VltSetModelEventHook(VltModelEventHook hook) {
  VltModelEventHook previous = g_hook;
  g_hook = hook;
  return previous;
}

VltMgr* VltFindProject(uint32_t id) {
  if (id == 0) return nullptr;
  Runtime* runtime = Runtime::Current();
  VltOwnerLookups* lookups = runtime ? runtime->Find<VltOwnerLookups>() : nullptr;
  VltOwnerLookup* lookup = lookups ? lookups->GetProjectLookup() : nullptr;
  return lookup ? lookup->FromId(id) : nullptr;
}

DATE VltNowDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  SYSTEMTIME st{};
  st.wYear = static_cast<uint16_t>(local.tm_year + 1900);
  st.wMonth = static_cast<uint16_t>(local.tm_mon + 1);
  st.wDay = static_cast<uint16_t>(local.tm_mday);
  st.wHour = static_cast<uint16_t>(local.tm_hour);
  st.wMinute = static_cast<uint16_t>(local.tm_min);
  st.wSecond = static_cast<uint16_t>(local.tm_sec);
  DATE date = 0;
  SystemTimeToVariantTime(st, date);
  return date;
}

int64_t VltNowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// ---- the base object ---------------------------------------------------------------------

VltBase::VltBase() { m_timeStamps[0] = VltNowDate(); }

VltBase::~VltBase() {
  m_lockFile.reset();
  m_xmlObject.reset();
  m_signList.reset();
  m_attached.clear();
  m_namedBlobs.clear();
  m_namedObjects.clear();
}

const KwRuntimeClass& VltBase::ClassVltBase() {
  static const KwRuntimeClass info{u"VltBase", kSchema, false, &VltBase::CreateObject};
  return info;
}

std::unique_ptr<KwObject> VltBase::CreateObject() { return std::make_unique<VltBase>(); }

const KwRuntimeClass& VltBase::GetRuntimeClass() const { return ClassVltBase(); }

VltMgr* VltBase::GetOwner() const { return VltFindProject(m_ownerId); }

void VltBase::SetOwner(const VltBase* owner) { m_ownerId = owner ? owner->GetId() : 0; }

void VltBase::SetOwnerId(uint32_t id) { m_ownerId = id; }

void VltBase::SetId(uint32_t id) { m_id = id; }

uint32_t VltBase::GetId() const { return m_id; }

void VltBase::RegisterIn(KwIdFamily family) { m_id = KwIdRegistryOf(family).Register(this); }

void VltBase::UnregisterFrom(KwIdFamily family) {
  Runtime* runtime = Runtime::Current();
  if (KwIdRegistries* registries = runtime ? runtime->Find<KwIdRegistries>() : nullptr)
    registries->Of(family).Unregister(this);
}

KwString VltBase::GetPathName() {
  if (IsNoFile()) return {};
  // A path that begins with "." is relative to a base folder and stays as stored.
  if (!m_path.empty() && m_path[0] != u'.' && !KwPathIsRelative(m_path) && m_path.size() < kCanonicalLimit) {
    KwString canonical = KwGetFullPath(m_path);
    // The long-path prefix is a form of the system's, never a change of the stored path.
    const bool prefixed = canonical.rfind(u"\\\\?\\", 0) == 0 && m_path.rfind(u"\\\\?\\", 0) != 0;
    if (!canonical.empty() && !prefixed && canonical.size() < kCanonicalLimit) m_path = canonical;
  }
  return m_path;
}

void VltBase::SetPathName(KwStringView path) {
  if (!path.empty() && !m_path.empty()) {
    KwString name;
    KwSplitPathW(path, nullptr, nullptr, &name, nullptr);
    // A backup name never replaces an existing path.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, u"~bk~") == 0) return;
  }
  m_path = KwString(path);
  SetNoFile(m_path.empty() ? 1 : 0);
}

void VltBase::MakePathAbsolute(KwStringView base) {
  if (GetPathName().empty() || base.empty()) return;
  m_path = KwCombinePath(m_path, base);
}

void VltBase::MakePathRelative(KwStringView base) {
  if (GetPathName().empty() || base.empty()) return;
  m_path = KwMakeRelativePath(KwString(base).c_str(), false, m_path.c_str(), false);
}

KwString VltBase::GetTempPathName() const { return m_workingCopyPath; }

KwString VltBase::GetRawPathName() const { return m_path; }

KwString VltBase::GetName() const { return m_name; }

void VltBase::SetName(const char16_t* text) {
  // The flag is set directly: a rename takes no change serial and no modify time, and is
  // recorded on a read-only object as well.
  if (text && *text) {
    if (m_name == text) return;
    m_name = text;
    m_modified = 1;
  } else if (!m_name.empty()) {
    m_name.clear();
    m_modified = 1;
  }
}

int32_t VltBase::GetPasswordA(char* buffer, int32_t size) const {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (m_password.empty()) return 0;
  return KwWideToMultiByte(m_password.c_str(), static_cast<int32_t>(m_password.size()), buffer, size);
}

KwString VltBase::GetPassword() const { return m_password; }

void VltBase::SetPassword(const char16_t* text, int32_t kind) {
  m_password = text ? KwString(text) : KwString();
  m_passwordKind = kind;
}

int32_t VltBase::GetPasswordKind() const { return m_passwordKind; }

bool VltBase::IsNoFile() const { return m_noFile != 0 || m_path.empty(); }

void VltBase::SetNoFile(int32_t flag) {
  if (flag && GetLockMode(0)) Unlock();
  m_noFile = flag;
}

bool VltBase::SetSourceFile(const char16_t* path) {
  if (!path) {
    m_sourcePath.clear();
    m_sourceTime = 0;
    return true;
  }
  uint64_t time = 0;
  if (!KwGetFileWriteTime(path, time)) return false;
  m_sourcePath = path;
  m_sourceTime = time;
  return true;
}

bool VltBase::IsSourceFileChanged(KwStringView path) const {
  if (m_sourceTime == 0 || m_sourcePath.empty() ||
      KwCompareLoose(KwString(path).c_str(), m_sourcePath.c_str(), kCmpOrdinal | kCmpIgnoreCase) != 0)
    return false;
  return KwIsFileNewer(path, m_sourceTime);
}

bool VltBase::IsModified() const { return m_readOnly ? false : m_modified != 0; }

void VltBase::SetModified(int32_t flag) {
  if (m_readOnly) return;
  m_modified = flag;
  if (flag) {
    m_changeSerial = ++g_changeCounter;
    SetModifyTime(0);
  }
}

void VltBase::ClearModified() { SetModified(0); }

uint32_t VltBase::GetChangeSerial() const { return static_cast<uint32_t>(m_changeSerial); }

int64_t VltBase::GetModifyTime() const { return m_modifyTime; }

void VltBase::SetModifyTime(int64_t seconds) { m_modifyTime = seconds ? seconds : VltNowSeconds(); }

int32_t VltBase::GetUserValue() const { return m_userValue; }

void VltBase::SetUserValue(int32_t value) { m_userValue = value; }

bool VltBase::IsAllowedA(uint8_t level) const { return CheckLevel1(level) && !(GetDenyFlags() & 1); }

bool VltBase::IsAllowedB(uint8_t level) const { return CheckLevel2(level) && !(GetDenyFlags() & 2); }

void VltBase::SetAllowedA(uint8_t level, int32_t allow) {
  if (!CheckLevel1(level)) return;
  m_denyFlags = allow ? (m_denyFlags & ~1) : (m_denyFlags | 1);
}

void VltBase::SetAllowedB(uint8_t level, int32_t allow) {
  if (!CheckLevel2(level)) return;
  m_denyFlags = allow ? (m_denyFlags & ~2) : (m_denyFlags | 2);
}

int32_t VltBase::GetDenyFlags() const { return m_denyFlags; }

void VltBase::SetDenyFlags(uint8_t level, int32_t flags) {
  if (CheckLevel3(level)) m_denyFlags = flags;
}

bool VltBase::CheckLevel0(uint8_t level) const { return level >= m_levels[0]; }
bool VltBase::CheckLevel1(uint8_t level) const { return level >= m_levels[1]; }
bool VltBase::CheckLevel2(uint8_t level) const { return level >= m_levels[2]; }
bool VltBase::CheckLevel3(uint8_t level) const { return level >= m_levels[3]; }

bool VltBase::Lock(int32_t mode) {
  const KwString path = GetPathName();
  if (path.empty() || mode < 0 || mode > 2) return false;
  m_lockFile.reset();
  m_lockMode = 0;
  if (mode == 0) return true;
  std::unique_ptr<KwFile> file = KwOpenWithType(path, 2);
  if (file) {
    if (mode == 1) {
      file.reset();
      file = KwOpenWithType(path, 1);
    }
    // Between the two opens another handle may have come in; the lock is then not held.
    if (!file) {
      m_lockMode = mode;
      return false;
    }
    m_lockFile = std::move(file);
    m_lockMode = mode;
    return true;
  }
  if (KwFileExists(path, false)) {
    m_lockMode = mode;  // requested, but another handle holds the file
    return false;
  }
  return true;  // a file that does not exist is not a lock failure
}

void VltBase::Unlock() { Lock(0); }

int32_t VltBase::GetLockMode(int32_t always) const {
  if (always) return m_lockMode;
  return m_lockFile ? m_lockMode : 0;
}

void VltBase::SetLockModeValue(int32_t mode) { m_lockMode = mode; }

int32_t VltBase::GetLockModeValue() const { return m_lockMode; }

int32_t VltBase::GetStatus() const { return m_status; }

void VltBase::SetStatus(int32_t status) { m_status = status; }

bool VltBase::AddSign(int64_t time, int32_t forceNew) {
  if (!m_signList) m_signList = std::make_unique<VltSignList>();
  return m_signList->AddOrTouch(time, forceNew) != 0;
}

bool VltBase::ReadBody(CFile&, int32_t*, KwProgress*) { return false; }

bool VltBase::WriteBody(CFile&, int32_t*, KwProgress*) { return false; }

void VltBase::XmlBeginChild(const COXParserElement*, VltBaseParser*) {}

int32_t VltBase::ReadXmlElement(const COXParserElement*, VltBaseParser*) { return 1; }

void VltBase::XmlEndChild(const COXParserElement*, VltBaseParser*) {}

void VltBase::XmlEndObject(VltBaseParser*) {}

bool VltBase::WriteXmlElement(KwXmlWrite&, int32_t, KwProgress*) { return false; }

int32_t VltBase::GetLinkMode() const { return m_linkMode; }

void VltBase::SetLinkMode(int32_t mode) { m_linkMode = mode; }

bool VltBase::IsReadOnly() const { return m_readOnly != 0; }

void VltBase::SetReadOnly(int32_t flag) { m_readOnly = flag; }

void VltBase::SetTimeStamp(int index, DATE date) {
  if (index >= 0 && index < 4) m_timeStamps[size_t(index)] = date;
}

void VltBase::SetAttachedFile(int32_t id, std::unique_ptr<KwMemFile> file) { m_attached[id] = std::move(file); }

KwMemFile* VltBase::GetAttachedFile(int32_t id) const {
  auto it = m_attached.find(id);
  if (it == m_attached.end() || !it->second) return nullptr;
  it->second->Seek(0, CFile::begin);
  return it->second.get();
}

void VltBase::SetNamedBlob(KwStringView name, std::unique_ptr<KwMemFile> file) {
  if (!ValidName(name)) return;  // the given file is dropped with the unique_ptr
  KwString key(name);
  auto it = m_namedBlobs.find(key);
  if (it != m_namedBlobs.end()) {
    if (file)
      it->second = std::move(file);
    else
      m_namedBlobs.erase(it);
  } else if (file) {
    m_namedBlobs.emplace(std::move(key), std::move(file));
  }
}

KwMemFile* VltBase::GetNamedBlob(KwStringView name) const {
  if (!ValidName(name)) return nullptr;
  auto it = m_namedBlobs.find(KwString(name));
  if (it == m_namedBlobs.end() || !it->second) return nullptr;
  it->second->Seek(0, CFile::begin);
  return it->second.get();
}

void VltBase::SetNamedText(KwStringView name, const char16_t* text) {
  if (!ValidName(name)) return;
  KwString key(name);
  auto it = m_namedTexts.find(key);
  if (it != m_namedTexts.end()) {
    if (text)
      it->second = text;
    else
      m_namedTexts.erase(it);
  } else if (text) {
    m_namedTexts.emplace(std::move(key), KwString(text));
  }
}

bool VltBase::GetNamedText(KwStringView name, KwString& out) const {
  if (!ValidName(name)) return false;
  auto it = m_namedTexts.find(KwString(name));
  if (it == m_namedTexts.end()) return false;
  out = it->second;
  return true;
}

uint32_t VltBase::GetNamedId(KwStringView name) const {
  auto it = m_namedIds.find(KwString(name));
  return it == m_namedIds.end() ? 0 : it->second;
}

void VltBase::SetNamedObject(KwStringView name, std::unique_ptr<KwObject> object) {
  if (object)
    m_namedObjects[KwString(name)] = std::move(object);
  else
    m_namedObjects.erase(KwString(name));
}

KwObject* VltBase::GetNamedObject(KwStringView name) const {
  auto it = m_namedObjects.find(KwString(name));
  return it == m_namedObjects.end() ? nullptr : it->second.get();
}

void VltBase::SetXmlObject(std::unique_ptr<KwXmlObject> tree) {
  if (tree.get() == m_xmlObject.get()) {
    tree.release();  // the same tree: already owned
    return;
  }
  m_xmlObject = std::move(tree);
}

void VltBase::SetSignList(const VltSignList& list) {
  auto copy = std::make_unique<VltSignList>();
  copy->Assign(list);
  m_signList = std::move(copy);
}

void VltBase::SetScriptText(const char16_t* text, int32_t flags) {
  const KwString before = m_scriptText;
  if (text && *text) {
    if (m_scriptText != text) {
      m_scriptText = text;
      SetModified(1);
    }
  } else if (!m_scriptText.empty()) {
    m_scriptText.clear();
    SetModified(1);
  }
  m_scriptFlags = flags;
  // A text given to a script whose linked file was never read goes to that file on save.
  if (m_scriptLinked == kScriptLinkUnread && m_scriptText != before) m_scriptLinked = 1;
}

int32_t VltBase::GetScriptValue(int32_t key) const {
  auto it = m_scriptValues.find(key);
  return it == m_scriptValues.end() ? 0 : it->second;
}

void VltBase::SetScriptValue(int32_t key, int32_t value) {
  if (GetScriptValue(key) == value) return;
  m_scriptValues[key] = value;
  SetModified(1);
}
