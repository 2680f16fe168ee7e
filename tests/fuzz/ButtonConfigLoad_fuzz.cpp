// Feeds arbitrary bytes to the button file reader: Load must never crash, and a failed
// Load must leave the list exactly as it was. A successful one may change commands only.
#include <zorcontrolsurfacehost/ControlSurfaceUserButtons.h>

#include <zorcore/File.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace zorcontrolsurfacehost;

namespace {

// The input as a file of its own, removed as soon as it has been read: nothing is left in
// the temporary folder however the run ends (only a crash leaves the one input it read).
class InputFile {
public:
    InputFile(const std::uint8_t* data, std::size_t size)
    {
        const char* base = std::getenv("TMPDIR");
        path_ = std::string(base && *base ? base : "/tmp") + "/zor-buttonfuzz-XXXXXX";
        const int fd = ::mkstemp(path_.data());
        if (fd < 0)
            std::abort();
        std::size_t written = 0;
        while (written < size) {
            const ssize_t n = ::write(fd, data + written, size - written);
            if (n <= 0)
                std::abort();
            written += static_cast<std::size_t>(n);
        }
        if (::close(fd) != 0)
            std::abort();
    }
    ~InputFile() { ::unlink(path_.c_str()); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

ControlSurfaceUserButtons SmallList()
{
    return ControlSurfaceUserButtons({{u"F1", u"User 1", u"d1", u""},
                                      {u"F2", u"User 2", u"d2", u"cmd.keep"},
                                      {u"it's", u"A&B", u"d3", u""},
                                      {u"F1", u"Duplicate", u"d4", u"cmd.dup"}});
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ControlSurfaceUserButtons before = SmallList();
    ControlSurfaceUserButtons buttons = before;
    bool loaded = false;
    {
        const InputFile input(data, size);
        loaded = buttons.Load(zorcore::File(zorcore::UTF8to16(input.Path())));
    }

    Check(buttons.Size() == before.Size());
    for (std::uint64_t i = 0; i < before.Size(); ++i) {
        Check(buttons[i].buttonID == before[i].buttonID);
        Check(buttons[i].buttonName == before[i].buttonName);
        Check(buttons[i].commandData == before[i].commandData);
        if (!loaded)
            Check(buttons[i].commandID == before[i].commandID);
    }
    // The second "F1" is never reachable through the file.
    Check(buttons[3].commandID == before[3].commandID);
    return 0;
}
