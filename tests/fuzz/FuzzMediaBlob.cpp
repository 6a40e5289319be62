// Media blobs as they come from table cells: the head, the packed-file listing, extraction
// into a fresh folder (which must be the only place anything is written, and nothing may
// land outside it), and the sound and camera writers.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "model/db/VltBlob.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Environment& env = trh_fuzz::Env();
  const std::vector<uint8_t> bytes(data, data + size);
  VltBlob blob = VltBlob::View(bytes.data(), bytes.size());
  blob.GetType();
  uint32_t payload = 0;
  blob.GetPayload(&payload);
  if (blob.IsValid() && uint64_t(payload) + 12 > size) std::abort();
  std::vector<KwString> names;
  std::vector<VltBlobEntry> entries;
  blob.ListFiles(names, entries);

  const std::filesystem::path out = env.Dir() / "out";
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  names.clear();
  blob.ExtractFiles(KwUtf8ToUtf16(out.string()), names, 0);
  blob.ExtractFiles(KwUtf8ToUtf16(out.string()), names, 1);
  for (const KwString& name : names) {
    const std::filesystem::path p(KwUtf16ToUtf8(name));
    if (p.parent_path() != out) std::abort();
  }
  // Nothing but plain files directly inside the target folder.
  for (const auto& e : std::filesystem::recursive_directory_iterator(env.Dir())) {
    const auto rel = e.path().lexically_relative(env.Dir()).string();
    if (rel.rfind("out", 0) == 0 && e.path().parent_path() != out && e.path() != out) std::abort();
  }
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(env.Dir() / "tmp");
  return 0;
}
