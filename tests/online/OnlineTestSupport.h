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

#include "core/GameState.h"
#include "platform/HttpClient.h"
#include "platform/UI.h"

#include <map>
#include <memory>

class UIScript;

namespace OnlineTest {

// The account server as a table of answers by path, behind a MemoryHttpClient installed on
// the platform. Paths without an answer get a transport error.
struct FakeServer {
    std::shared_ptr<MemoryHttpClient> client;
    std::map<std::string, MemoryHttpClient::Answer> answers;
    // Requests in the order they were answered, with the real time of their answer.
    struct Seen {
        HttpRequest request;
        float answeredAt;
        int64_t frame;
    };
    std::vector<Seen> seen;

    // Installs the client and sets the server address.
    FakeServer();
    size_t Count(const std::string& path) const;
    const HttpRequest* Last(const std::string& path) const;
    static std::string PathOf(const std::string& url);
    void Answer(const std::string& path, const std::string& body, long status = 200)
    {
        answers[path] = { status, body, "" };
    }
};

// A hub-like alert line: a UIScript with its text, so tests can read what was shown.
struct AlertLine {
    AlertLine();
    std::string Shown() const;
    ::Text* text { nullptr };
};

// The form field of a request, or "<missing>".
std::string Field(const HttpRequest& request, const std::string& name);

}

namespace OnlineTest {

// A child process started by a test and stopped (SIGTERM, then SIGKILL) when this goes away.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& args, const std::string& logFile);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    bool Started() const { return pid > 0; }
    bool Running();

private:
    int pid { -1 };
};

// Waits until a file holds a first line and returns it, or empty after timeoutMs.
std::string WaitForLine(const std::string& path, int timeoutMs);

// Ticks the world one frame at a time with a short real sleep between frames, for work that
// waits on another process, until done or realSeconds of wall time have passed.
bool PumpUntil(const std::function<bool()>& done, float realSeconds);

std::string ReadFile(const std::string& path);

}

namespace OnlineTest {

// Makes sure "Hub" can be loaded, counts its loads, and notes whether the first-entry set-up
// was asked for (GameState::isFirstEnter set) in this process. Call it after the last restart
// of a test, with isFirstEnter cleared.
void WatchHubLoads();
extern bool hubLoadedWithFirstEnter;
extern int hubLoads;

}
