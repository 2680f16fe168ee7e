#pragma once

#include "../support/ScratchFolder.h"

// Shared by the host tests: the fixture modules' call log, a broker that records what the
// host asks of it (forwarding to the real broker), and scratch folders.

#include <zorcore/UString.h>

#include <pkbroker/PKSuites.h>

#include <filesystem>
#include <string>
#include <vector>

namespace hosttest {

// Every line the fixture modules and the recording broker wrote since the last Clear.
std::vector<std::string>& Log();
void ClearLog();
// Lines that contain the text, in order.
std::vector<std::string> LinesWith(const std::string& text);
std::size_t CountLines(const std::string& text);
// Position of the first line containing the text, or -1.
long IndexOf(const std::string& text);

// The recording broker: binds the library to it and publishes the string suite.
const PKBasicSuite* RecordingBasicSuite();
void BindRecordingBroker();
// Acquisitions minus releases the host made on plug-in suite lists, per suite name.
int OutstandingPluginAcquisitions();

// A built fixture module: ZOR_FIXTURE_DIR/<name>.mcsrf
std::filesystem::path FixturePath(const std::string& name);
zorcore::UString U(const std::filesystem::path& path);
zorcore::UString U(const char* utf8);

// A fresh folder under the system's temporary folder, removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Copies a fixture module into the folder under another file name.
    std::filesystem::path AddModule(const std::string& fixture, const std::string& fileName) const;

private:
    zortest::ScratchFolder scratch_;
    std::filesystem::path path_;
};

} // namespace hosttest
