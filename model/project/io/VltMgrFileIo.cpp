// Opening and saving a project as a whole: the file name's extension chooses the XML
// form, the signed and encrypted binary form or the plain binary form.
#include "foundation/KwLog.h"
#include "foundation/KwPath.h"
#include "model/base/VltFileError.h"
#include "model/base/VltLinkedFiles.h"
#include "model/project/VltMgr.h"
#include "platform/KwLastError.h"

namespace {

bool IsXmlExtension(KwStringView extension) {
  return KwAsciiEqualNoCase(extension, u".vltex") || KwAsciiEqualNoCase(extension, u".pseax") ||
         KwAsciiEqualNoCase(extension, u".fgdex");
}

}  // namespace

VltMgrFileForm VltMgr::FileFormOf(KwStringView path) {
  const KwString extension = KwSplitPath(path).extension;
  if (IsXmlExtension(extension)) return VltMgrFileForm::kXml;
  if (KwAsciiEqualNoCase(extension, u".vlts")) return VltMgrFileForm::kSigned;
  if (KwAsciiEqualNoCase(extension, u".cmb")) return VltMgrFileForm::kCmb;
  if (KwAsciiEqualNoCase(extension, u".vltl")) return VltMgrFileForm::kNetLinked;
  return VltMgrFileForm::kBinary;
}

void VltMgr::AddSaveWarning(const KwString& text) {
  m_saveWarnings.push_back(text);
  KwLogPrint(u"VltMgr::SaveFileAs(%s) %s\n", GetName(), text);
}

bool VltMgr::SaveFileAs(const KwString& path, int32_t* generation, int32_t flags, int32_t* error,
                        KwProgress* progress) {
  m_saveWarnings.clear();
  const VltMgrFileForm form = FileFormOf(path);
  const KwString password = GetPassword();
  const int32_t kind = GetPasswordKind();
  if (form == VltMgrFileForm::kXml) {
    if (!password.empty()) AddSaveWarning(u"パスワードによる保護はプロジェクトXML形式には保存されません");
    std::vector<KwString> losses = ListXmlLosses();
    if (!losses.empty()) {
      KwString list;
      for (const KwString& loss : losses) list += (list.empty() ? u"" : u"、") + loss;
      AddSaveWarning(u"プロジェクトXML形式では次の内容は保存されません: " + list);
    }
    return SaveXmlFile(path, error, progress, 0);
  }
  if (form == VltMgrFileForm::kSigned) return VltBase::SaveFileAs(path, generation, flags | 1, error, progress);
  // The plain binary form carries no password.
  if (!password.empty()) {
    AddSaveWarning(u"パスワードによる保護は保存されません（保護付きで保存するには拡張子 .vlts を使います）");
    SetPassword(nullptr, 0);
  }
  const bool ok = VltBase::SaveFileAs(path, generation, flags, error, progress);
  if (!password.empty()) SetPassword(password.c_str(), kind);
  return ok;
}

bool VltMgr::LoadFile(const KwString& path, int32_t* error, KwProgress* progress) {
  const VltMgrFileForm form = FileFormOf(path);
  if (form == VltMgrFileForm::kCmb) {
    // There is no reader for this form. A project path pointing at a file that was never
    // read would let a later save replace something else, so the path is left empty.
    SetPathName(u"");
    return VltFail(error, kVltErrUnsupported, u"project files of the .cmb form cannot be read: " + path);
  }
  if (form == VltMgrFileForm::kXml) return ReadXmlFilePath(path, error, progress, nullptr);
  const bool ok = VltBase::LoadFile(path, error, progress);
  if (ok) {
    ApplyReadFileList();
    // The list is the project's: a save writes it back, and the links it moved are stored
    // under their old paths again, so the file reads as it did.
    m_pathAliases = m_readFiles;
  }
  return ok;
}

void VltMgr::UnaliasReadPath(KwString& path, const std::vector<KwString>& pairs) {
  for (size_t k = 0; k + 1 < pairs.size(); k += 2)
    if (KwAsciiEqualNoCase(path, pairs[k])) path = pairs[k + 1];
}

namespace {

// A linked object's path follows the pairs only to where the object may be read from;
// the reader already read it there.
template <class T>
void UnaliasItems(const std::vector<T*>& items, const std::vector<KwString>& pairs, const KwString& projectPath) {
  for (T* item : items) {
    KwString path = item ? item->GetPathName() : KwString();
    if (path.empty()) continue;
    const KwString before = path;
    VltMgr::UnaliasReadPath(path, pairs);
    if (path != before && VltMayReadLinked(projectPath, path)) item->SetPathName(path);
  }
}

}  // namespace

void VltMgr::ApplyReadFileList() {
  const std::vector<KwString>& pairs = ReadFileList();
  if (pairs.size() < 2) return;
  // The project's own path is where it was opened from, whatever the list says: a save
  // must never go where the file chose.
  const KwString own = GetCurrentFilePath().empty() ? GetPathName() : GetCurrentFilePath();
  UnaliasItems(CollectLayers(), pairs, own);
  std::vector<VltDb*> dbs;
  GetDbFolder()->CollectItems(dbs);
  UnaliasItems(dbs, pairs, own);
}
