#pragma once
// The XML body that objects stored only as XML keep inside a binary container: a UTF-8
// text of the declaration line, the object's element at depth 0 and a closing comment
// with the time of writing. Reading parses the text back into the object (notifications
// quiet) and clears its modified flag.
#include <cstdint>

class CFile;
class KwProgress;
class VltBase;

// Writes at the file's position; false when the element writer fails.
bool VltWriteXmlBody(VltBase& object, CFile& file, KwProgress* progress);
// Reads from the file's position to its end.
bool VltReadXmlBody(VltBase& object, CFile& file, KwProgress* progress);
