#include <wx/app.h>

#include "app/shell/CTrHoundApp.h"

wxIMPLEMENT_APP(CTrHoundApp);
