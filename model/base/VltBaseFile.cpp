// The file lifecycle of VltBase: loading (zipped files, signed files, generations),
// saving with replace, generations and working copies, the XML file forms and the
// loading of linked objects.
//
// A save never leaves the target damaged or missing, whatever step fails and even when
// the process ends in the middle: the new body goes into a unique temporary file beside
// the target; the old file gets its generation name as a second name (the target's own
// name stays in place); only then is the complete temporary file renamed over the target
// in one step. A step that fails undoes what the save did before it.
#include "model/base/VltBaseFile.h"

#include "foundation/KwDirectory.h"
#include "foundation/KwFile.h"
#include "foundation/KwGeneration.h"
#include "foundation/KwPath.h"
#include "foundation/KwProgress.h"
#include "foundation/KwTempFile.h"
#include "foundation/KwUnzip.h"
#include "model/base/VltBase.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltFileError.h"
#include "model/base/VltLinkedFiles.h"
#include "model/base/VltXmlWrite.h"
#include "platform/KwLastError.h"
#include "platform/KwReplaceFile.h"
#include "platform/KwString.h"
#include "platform/Runtime.h"

namespace {

int32_t g_disposalMode = 0;
VltSaveFaultHook g_faultHook = nullptr;

// True when the hook makes the step fail; the last error then says so.
bool Faulted(VltSaveStep step) {
  if (!g_faultHook || !g_faultHook(step)) return false;
  KwSetLastError(kKwErrCancelled, u"the save step was made to fail");
  return true;
}

// Writes the object's body into the file at `path`, created or emptied in place (so that
// a temporary file made beside a target stays the same file). A failure that the body
// writer did not name gives 103.
bool WriteBodyInPlace(VltBase& object, const KwString& path, int32_t* error, KwProgress* progress) {
  KwFile file(KwFile::kBuffered);
  CFileException exception;
  if (!file.Open(path, CFile::typeBinary | CFile::modeCreate | CFile::modeWrite, &exception)) {
    KwSetLastErrorFromErrno(exception.m_lOsError > 0 ? static_cast<int>(exception.m_lOsError) : EIO, path);
    return VltFail(error, kVltErrCannotCreate);
  }
  int32_t code = 0;
  try {
    if (!object.WriteBody(file, &code, progress)) {
      file.Abort();
      return VltFail(error, code ? code : kVltErrWriteFailed);
    }
    file.Close();
  } catch (const CFileException& e) {
    file.Abort();
    KwSetLastErrorFromErrno(e.m_lOsError > 0 ? static_cast<int>(e.m_lOsError) : EIO, path);
    return VltFail(error, kVltErrWriteFailed);
  }
  return true;
}

// The second name the old target gets before it is replaced (a generation, or a name
// from which the disposal mode disposes of it afterwards). Empty when there is no old
// file or nothing is to be kept.
struct KeptOld {
  KwString path;  // the second name made, empty when none
  bool disposeAfter = false;
};

bool KeepOld(const KwString& target, const int32_t* generation, KeptOld& kept) {
  kept = KeptOld{};
  if (!KwFileExists(target)) return true;
  KwString name;
  if (generation) {
    KwMakeGenerationName(name, target.c_str(), *generation, false);
  } else if (g_disposalMode != 0) {
    KwString stem, extension, folder, drive;
    KwSplitPathW(target, &drive, &folder, &stem, &extension);
    const KwString dir = drive + folder;
    KwMakeTempName(name, dir.c_str(), (stem + u"~old").c_str(), extension.c_str());
    kept.disposeAfter = true;
  } else {
    return true;
  }
  if (name.empty() || Faulted(VltSaveStep::kKeepOld)) return false;
  // A generation name already taken is replaced, as moving the old file there always did.
  if (generation && KwFileExists(name)) KwDeleteFile(name, kKwDeleteOutright);
  if (!KwKeepFileAs(KwToNativePath(KwGetFullPath(target)), KwToNativePath(KwGetFullPath(name)))) return false;
  kept.path = name;
  return true;
}

void UndoKeep(const KeptOld& kept) {
  if (!kept.path.empty()) KwDeleteFile(kept.path, kKwDeleteOutright);
}

}  // namespace

bool VltIsZipName(KwStringView path) {
  KwString extension;
  KwSplitPathW(path, nullptr, nullptr, nullptr, &extension);
  extension = KwAsciiUpper(extension);
  if (extension == u".ATAV") return true;
  return extension.size() > 3 && extension.compare(extension.size() - 2, 2, u"ZZ") == 0;
}

int32_t VltGetOldFileDisposal() { return g_disposalMode; }

void VltSetOldFileDisposal(int32_t mode) { g_disposalMode = mode; }

VltSaveFaultHook VltSetSaveFaultHook(VltSaveFaultHook hook) {
  VltSaveFaultHook previous = g_faultHook;
  g_faultHook = hook;
  return previous;
}

// ---- loading -----------------------------------------------------------------------------

bool VltBase::LoadFile(const KwString& path, int32_t* error, KwProgress* progress) {
  // The reader of a zipped file lives as long as the read: the extracted data may be a
  // temporary file it removes when it goes.
  KwUnzip unzip(1);
  std::unique_ptr<CFile> file;
  if (!path.empty() && VltIsZipName(path)) file = unzip.ExtractToMemFile(path);
  // A path is always a local file here: an address read from a project never makes the
  // loader go to the network on its own.
  if (!file && !path.empty()) file = KwOpenFileEx(path, KwFile::kBuffered);
  if (!file) {
    if (path.empty()) return VltFail(error, kVltErrCannotOpen, u"no file name to read");
    KwSetLastErrorFromErrno(ENOENT, path);
    return VltFail(error, kVltErrCannotOpen);
  }
  m_currentPath = path;
  m_generation = KwGetGenerationNumber(path.c_str());
  VltNotifyLevelScope quiet(0);
  try {
    const KwString password = GetPassword();
    const int32_t signedResult =
        ReadSignedFile(file.get(), password.empty() ? nullptr : password.c_str(), 0, error, progress);
    if (signedResult < 0) {
      if (signedResult == -1 || signedResult == -2) VltFail(error, kVltErrPassword);
      return false;
    }
    if (signedResult == 0) {
      file->SeekToBegin();
      if (!ReadBody(*file, error, progress)) return false;
    }
  } catch (const CFileException&) {
    return VltFail(error, kVltErrReadFailed);
  }
  StampRead(VltNowDate());
  file.reset();
  KwString stripped;
  KwStripGeneration(stripped, path.c_str());
  SetPathName(stripped);
  SetSourceFile(path.c_str());
  return true;
}

// ---- saving ------------------------------------------------------------------------------

bool VltBase::SaveFile(const KwString& path, int32_t* error, KwProgress* progress) {
  return SaveFileAs(path, nullptr, 0, error, progress);
}

bool VltBase::SaveFileAs(const KwString& path, int32_t* generation, int32_t flags, int32_t* error,
                         KwProgress* progress) {
  if (path.empty()) return VltFail(error, kVltErrCannotCreate);
  const std::string native = KwToNativePath(KwGetFullPath(path));
  if (native.empty()) return VltFail(error, kVltErrCannotCreate);
  if ((m_linkUnread || m_linkMode == kLinkNotLoaded) && native == KwToNativePath(KwGetFullPath(GetPathName()))) {
    KwSetLastError(kKwErrAccess, u"the linked file was never read, so it is not written over: " + path);
    return VltFail(error, kVltErrCannotCreate);
  }
  const int32_t lockMode = m_lockMode;
  const bool zip = VltIsZipName(path);
  if (generation && *generation == 0) *generation = KwGetNextGeneration(path.c_str());

  KwReplaceFile out(native);
  KwString temp;
  if (Faulted(VltSaveStep::kCreateTemp)) return VltFail(error, kVltErrCannotCreate);
  if (zip) {
    // The body goes beside the target, not into the temporary folder: the folder the
    // archive will stand in has room for it, and a killed save leaves a sibling that the
    // next save of the file clears.
    if (!out.Open()) return VltFail(error, kVltErrCannotCreate);
    temp = KwUtf8ToUtf16(out.TempPath());
    m_currentPath = path;
  } else if (!(flags & 1)) {
    if (!out.Open()) return VltFail(error, kVltErrCannotCreate);
    temp = KwUtf8ToUtf16(out.TempPath());
    m_currentPath = temp;  // relative references the body stores are made against it
  } else {
    // The signed writer replaces its target through the same helper; the new file
    // appears only when whole, so it writes the target itself.
    m_currentPath = path;
  }

  KeptOld kept;
  bool ok = false;
  if (!zip && (flags & 1)) {
    Lock(0);
    if (KeepOld(path, generation, kept)) {
      ok = !Faulted(VltSaveStep::kWriteBody) && !Faulted(VltSaveStep::kReplace) &&
           WriteSignedFile(path, flags, error, progress);
      if (!ok) {
        if (error && *error == 0) VltFail(error, kVltErrCannotCreate);
        UndoKeep(kept);
      }
    } else {
      VltFail(error, kVltErrCannotMoveIntoPlace);
    }
  } else {
    bool written = false;
    if (Faulted(VltSaveStep::kWriteBody))
      VltFail(error, kVltErrWriteFailed);
    else if (zip && (flags & 1))
      written = WriteSignedFile(temp, flags, error, progress);
    else
      written = WriteBodyInPlace(*this, temp, error, progress);
    if (!written) {
      if (zip) KwDeleteFile(temp, kKwDeleteOutright);
      out.Abort();
      Lock(lockMode);
      return false;
    }
    StampWritten(VltNowDate());
    Lock(0);
    if (!KeepOld(path, generation, kept)) {
      VltFail(error, kVltErrCannotMoveIntoPlace);
    } else if (Faulted(VltSaveStep::kReplace)) {
      VltFail(error, kVltErrCannotMoveIntoPlace);
    } else if (zip) {
      // The entry is named after the archive, never after the temporary file.
      ok = KwZipFileAs(temp, path, KwZipEntryName(path, path)) != 0;
      if (!ok) VltFail(error, kVltErrCannotMoveIntoPlace);
    } else {
      ok = out.Commit();
      if (!ok) VltFail(error, kVltErrCannotMoveIntoPlace);
    }
    if (zip) KwDeleteFile(temp, kKwDeleteOutright);
    if (!ok) {
      out.Abort();
      UndoKeep(kept);
    }
  }
  if (!ok) {
    // The old file is where it was; the object keeps its binding.
    SetLockModeValue(lockMode);
    return false;
  }
  if (flags & 1) StampWritten(VltNowDate());
  if (kept.disposeAfter) KwDeleteFile(kept.path, g_disposalMode);
  SetModified(0);
  SetPathName(path);
  SetSourceFile(path.c_str());
  m_currentPath = path;
  if (!m_workingCopyPath.empty()) {
    KwDeleteFile(m_workingCopyPath, kKwDeleteOutright);
    m_workingCopyPath.clear();
  }
  Lock(lockMode);
  return true;
}

bool VltBase::WriteFile(const KwString& path, int32_t flags, int32_t* error, KwProgress* progress) {
  if (flags & 1) return WriteSignedFile(path, flags, error, progress);
  if (path.empty()) return VltFail(error, kVltErrCannotCreate);
  int32_t code = 0;
  const int32_t result = KwWriteFileReplacing(path, [&](KwFile& file) {
    try {
      return WriteBody(file, &code, progress);
    } catch (const CFileException&) {
      code = kVltErrWriteFailed;
      throw;
    }
  });
  if (result > 0) return true;
  if (result < 0) return VltFail(error, kVltErrCannotCreate);
  return VltFail(error, code ? code : kVltErrWriteFailed);
}

bool VltBase::SaveWorkingCopy(const KwString& path, int32_t* error, KwProgress* progress) {
  const KwString target = path.empty() ? m_workingCopyPath : path;
  if (target.empty()) return VltFail(error, kVltErrCannotCreate);
  if (!WriteFile(target, 0, error, progress)) return false;
  if (target != m_workingCopyPath) {
    if (!m_workingCopyPath.empty()) KwDeleteFile(m_workingCopyPath, kKwDeleteOutright);
    m_workingCopyPath = target;
  }
  return true;
}

// ---- XML ---------------------------------------------------------------------------------

bool VltBase::SaveXmlFile(const KwString& path, int32_t* error, KwProgress* progress, int32_t flags) {
  KwClearLastError();  // a failure below reports its own reason
  if (path.empty()) return VltFail(error, kVltErrCannotCreate, u"no file name to write");
  const std::string native = KwToNativePath(KwGetFullPath(path));
  if (native.empty()) return VltFail(error, kVltErrCannotCreate);
  KwReplaceFile out(native);
  if (Faulted(VltSaveStep::kCreateTemp) || !out.Open()) return VltFail(error, kVltErrCannotCreate);
  KwFile file(KwFile::kBuffered);
  CFileException exception;
  if (!file.Open(KwUtf8ToUtf16(out.TempPath()), CFile::typeBinary | CFile::modeCreate | CFile::modeWrite, &exception)) {
    KwSetLastErrorFromErrno(exception.m_lOsError > 0 ? static_cast<int>(exception.m_lOsError) : EIO, path);
    return VltFail(error, kVltErrCannotCreate);
  }

  VltXmlWrite writer;
  if (flags & 0x100) writer.SetOption(u"NoRenderParams", 1);
  if (flags & 0x200) writer.SetOption(u"NoDispMode", 1);
  if (flags & 0x400) writer.SetOption(u"NoSysPal", 1);
  writer.SetIndentChar(u' ');
  bool ok = true;
  try {
    if (flags & 2) {
      writer.SetEncoding(1);
    } else if (flags & 1) {
      writer.SetEncoding(3);
      static const uint8_t kBom[2] = {0xFF, 0xFE};
      file.Write(kBom, 2);
    } else {
      writer.SetEncoding(2);
    }
    writer.SetFilePath(path);
    writer.SetFile(&file);
    writer.WriteDeclaration();
    ok = !Faulted(VltSaveStep::kWriteBody) && WriteXmlElement(writer, 0, progress);
    if (ok) {
      writer.WriteGeneratedBy(u"VLT", false);
      writer.PrintLine(0, u"");
      file.Close();
    }
  } catch (const CFileException& e) {
    KwSetLastErrorFromErrno(e.m_lOsError > 0 ? static_cast<int>(e.m_lOsError) : EIO, path);
    ok = false;
  }
  if (!ok) {
    file.Abort();
    out.Abort();
    // The element writer or the disk failed; the old file stays as it was.
    const int32_t code = progress && progress->GetCancelFlag() ? kVltErrCancelled : kVltErrWriteFailed;
    if (KwGetLastError().code == kKwErrNone) return VltFail(error, code, u"the XML element was not written: " + path);
    return VltFail(error, code);
  }
  if (Faulted(VltSaveStep::kReplace) || !out.Commit()) return VltFail(error, kVltErrCannotMoveIntoPlace);
  return true;
}

bool VltBase::ReadXmlFilePath(const KwString& path, int32_t* error, KwProgress* progress, KwFile* log) {
  VltNotifyLevelScope quiet(0);
  VltBaseParser parser(1);
  if (log) parser.SetLogFile(log);
  parser.PushTarget(this);
  parser.SetBasePath(path);
  parser.SetProgress(progress);
  if (parser.ParseFileStream(path) != 0) {
    if (error) *error = kVltErrNone;
    return true;
  }
  if (!KwFileExists(path)) {
    KwSetLastErrorFromErrno(ENOENT, path);
    return VltFail(error, kVltErrCannotOpen);
  }
  return VltFail(error, kVltErrBroken, u"the XML file " + path + u" is no readable element of this kind");
}

bool VltBase::ReadXmlFileStream(CFile& file, int64_t length, KwProgress* progress, KwFile* log) {
  VltNotifyLevelScope quiet(0);
  VltBaseParser parser(1);
  if (log) parser.SetLogFile(log);
  parser.PushTarget(this);
  parser.SetBasePath(file.GetFilePath());
  parser.SetProgress(progress);
  return parser.ParseStream(&file, length > 0 ? static_cast<uint64_t>(length) : 0) != 0;
}

// ---- linked objects ----------------------------------------------------------------------

bool VltBase::LoadLinked(int32_t, KwProgress* progress) {
  if (m_linkMode != kLinkNotLoaded) return false;
  KwString path = GetPathName();
  if (path.empty()) return false;
  if (m_ownerId != 0) {
    Runtime* runtime = Runtime::Current();
    VltOwnerLookups* lookups = runtime ? runtime->Find<VltOwnerLookups>() : nullptr;
    VltOwnerLookup* lookup = lookups ? lookups->GetProjectLookup() : nullptr;
    const KwString base = lookup && lookup->FromId(m_ownerId) ? lookup->GetBasePath(m_ownerId) : KwString();
    if (!base.empty()) {
      path = KwMakeFullPath(path, base);
      // Read only from where the owner's file may make us read.
      if (!VltMayReadLinked(base, path)) {
        KwSetLastError(kKwErrAccess, u"the linked file is outside the project's folder and was not approved: " + path);
        return false;
      }
    }
  }
  m_linkMode = kLinkLoading;
  const bool ok = LoadFile(path, nullptr, progress);
  if (ok) {
    m_linkMode = kLinkLoaded;
    m_linkUnread = false;
    SetKey(u"@ReadInfo", nullptr);
    NotifyModelEvent(0, static_cast<int32_t>(GetId()), static_cast<int32_t>(m_ownerId), 1, 0, 0);
  } else {
    m_linkMode = kLinkNotLoaded;
  }
  return ok;
}
