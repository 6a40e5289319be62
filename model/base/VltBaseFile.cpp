// The file lifecycle of VltBase: loading, saving with generations and working copies, the
// XML file forms and the loading of linked objects. These operations hold their slots in
// the virtual table from the start so that subclasses and callers build against the final
// order; until the lifecycle is built here they report that nothing was read or written.
#include "foundation/KwFile.h"
#include "model/base/VltBase.h"
#include "model/base/VltFileError.h"

bool VltBase::LoadFile(const KwString&, int32_t* error, KwProgress*) { return VltFail(error, kVltErrCannotOpen); }

bool VltBase::SaveFile(const KwString& path, int32_t* error, KwProgress* progress) {
  return SaveFileAs(path, nullptr, 0, error, progress);
}

bool VltBase::SaveFileAs(const KwString&, int32_t*, int32_t, int32_t* error, KwProgress*) {
  return VltFail(error, kVltErrCannotCreate);
}

bool VltBase::SaveWorkingCopy(const KwString&, int32_t* error, KwProgress*) {
  return VltFail(error, kVltErrCannotCreate);
}

bool VltBase::ReadXmlFileStream(CFile&, int64_t, KwProgress*, KwFile*) { return false; }

bool VltBase::ReadXmlFilePath(const KwString&, int32_t*, KwProgress*, KwFile*) { return false; }

bool VltBase::SaveXmlFile(const KwString&, int32_t* error, KwProgress*, int32_t) {
  return VltFail(error, kVltErrCannotCreate);
}

bool VltBase::LoadLinked(int32_t, KwProgress*) { return false; }

bool VltBase::WriteFile(const KwString& path, int32_t flags, int32_t* error, KwProgress* progress) {
  if (flags & 1) return WriteSignedFile(path, flags, error, progress);
  return VltFail(error, kVltErrCannotCreate);
}
