#pragma once
// Which linked files a file being opened may make us read.
#include <cstdint>

#include "platform/KwString.h"

// Whether a linked file may be read while a project, table or layer opens. Files in the
// opened file's folder or below it are read; any other local file only when the installed
// approval says so; addresses of other machines (URLs, UNC names) never.
using VltLinkApproval = bool (*)(const KwString& projectPath, const KwString& linkedPath);
VltLinkApproval VltSetLinkApproval(VltLinkApproval approval);
bool VltMayReadLinked(const KwString& projectPath, const KwString& linkedPath);
// The same; a refused file fails with kVltErrCannotOpen (VltRefuseLinked).
bool VltMayReadLinked(const KwString& projectPath, const KwString& linkedPath, int32_t* error);
// Fails with kVltErrCannotOpen for a linked file that is not read, naming it. Returns 0.
int VltRefuseLinked(int32_t* error, const KwString& linkedPath);
