#include "foundation/VltBlockData.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "foundation/KwDirectory.h"
#include "foundation/KwFile.h"
#include "foundation/KwGeneration.h"
#include "foundation/KwPath.h"
#include "platform/KwLastError.h"
#include "platform/KwReplaceFile.h"

namespace {

// The record's bytes in memory; false when the record cannot write itself.
bool WriteToMemory(VltBlockData& record, CMemFile& memory) {
  try {
    return record.WriteBlock(memory) != 0;
  } catch (const CFileException&) {
    return false;
  }
}

bool CopyThrough(VltBlockData& from, VltBlockData& to, CMemFile& memory) {
  if (&from == &to) return true;
  if (!WriteToMemory(from, memory)) return false;
  memory.Seek(0, CFile::begin);
  return to.ReadBlock(memory, static_cast<int64_t>(memory.GetLength())) != 0;
}

// Writes the record's bytes over `path` through a unique sibling. With a generation name
// the old file is first linked (or copied) to that name, so that the old content stays
// at the target until the rename and is also found under its generation afterwards.
bool ReplaceWithRecord(VltBlockData& record, const KwString& path, const KwString* generationName) {
  KwMemFile memory;
  if (!WriteToMemory(record, memory)) return false;
  const std::string target = KwToNativePath(KwGetFullPath(path));
  if (target.empty()) {
    KwSetLastError(kKwErrBadArgument, u"the block file has no local path");
    return false;
  }
  KwReplaceFile out(target);
  if (!out.Open()) return false;
  out.Write(memory.GetBuffer(), memory.GetLength());
  std::string kept;
  std::error_code ec;
  if (generationName && std::filesystem::exists(target, ec)) {
    kept = KwToNativePath(KwGetFullPath(*generationName));
    if (!kept.empty()) {
      std::filesystem::remove(kept, ec);
      std::filesystem::create_hard_link(target, kept, ec);
      if (ec) std::filesystem::copy_file(target, kept, std::filesystem::copy_options::overwrite_existing, ec);
      if (ec) kept.clear();  // the old file is then simply replaced
    }
  }
  if (out.Commit()) return true;
  if (!kept.empty()) std::filesystem::remove(kept, ec);
  return false;
}

}  // namespace

int VltBlockData::WriteBlock(CFile&) { return 1; }

bool VltBlockData::LoadBlockFile(const KwString& path) {
  std::unique_ptr<KwFile> file = KwOpenFileEx(path, KwFile::kBuffered);
  if (!file) return false;
  const bool ok = ReadBlock(*file, static_cast<int64_t>(file->GetLength())) != 0;
  file->Abort();
  return ok;
}

bool VltBlockData::SaveBlockFile(const KwString& path) { return SaveBlockFileAs(path, nullptr); }

bool VltBlockData::SaveBlockFileAs(const KwString& path, int* generation) {
  if (path.empty()) return false;
  if (!generation) return ReplaceWithRecord(*this, path, nullptr);
  if (*generation == 0) *generation = KwGetNextGeneration(path.c_str());
  KwString generationName;
  KwMakeGenerationName(generationName, path.c_str(), *generation, false);
  return ReplaceWithRecord(*this, path, &generationName);
}

bool VltBlockData::WriteBlockFile(const KwString& path) {
  if (path.empty()) return false;
  return ReplaceWithRecord(*this, path, nullptr);
}

bool VltBlockData::Assign(VltBlockData& other) {
  CMemFile memory(1024);
  return CopyThrough(other, *this, memory);
}

bool VltBlockData::CopyFrom(VltBlockData& other) {
  KwMemFile memory;
  return CopyThrough(other, *this, memory);
}
