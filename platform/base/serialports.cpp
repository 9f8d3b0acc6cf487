/*
 * Lists serial device paths and maps "COMn" names onto them. SerialDevices returns a list set by
 * SetSerialDevices when one is held. Otherwise it reads the names in /dev and the console names,
 * and OrderSerialDevices keeps ttyUSB, ttyACM, then ttyS nodes in numeric order, leaving out
 * consoles and ttyS nodes without a UART. SerialDeviceOf counts that list from 1.
 * DeviceAccessGroup names the group whose membership would give read and write access to a device.
 */
#include "platform/base/serialports.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <grp.h>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// When set, stands in for the /dev scan everywhere, SerialDeviceOf included.
std::optional<std::vector<std::string>> g_override;

// Empty when the file cannot be opened or its first line is empty.
std::string ReadFirstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Names of the consoles: /sys/class/tty/console/active and console= of the
// kernel command line ("ttyS0,115200n8" -> "ttyS0").
std::vector<std::string> ConsoleNames()
{
    std::vector<std::string> names;
    std::istringstream active(ReadFirstLine("/sys/class/tty/console/active"));
    for (std::string n; active >> n;)
        names.push_back(n);
    std::istringstream cmdline(ReadFirstLine("/proc/cmdline"));
    for (std::string w; cmdline >> w;) {
        if (w.rfind("console=", 0) != 0)
            continue;
        std::string n = w.substr(8);
        // With no comma, find gives npos and the whole name is kept.
        n = n.substr(0, n.find(','));
        names.push_back(n);
    }
    return names;
}

// Names of devNames that are prefix + number, in numeric order.
std::vector<std::string> Numbered(const std::vector<std::string>& devNames, const std::string& prefix)
{
    std::vector<std::pair<long, std::string>> found;
    for (const std::string& n : devNames) {
        // The bare prefix, such as "ttyS" alone, has no number and is skipped.
        if (n.size() <= prefix.size() || n.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string digits = n.substr(prefix.size());
        if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        // Sorting by the number puts "ttyS10" after "ttyS2". Equal numbers, as for "ttyS01" and
        // "ttyS1", both stay, ordered by name.
        found.emplace_back(std::strtol(digits.c_str(), nullptr, 10), n);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& f : found)
        names.push_back(f.second);
    return names;
}

std::vector<std::string> DevNames()
{
    std::vector<std::string> names;
    if (DIR* d = opendir("/dev")) {
        while (dirent* e = readdir(d))
            names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// The process acts with the group's rights.
bool InGroup(gid_t gid)
{
    if (getegid() == gid)
        return true;
    const int n = getgroups(0, nullptr);
    if (n <= 0)
        return false;
    std::vector<gid_t> list(static_cast<size_t>(n));
    // The second call may return fewer groups than the first, so only the first got entries are
    // searched.
    const int got = getgroups(n, list.data());
    return got > 0 && std::find(list.begin(), list.begin() + got, gid) != list.begin() + got;
}

// A ttyS node without a UART behind it reports type 0 (unknown).
bool HasUart(const std::string& name)
{
    std::string type = ReadFirstLine("/sys/class/tty/" + name + "/type");
    // A missing or unreadable type file counts as a UART; only a literal "0" excludes the node.
    return type.empty() || type != "0";
}
}   // namespace

std::vector<std::string> OrderSerialDevices(const std::vector<std::string>& devNames,
                                            const std::vector<std::string>& consoles,
                                            const std::function<bool(const std::string&)>& hasUart)
{
    auto isConsole = [&](const std::string& n) {
        return std::find(consoles.begin(), consoles.end(), n) != consoles.end();
    };
    std::vector<std::string> devices;
    // USB adapters come first, so COM1 maps to the first of them when any is present.
    for (const char* prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
        for (const std::string& n : Numbered(devNames, prefix)) {
            if (isConsole(n))
                continue;
            if (std::string(prefix) == "ttyS" && !hasUart(n))
                continue;
            devices.push_back("/dev/" + n);
        }
    }
    return devices;
}

std::vector<std::string> SerialDevices()
{
    if (g_override)
        return *g_override;
    return OrderSerialDevices(DevNames(), ConsoleNames(), HasUart);
}

std::string SerialDeviceOf(const std::string& comName)
{
    // Anything but "COM" and one or more digits, such as "/dev/ttyS0", passes through unchanged.
    if (comName.size() < 4 || comName.compare(0, 3, "COM") != 0 ||
        !std::all_of(comName.begin() + 3, comName.end(), [](unsigned char c) { return std::isdigit(c); }))
        return comName;
    const long n = std::strtol(comName.c_str() + 3, nullptr, 10);
    const std::vector<std::string> devices = SerialDevices();
    // "COM0" and a number past the list's end both give an empty path.
    if (n < 1 || size_t(n) > devices.size())
        return std::string();
    return devices[size_t(n) - 1];
}

void SetSerialDevices(const std::vector<std::string>& devices) { g_override = devices; }

void ResetSerialDevices() { g_override.reset(); }

std::string DeviceAccessGroup(const std::string& path)
{
    struct stat st {};
    // Empty unless the group may both read and write the device.
    if (stat(path.c_str(), &st) != 0 || (st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
        return std::string();
    // The owner is held to the owner's bits, whatever the group may do; a
    // member already has what the group gives.
    if (st.st_uid == geteuid() || InGroup(st.st_gid))
        return std::string();
    if (group* g = getgrgid(st.st_gid))
        return g->gr_name;
    // The numeric id stands in when no group entry exists.
    return std::to_string(st.st_gid);
}
