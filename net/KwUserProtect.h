#pragma once
// Protection of a secret for the current user: AES-256-GCM under a random key kept in a
// file only the user can read ("NetKey.bin", mode 0600, in the per-user config folder),
// standing in for the platform's per-user data protection. The protected form is Base64
// text, so it can go wherever the plain text went.
#include "platform/KwString.h"

inline constexpr char16_t kKwUserKeyFileName[] = u"NetKey.bin";

// The protected Base64 form of the text; empty when no key can be had.
KwString KwProtectForUser(const KwString& text);
// The text back; false (and an empty text) when the value is not a protected form made
// with this user's key.
bool KwUnprotectForUser(const KwString& protectedText, KwString& text);
