#include "model/db/VltDbReference.h"

#include <vector>

#include "foundation/KwCharClass.h"
#include "model/db/VltDb.h"
#include "platform/KwString.h"

namespace {

bool Contains(KwStringView text, KwStringView part, bool exactCase) {
  if (part.size() > text.size()) return false;
  for (size_t at = 0; at + part.size() <= text.size(); ++at) {
    size_t i = 0;
    for (; i < part.size(); ++i) {
      const char16_t a = text[at + i], b = part[i];
      if (exactCase ? a != b : KwAsciiUpper(a) != KwAsciiUpper(b)) break;
    }
    if (i == part.size()) return true;
  }
  return false;
}

bool Same(const KwString& a, KwStringView b, bool exactCase) {
  const KwString other(b);
  return KwCompareLoose(a.c_str(), other.c_str(), kCmpOrdinal | (exactCase ? 0 : kCmpIgnoreCase)) == 0;
}

}  // namespace

VltDb* FindDbByReferenceKind(int kind, const char16_t* reference, uint32_t excludedId) {
  if (!reference) return nullptr;
  const KwStringView ref(reference);
  const size_t slash = ref.rfind(u'\\');
  const KwStringView namePart = slash == KwStringView::npos ? ref : ref.substr(slash + 1);
  const bool rooted = !ref.empty() && ref[0] == u'\\';
  VltDbServices* services = VltDbServicesFind();
  const bool exactCase = services && (services->LinkSearchEx() & 2);
  VltDbProjectLink* projects = services ? services->projects : nullptr;

  std::vector<VltDb*> all;
  VltDb::ListAll(all);
  for (VltDb* db : all) {
    if (db->GetId() == excludedId) continue;
    const KwString name = db->GetName();
    if (!Contains(name, namePart, exactCase)) continue;
    VltDbOwnerLayer* layer = db->GetOwnerLayer();
    const uint32_t layerProject = layer ? layer->GetLayerBase().GetOwnerId() : 0;
    const bool layerUsable = layer && layer->IsRegistered() && layerProject != 0;
    switch (kind) {
      case 1:
        if (layer || !rooted || !projects || db->GetOwnerId() == 0) break;
        if (Same(projects->GetDbItemPath(db->GetOwnerId(), *db), ref, exactCase)) return db;
        break;
      case 2: {
        if (!layerUsable || !rooted) break;
        const KwString layerPath = projects ? projects->GetLayerItemPath(layerProject, *layer) : KwString();
        if (!layerPath.empty() && Same(layerPath + u"\\" + name, ref, exactCase)) return db;
        if (Same(u"\\" + layer->GetLayerBase().GetName() + u"\\" + name, ref, exactCase)) return db;
        break;
      }
      case 3:
        if (layer) break;
        if (Same(name, rooted ? ref.substr(1) : ref, exactCase)) return db;
        break;
      case 4:
        if (!layerUsable || rooted) break;
        if (Same(name, ref, exactCase)) return db;
        break;
      default:
        return nullptr;
    }
  }
  return nullptr;
}

VltDb* FindDbByReference(const char16_t* reference, uint32_t excludedId) {
  for (int kind = 1; kind <= 4; ++kind) {
    if (VltDb* db = FindDbByReferenceKind(kind, reference, excludedId)) return db;
  }
  return nullptr;
}
