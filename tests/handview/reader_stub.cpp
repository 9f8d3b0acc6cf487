// Stand-in for the reader's globals until the reader lands.
#include "viewer/reader/resultreader.h"

bool IsAutoThick = false, IsAutoFlaw = false, IsHandFlaw = false, IsHandThick = false;
bool IsExtendedFormat = false;
bool HasObjectBlock = false;
int Temperature = 0;
THandHeader HandHeader;
TAutoFlawHeader AutoFlawHeader;
TAutoThickHeader AutoThickHeader;
uint8_t* DataBuffer = nullptr;
size_t DataBufferSize = 0;
