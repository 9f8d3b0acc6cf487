// Finding the instrument, its file counts, and the download run: the work of
// the main window's buttons, apart from the window itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Set by a successful search, never cleared.
extern uint8_t Connected;
// Files skipped since the main window was created.
extern int ErrorCount;

// What the connection and the run need of the main window.
class FetcherView {
public:
    virtual ~FetcherView() = default;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void ResetProgress() = 0;   // range 0..100, position 0
    virtual void SetProgress(int position) = 0;
    virtual void SetMemo(const std::vector<std::string>& lines) = 0;
    virtual bool Ticked(uint8_t deviceFileType) = 0;
    // Shows the directory dialog; true when it ended with "Выбрать".
    virtual bool ChooseDirectory() = 0;
    // Closes the main window, which ends the program.
    virtual void CloseWindow() = 0;
    virtual void BeginWait() {}
    virtual void EndWait() {}
};

class TInstrumentConnection {
public:
    uint16_t AllFiles = 0;
    std::string LastPort = "COM8";
    std::string PortName;
    uint16_t DevNumber = 0;
    uint16_t HFlawDetFiles = 0;
    uint16_t HThickFiles = 0;
    uint16_t AThickFiles = 0;
    uint16_t AFlawDetFiles = 0;
    // Some count could not be read (it then reads 0).
    bool CountsFailed = false;
    // Ports of the last search that exist but may not be opened.
    std::vector<std::string> DeniedPorts;

    // 0 found, 1 cannot be opened (or silent, not the last port), 2 silent
    // last port, 3 no number.
    uint16_t TryPort(const std::string& port);
    bool FindDevice();
    bool QueryFileCounts();
    std::vector<std::string> MemoLines() const;
    uint16_t Count(uint8_t deviceFileType) const;
};

// The four kinds of file, in the order of the window's check boxes and of a
// download run.
struct FileKind {
    uint8_t type;   // DeviceFileType
    uint16_t TInstrumentConnection::*count;
    int (*writer)(uint8_t type, uint16_t index);
    const char* runText;   // status text while the kind is saved
    int countOrder;        // place in which the instrument is asked its count
};
extern const FileKind FileKinds[4];
// The row of a DeviceFileType, or null.
const FileKind* FindFileKind(uint8_t type);

// "Установить связь".
void ConnectClick(TInstrumentConnection& link, FetcherView& view);
// "Загрузить файлы".
void DownloadClick(TInstrumentConnection& link, FetcherView& view);
// Closing the main window: the chosen folder becomes the current one.
void FinishSession();
