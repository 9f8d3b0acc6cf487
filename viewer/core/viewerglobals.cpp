/*
 * Storage for the main window's state declared in the header.
 */
#include "viewer/core/viewerglobals.h"

std::string DataDir;
std::string CurrentFile;
std::string IniPath;
std::string LocaleId;
uint16_t ThresholdThickness = 0;
char DateText[32] = {};
char TimeText[32] = {};
