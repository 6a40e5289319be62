#pragma once
// Finding the open attribute table that a link's reference text means, among every table
// alive in the process: a folder path of a project's free table (\Folder\Name), a layer's
// table (\Folder\Layer\Name or \Layer\Name), or a bare table name.
#include <cstdint>

class VltDb;

// Tries the match kinds 1 to 4 in order; the first table found, or null. The table under
// `excludedId` is never returned.
VltDb* FindDbByReference(const char16_t* reference, uint32_t excludedId);
// One match kind: 1 a free table by its folder path, 2 a layer's table by the layer's path
// or name, 3 a free table by name, 4 a layer's table by name.
VltDb* FindDbByReferenceKind(int kind, const char16_t* reference, uint32_t excludedId);
