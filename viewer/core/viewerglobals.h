// State of the viewer's main window that several views read.
#pragma once

#include <cstdint>
#include <string>

extern std::string DataDir;       // folder of the last opened file; the open dialog starts here
extern std::string CurrentFile;   // name the last open, switch or close worked on
extern std::string IniPath;       // full name of dorv.ini, fixed at start-up
extern std::string LocaleId;      // "00000419" for Russian, or the system's value, or empty
extern uint16_t ThresholdThickness;   // 0.1 mm
extern char DateText[32];         // "%02d-%02d-20%02d"
extern char TimeText[32];         // "%02d:%02d:%02d"
