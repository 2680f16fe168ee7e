// Feeds arbitrary bytes to the button file reader: Load must never crash, and a failed
// Load must leave the list exactly as it was. A successful one may change commands only.
#include <zorcontrolsurfacehost/ControlSurfaceUserButtons.h>

#include <zorcore/File.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace zorcontrolsurfacehost;

namespace {

const std::string& ScratchPath()
{
    static const std::string path = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/zor-buttonfuzz-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            std::abort();
        ::close(fd);
        std::atexit([] { std::remove(ScratchPath().c_str()); });
        return pattern;
    }();
    return path;
}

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
    const std::string& path = ScratchPath();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    Check(out != nullptr);
    Check(size == 0 || std::fwrite(data, 1, size, out) == size);
    Check(std::fclose(out) == 0);

    const ControlSurfaceUserButtons before = SmallList();
    ControlSurfaceUserButtons buttons = before;
    const bool loaded = buttons.Load(zorcore::File(zorcore::UTF8to16(path)));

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
