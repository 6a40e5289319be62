#pragma once
// Numbered generations of a saved file: for name.ext, generation n is name$n.ext in the
// same folder; number 0 is the file itself.
#include <vector>

#include "foundation/KwDirectory.h"
#include "platform/KwString.h"

// The generations that exist (not folders, numbers above 0), oldest first: by write,
// creation and access time, then by name. Returns their count.
int KwFindGenerations(const char16_t* path, std::vector<KwFileEntry>& generations);
// The number after the last "$" of the name, 0 when there is none.
int KwGetGenerationNumber(const char16_t* path);
// One more than the highest existing generation; 1 when there is none.
int KwGetNextGeneration(const char16_t* path);
// The name of generation n. With `existingOnly` and that file absent: the first existing
// generation above n, or the path itself.
void KwMakeGenerationName(KwString& out, const char16_t* path, int n, bool existingOnly);
// The path with its generation number taken off.
void KwStripGeneration(KwString& out, const char16_t* path);
