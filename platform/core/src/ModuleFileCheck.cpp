#include <zorcore/Module.h>

#include "UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zorcore {

namespace {

// ElfW picks the header types of this process's word size.
using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);

#if defined(__x86_64__)
constexpr unsigned kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr unsigned kMachine = EM_386;
#elif defined(__arm__)
constexpr unsigned kMachine = EM_ARM;
#else
constexpr unsigned kMachine = EM_NONE; // not checked
#endif

constexpr unsigned char kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kData = ELFDATA2LSB;
#else
constexpr unsigned char kData = ELFDATA2MSB;
#endif

bool ReadAt(int fd, void* buffer, std::size_t size, off_t offset)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ssize_t got = ::pread(fd, bytes, size, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

// offset + size within limit, without overflow.
bool Within(std::uint64_t offset, std::uint64_t size, std::uint64_t limit)
{
    return offset <= limit && size <= limit - offset;
}

using Fd = detail::UniqueFd;

} // namespace

std::string CheckModuleFile(const std::string& utf8Path)
{
    Fd fd(::open(utf8Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return std::string("cannot be opened: ") + std::strerror(errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return std::string("cannot be read: ") + std::strerror(errno);
    if (!S_ISREG(info.st_mode))
        return "not a regular file";
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);

    unsigned char magic[SELFMAG] = {};
    if (fileSize < SELFMAG || !ReadAt(fd.get(), magic, SELFMAG, 0) || std::memcmp(magic, ELFMAG, SELFMAG) != 0)
        return "not an ELF module";
    Ehdr header{};
    if (fileSize < sizeof header || !ReadAt(fd.get(), &header, sizeof header, 0))
        return "truncated module (shorter than its ELF header)";
    if (header.e_ident[EI_CLASS] != kClass || header.e_ident[EI_DATA] != kData ||
        (kMachine != EM_NONE && header.e_machine != kMachine))
        return "an ELF module for another kind of machine";
    if (header.e_type != ET_DYN)
        return "an ELF file that is not a shared object";
    if (header.e_phentsize != sizeof(Phdr) || header.e_phnum == 0)
        return "damaged module (no valid program headers)";
    if (!Within(header.e_phoff, std::uint64_t(header.e_phnum) * sizeof(Phdr), fileSize))
        return "truncated module (program headers past the end of the file)";
    if (header.e_shnum != 0 && !Within(header.e_shoff, std::uint64_t(header.e_shnum) * header.e_shentsize, fileSize))
        return "truncated module (section headers past the end of the file)";

    std::vector<Phdr> segments(header.e_phnum);
    if (!ReadAt(fd.get(), segments.data(), segments.size() * sizeof(Phdr), static_cast<off_t>(header.e_phoff)))
        return "damaged module (program headers cannot be read)";
    bool loadable = false;
    for (const Phdr& segment : segments) {
        if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC && segment.p_type != PT_INTERP)
            continue;
        loadable = loadable || segment.p_type == PT_LOAD;
        if (!Within(segment.p_offset, segment.p_filesz, fileSize))
            return "truncated module (a segment ends past the end of the file)";
        if (segment.p_type == PT_LOAD && segment.p_memsz < segment.p_filesz)
            return "damaged module (a segment is larger in the file than in memory)";
    }
    if (!loadable)
        return "damaged module (nothing to load)";
    return {};
}

} // namespace zorcore
