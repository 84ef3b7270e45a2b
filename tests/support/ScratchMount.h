#pragma once

#include <cstddef>
#include <string>

// A small file system of a test's own: a tmpfs of a given size at a fresh folder, to fill up or
// to make read-only under a running program. Mounting needs root; elsewhere Mounted() is false,
// Why() says so and the test skips.
class ScratchMount {
public:
    explicit ScratchMount(size_t bytes);
    ~ScratchMount();
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool Mounted() const { return mounted; }
    const std::string& Why() const { return why; }
    const std::string& Root() const { return root; }
    std::string Path(const std::string& name) const { return root + "/" + name; }

    // The whole file system read-only or writable again.
    bool SetReadOnly(bool readOnly);
    // One file read-only under its own name (a read-only bind mount over it), as a file whose
    // permissions forbid writing is for anyone but root; Unbind() lifts it.
    bool BindReadOnly(const std::string& file);
    bool Unbind(const std::string& file);
    // Writes a filler file until the file system is full; Free() removes it.
    bool Fill();
    void Free();

private:
    std::string root;
    std::string why;
    bool mounted { false };
};
