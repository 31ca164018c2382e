#pragma once

// System-font text is drawn by f::Platform::drawSystemText (declared with the
// other platform services); its FreeType side lives in this folder.
#include "platform/services/Platform.h"
