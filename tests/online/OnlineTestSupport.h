#pragma once

#include <functional>
#include <string>
#include <vector>

class HttpClient;
struct WebRequest;

// Helpers shared by the online tests: a scratch folder, outside programs, certificates.
namespace OnlineTest {

// A fresh folder under the system's temporary folder, removed by the destructor.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string Path(const std::string& name) const;
    const std::string& Root() const { return root; }

private:
    std::string root;
};

// Runs a program with its arguments (no shell) and returns its exit status; output goes to
// logFile when given, else it is discarded.
int Run(const std::vector<std::string>& args, const std::string& logFile = {});

// A self-signed certificate and key (PEM) made with the openssl program, valid for the given
// subjectAltName list ("IP:127.0.0.1,DNS:localhost"). False when openssl failed.
bool MakeCertificate(const std::string& certFile, const std::string& keyFile, const std::string& altNames);

// Polls a client (without a world) until the request is done or the time is up.
bool PollUntilDone(HttpClient& client, const WebRequest& request, int timeoutMs);

}
