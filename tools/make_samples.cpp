// Writes the sample result files into a folder and, on a first run (no
// settings file yet), a dorv.ini whose DataDir is that folder, so that the
// viewer's open dialog starts there.
//
//   make_samples FOLDER [SETTINGS_FILE]
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/base/inifile.h"
#include "support/fixtures/samplefiles.h"

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s FOLDER [SETTINGS_FILE]\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(argv[1], error);
    const fs::path folder = fs::absolute(argv[1], error);
    if (error || !WriteSampleFiles(folder.string())) {
        std::fprintf(stderr, "%s: cannot write the samples into %s\n", argv[0], argv[1]);
        return 1;
    }
    if (argc == 3 && !fs::exists(argv[2], error)) {
        TIniFile ini(argv[2]);
        ini.WriteString("Files", "DataDir", folder.string());
        if (!ini.UpdateFile()) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
            return 1;
        }
    }
    return 0;
}
