#pragma once
// The access key of the key-validated tile service: the user's account (user name and auth
// key in the settings store) is sent to the service's validation endpoint, whose answer
// names the key appended to every tile URL of a layer on that service. The key is held for
// the whole process and renewed after 11 hours.
//
// The service's host and its HTTPS endpoint are settings without a default ("GeoSpace" /
// "ServiceHost" and "ValidateEndpoint", the endpoint as scheme and host): unset, no
// template belongs to the service and nothing is ever sent; the credentials go only over
// HTTPS unless the user allowed credentials over plain http. The credentials and the key are never logged or shown.
#include <cstdint>
#include <functional>

#include "platform/KwString.h"

inline constexpr char16_t kCJServiceSection[] = u"GeoSpace";
inline constexpr char16_t kCJServiceHostKey[] = u"ServiceHost";
inline constexpr char16_t kCJServiceEndpointKey[] = u"ValidateEndpoint";
// How long a validated key is used before it is validated again.
inline constexpr uint32_t kCJServiceKeyLifeMs = 39600000;

// The process-wide key state.
struct CJServiceKey {
  KwString key;         // the access key of the last successful validation (at most 1,023 characters)
  uint32_t lastTick = 0;  // the tick of the last time-triggered validation
};
CJServiceKey& CJServiceKeyState();

// The access key for a layer's template: empty unless the template contains the service's
// host; validates first when the held key is empty or has aged. `ticks` is the painter's
// millisecond tick count.
KwString CJServiceKeyFor(const KwString& templ, uint32_t ticks);

// The access key in a validation answer: the value after "authorizeKey" (quoted or up to
// the next '"', ':' or '}'); an empty quoted value gives an empty key.
KwString CJServiceKeyFromAnswer(const std::string& answer);

// Percent-encodes UTF-8 text for one URL path segment: everything but letters, digits,
// '-', '_' and '~' becomes %XX (so '/', '.' and '?' cannot change the path).
KwString CJEncodePathSegment(const KwString& text);
