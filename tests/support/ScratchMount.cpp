#include "ScratchMount.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {
constexpr const char* FillerName = ".filler";

#ifdef __EMSCRIPTEN__
// WebAssembly has no mounts: every test that needs one skips, saying why.
int SysMount(const char*, const char*, const char*, unsigned long, const void*)
{
    errno = ENOSYS;
    return -1;
}
int SysUnmount(const char*, int)
{
    errno = ENOSYS;
    return -1;
}
#else
int SysMount(const char* source, const char* target, const char* type, unsigned long flags, const void* data)
{
    return ::mount(source, target, type, flags, data);
}
int SysUnmount(const char* target, int flags)
{
    return ::umount2(target, flags);
}
#endif
}

ScratchMount::ScratchMount(size_t bytes)
{
    char pattern[] = "/tmp/runedeep-mount-XXXXXX";
    if (!mkdtemp(pattern)) {
        why = std::string("cannot make a folder: ") + std::strerror(errno);
        return;
    }
    root = pattern;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (SysMount("tmpfs", root.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        why = "cannot mount a small file system at " + root + " (" + std::strerror(errno)
            + "); this test needs root and a system that allows mounts";
        return;
    }
    mounted = true;
}

ScratchMount::~ScratchMount()
{
    if (mounted)
        SysUnmount(root.c_str(), MNT_DETACH);
    if (!root.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
}

bool ScratchMount::SetReadOnly(bool readOnly)
{
    unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    return mounted && SysMount(nullptr, root.c_str(), nullptr, flags, nullptr) == 0;
}

bool ScratchMount::BindReadOnly(const std::string& file)
{
    return mounted && SysMount(file.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) == 0
        && SysMount(nullptr, file.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

bool ScratchMount::Unbind(const std::string& file)
{
    return SysUnmount(file.c_str(), MNT_DETACH) == 0;
}

bool ScratchMount::Fill()
{
    if (!mounted)
        return false;
    int fd = ::open(Path(FillerName).c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return false;
    std::vector<char> chunk(64 * 1024, 'f');
    // Ever smaller writes take the last free blocks as well.
    for (size_t size = chunk.size(); size > 0; size /= 2)
        while (::write(fd, chunk.data(), size) == static_cast<ssize_t>(size)) { }
    ::fsync(fd);
    ::close(fd);
    return true;
}

void ScratchMount::Free()
{
    ::unlink(Path(FillerName).c_str());
}
