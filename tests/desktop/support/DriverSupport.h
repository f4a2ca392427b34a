// Running the real zilvo executable from tests: no shell between, stdout and stderr kept in files.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace driver {

struct Outcome {
    int status = -1;  // the exit status, or -N when signal N ended the process
    std::string out, err;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
// A fresh folder under /tmp, removed by removeFolder.
std::string makeTempFolder();
void removeFolder(const std::string& path);

// A fresh folder under /tmp for one scope: removed, with all it holds, when the object goes (an ASSERT that
// ends a test early included).
class TempFolder {
  public:
    TempFolder() : path_(makeTempFolder()) {}
    ~TempFolder() { removeFolder(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Starts build/zilvo with these arguments and the test's environment plus `environment` ("NAME=value"
// entries, which win); its stdout and stderr go to outPath and errPath.
pid_t startZilvo(const std::vector<std::string>& args, const std::string& outPath, const std::string& errPath,
                 const std::vector<std::string>& environment = {});
// Waits for a started process: its status as in Outcome, or -1000 when it did not end within `seconds` (it is
// then killed).
int waitForExit(pid_t pid, double seconds);
// Starts zilvo, waits for it (at most two minutes) and collects what it printed; files go in `folder`.
Outcome runZilvo(const std::vector<std::string>& args, const std::string& folder);

// The value under `key` of a settings file as Python's plistlib reads it (an independent reader), printed
// by Python ("42", "True", "None" when absent, "unreadable" when plistlib rejects the file).
std::string settingAsPythonSees(const std::string& settingsPath, const std::string& key);

}  // namespace driver
