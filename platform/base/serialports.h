// COM1..COM8 of the programs on this machine's serial devices.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The serial devices in the order COM1, COM2, ... take them: USB adapters
// (/dev/ttyUSB*, /dev/ttyACM*) first, then /dev/ttyS* ports that have a UART;
// the system console is never listed.
std::vector<std::string> SerialDevices();

// The rule behind SerialDevices, on given inputs: the names found in /dev
// (any order), the console names, and whether a ttyS name has a UART.
std::vector<std::string> OrderSerialDevices(const std::vector<std::string>& devNames,
                                            const std::vector<std::string>& consoles,
                                            const std::function<bool(const std::string&)>& hasUart);

// The device that "COMn" names, or an empty text when there is none. Any
// other name is returned unchanged (a path).
std::string SerialDeviceOf(const std::string& comName);

// Tests: replace the device list (pseudo-terminals); Reset goes back to the
// machine's own.
void SetSerialDevices(const std::vector<std::string>& devices);
void ResetSerialDevices();

// Group that owns a device ("dialout") when joining it would let this
// process read and write the device: its members may, and the process is
// neither the owner (held to the owner's bits) nor a member already; empty
// otherwise, or when it cannot be told.
std::string DeviceAccessGroup(const std::string& path);
