/*
 * Finds the instrument on the serial ports, asks how many records of each kind it holds and
 * downloads the ticked kinds. FileKinds ties each protocol kind code to a pointer to its count
 * field, its writer and its status text, so counting, the memo and the download loop all go
 * through the same table. Connected and ErrorCount are globals: ConnectClick must succeed before
 * DownloadClick does anything, and ErrorCount keeps growing over every download.
 */
#include "fetcher/core/connection.h"

#include <algorithm>
#include <iterator>
#include <unistd.h>

#include "common/resultfile.h"
#include "fetcher/core/dorvfile.h"
#include "fetcher/core/pulkres.h"
#include "fetcher/core/resultwriters.h"
#include "platform/base/messages.h"
#include "platform/base/serialports.h"

uint8_t Connected = 0;
int ErrorCount = 0;

using namespace Pulkres;

// The last column is the order of the count queries, which differs from the table order used for
// downloading: hand flaw, hand thickness, automatic thickness, automatic flaw.
const FileKind FileKinds[4] = {
    {DevHandFlaw, &TInstrumentConnection::HFlawDetFiles, SaveHandFile, _hdef, 0},
    {DevHandThick, &TInstrumentConnection::HThickFiles, SaveHandFile, _hth, 1},
    {DevAutoFlaw, &TInstrumentConnection::AFlawDetFiles, SaveAutoFile, _adef, 3},
    {DevAutoThick, &TInstrumentConnection::AThickFiles, SaveAutoFile, _ath, 2},
};

const FileKind* FindFileKind(uint8_t type)
{
    for (const FileKind& k : FileKinds)
        if (k.type == type)
            return &k;
    return nullptr;
}

// Result 0 means found; 1 that the port would not open, or stayed silent and is not LastPort; 2
// that LastPort stayed silent; 3 that the number query failed. An access-denied port is also noted
// with its device and DeviceAccessGroup's answer, or _noperm when that is empty.
uint16_t TInstrumentConnection::TryPort(const std::string& port)
{
    if (!Device.OpenPort(port)) {
        if (Device.Link.OpenError() == ERROR_ACCESS_DENIED) {
            const std::string device = SerialDeviceOf(port);
            const std::string group = DeviceAccessGroup(device);
            std::string line = _noaccess + port + " (" + device + "): ";
            line += group.empty() ? std::string(_noperm) : _group + group;
            DeniedPorts.push_back(line);
        }
        return 1;
    }
    if (!Device.Ping())
        return port == LastPort ? 2 : 1;
    if (!Device.GetDeviceNumber(&DevNumber))
        return 3;
    return 0;
}

bool TInstrumentConnection::FindDevice()
{
    DeniedPorts.clear();
    PortName = "COM1";
    for (int k = 1;; ++k) {
        const uint16_t r = TryPort(PortName);
        if (r == 0) {
            Connected = 1;
            DeviceNumber = DevNumber;
            return true;
        }
        // Ports are tried as COM1, COM2 and so on up to LastPort, and only LastPort's result
        // chooses the message; e.g. with LastPort COM3 a silent COM3 gives the code 2 message.
        if (PortName != LastPort) {
            PortName = "COM" + std::to_string(k + 1);
            continue;
        }
        std::string text;
        if (r == 1)
            text = _checkport;
        else if (r == 2)
            text = std::string(_checkon) + " \n\t" + _port + PortName;
        else
            text = std::string(_numdev) + "\n\t " + _port + PortName;
        for (const std::string& d : DeniedPorts)
            text += "\n" + d;
        MessageBox(text, _err, MessageButtons::Ok, MessageIcon::Error);
        Device.CloseFile();
        return false;
    }
}

bool TInstrumentConnection::QueryFileCounts()
{
    AllFiles = 0;
    CountsFailed = false;
    for (int order = 0; order < 4; ++order) {
        for (const FileKind& k : FileKinds) {
            if (k.countOrder != order)
                continue;
            // A failed count still adds whatever its field holds; AllFiles is a uint16_t sum and
            // wraps.
            if (!Device.GetFileCount(k.type, &(this->*k.count)))
                CountsFailed = true;
            AllFiles = uint16_t(AllFiles + this->*k.count);
        }
    }
    return AllFiles != 0;
}

std::vector<std::string> TInstrumentConnection::MemoLines() const
{
    std::string first = _zvk + std::to_string(DevNumber) + " " + _connect + " " + PortName;
    // Which device of this machine the instrument answered on.
    const std::string device = SerialDeviceOf(PortName);
    // The device name is added only when it says more than the port name.
    if (!device.empty() && device != PortName)
        first += " (" + device + ")";
    return {
        first,
        _allfiles + std::to_string(AllFiles),
        _hflawdet + std::to_string(HFlawDetFiles),
        _hthick + std::to_string(HThickFiles),
        _aflawdet + std::to_string(AFlawDetFiles),
        _athick + std::to_string(AThickFiles),
    };
}

uint16_t TInstrumentConnection::Count(uint8_t kind) const
{
    const FileKind* k = FindFileKind(kind);
    return k ? this->*k->count : 0;
}

void ConnectClick(TInstrumentConnection& link, FetcherView& view)
{
    if (!Connected) {
        view.BeginWait();
        view.SetStatus(_devcon);
        bool found = false;
        try {
            found = link.FindDevice();
        } catch (...) {
            view.EndWait();
            throw;
        }
        view.EndWait();
        if (!found) {
            view.CloseWindow();
            return;
        }
    }
    // Once connected, a further click only refreshes the counts and the memo.
    link.QueryFileCounts();
    view.SetMemo(link.MemoLines());
    view.SetStatus("");
    if (link.CountsFailed)
        MessageBox(_nocounts, "Error", MessageButtons::Ok, MessageIcon::Error);
}

void DownloadClick(TInstrumentConnection& link, FetcherView& view)
{
    if (!Connected) {
        MessageBox(_establ, "Error", MessageButtons::Ok, MessageIcon::Error);
        return;
    }
    if (link.AllFiles == 0) {
        // A failed count is not "no files": say so, and keep the window.
        if (link.CountsFailed) {
            MessageBox(_nocounts, "Error", MessageButtons::Ok, MessageIcon::Error);
            return;
        }
        MessageBox(_nofiles, "Information", MessageButtons::Ok, MessageIcon::Information);
        view.CloseWindow();
        return;
    }
    if (std::none_of(std::begin(FileKinds), std::end(FileKinds), [&](const FileKind& k) { return view.Ticked(k.type); })) {
        MessageBox(_choosefiles, "Information", MessageButtons::Ok, MessageIcon::Information);
        return;
    }
    if (!view.ChooseDirectory()) {
        MessageBox(_choosedir, "Information", MessageButtons::Ok, MessageIcon::Information);
        return;
    }
    uint16_t saved = 0;
    const auto skip = [&](unsigned i) {
        ShowMessage(_fil + std::to_string(i) + _fskip);
        // ErrorCount is never reset here, so from the fifth skip on, each skip shows the error and
        // asks the window to close.
        if (++ErrorCount > 4) {
            MessageBox(_filerror, "Error", MessageButtons::Ok, MessageIcon::Error);
            view.CloseWindow();
        }
    };
    // A file counted as saved may still turn out shifted.
    WriterRun run([&](uint16_t i) {
        --saved;
        skip(i);
    });
    for (const FileKind& k : FileKinds) {
        if (!view.Ticked(k.type))
            continue;
        view.ResetProgress();
        view.SetStatus(std::string(_savefiles) + k.runText);
        const unsigned count = link.*k.count;
        for (unsigned i = 0; i < count; ++i) {
            if (k.writer(k.type, uint16_t(i)) == 0)
                ++saved;
            else
                skip(i);
            // Hand flaw progress shows files begun, the others files done: with count 4 the first
            // gives 0, 25, 50, 75 and the rest 25, 50, 75, 100.
            view.SetProgress(int(k.type == DevHandFlaw ? i * 100 / count : (i * 100 + 100) / count));
        }
    }
    // The writer run is finished before saved is read for the closing message.
    run.Finish();
    view.SetProgress(0);
    view.SetStatus("");
    ShowMessage(_saved + std::to_string(saved) + " " + _files);
}

void FinishSession()
{
    if (!SaveDir.empty() && chdir(SaveDir.c_str()) != 0)
        return;   // a folder that has gone away leaves the current one
}
