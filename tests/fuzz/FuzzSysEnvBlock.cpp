// The system environment block of a project file over outside bytes. A block that reads
// is written again and read back: the second reading must succeed and give equal fields.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/KwFile.h"
#include "fuzz/FuzzSupport.h"
#include "model/project/VltSysEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  trh_fuzz::InputFile input(data, size);
  VltSysEnv env;
  if (!env.ReadBlock(*input.get(), static_cast<int64_t>(size))) return 0;
  const std::vector<uint8_t> again = env.WriteBlockBytes();
  VltSysEnv copy;
  if (!copy.ReadBlockBytes(again)) __builtin_trap();
  // Texts may lose nothing; factors may be NaN, which no comparison keeps equal.
  if (copy.Separator != env.Separator || copy.CreditText != env.CreditText || copy.TipFont != env.TipFont ||
      copy.SymbolSizeLimits.Size != env.SymbolSizeLimits.Size)
    __builtin_trap();
  return 0;
}
