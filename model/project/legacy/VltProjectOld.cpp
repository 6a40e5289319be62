#include "model/project/VltMgr.h"
#include "platform/KwLastError.h"

// The readers of the version-6 and older project forms are not part of this build yet: a
// file of those forms is refused with the "not of this form" code and a reason, never
// half-read.
int32_t VltMgr::ReadProjectOld(CFile& /*file*/, uint32_t* error, KwProgress* /*progress*/) {
  KwSetLastError(1002, u"この形式のプロジェクトファイルは読み込めません");
  if (error) *error = 1002;
  return 0;
}
