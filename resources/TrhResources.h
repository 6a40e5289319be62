#pragma once
// The program's own resources, packed from resources/data and resources/strings.txt at
// build time. main() hands them to KwResourceModules::SetProgramModule.
#include "foundation/KwResourceModules.h"

const KwResourceModule& TrhBuiltInResources();
