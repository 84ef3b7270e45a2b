// Holds many connections open the way slow or idle clients do, and meanwhile measures how fast
// /healthcheck answers on the same server. Figures as ratios to their budget (below 1 is
// within it). Used by wrk_load.sh:
//   bench_server_held PLAIN_PORT TLS_PORT SLOW_SOCKETS IDLE_TLS_SOCKETS SECONDS
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Opens a blocking TCP connection to the loopback address. The caller owns the returned
// descriptor; on failure the result is -1 and nothing is left open.
int Connect(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    return fd;
}

// Milliseconds of each probe; a failed probe counts as the whole probe timeout.
template <typename Client> std::vector<double> Probe(Client& client, double seconds)
{
    // With keep-alive off each probe opens a new connection, so its time includes being accepted
    // while the held connections occupy the server.
    client.set_connection_timeout(1);
    client.set_read_timeout(1);
    client.set_keep_alive(false);
    std::vector<double> ms;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        const auto start = Clock::now();
        const auto r = client.Get("/healthcheck");
        const std::chrono::duration<double, std::milli> took = Clock::now() - start;
        ms.push_back(r && r->status == 200 ? took.count() : 1000.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ms;
}

// Sorts its own copy of the samples. For 200 samples the p99 index is 200 * 99 / 100 = 198, the
// second slowest; up to 100 samples it is the slowest. The ratio comes from the slowest probe, not
// from p99.
void Report(const char* name, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    const double p99 = ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    const double worst = ms.empty() ? 0 : ms.back();
    std::printf("%-34s probes %4zu  p99 %7.2f ms  worst %7.2f ms   budget <= 100 ms   budget_ratio %.2f\n",
        name, ms.size(), p99, worst, worst / 100.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(
            stderr, "usage: %s PLAIN_PORT TLS_PORT SLOW_SOCKETS IDLE_TLS_SOCKETS SECONDS\n", argv[0]);
        return 2;
    }
    const int plainPort = std::atoi(argv[1]);
    const int tlsPort = std::atoi(argv[2]);
    const int slow = std::atoi(argv[3]);
    const int idle = std::atoi(argv[4]);
    const double seconds = std::atof(argv[5]);

    std::vector<int> slowSockets;
    for (int i = 0; i < slow; ++i)
        if (const int fd = Connect(plainPort); fd >= 0)
            slowSockets.push_back(fd);
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    std::vector<SSL*> idleSessions;
    std::vector<int> idleSockets;
    for (int i = 0; i < idle; ++i) {
        const int fd = Connect(tlsPort);
        if (fd < 0)
            continue;
        // A socket whose handshake fails loses its SSL object but is still held. SSL_set_fd leaves
        // the descriptor with the caller, so SSL_free does not close it and idleSockets has to
        // keep it.
        SSL* ssl = SSL_new(ctx);
        SSL_set_fd(ssl, fd);
        if (SSL_connect(ssl) == 1)
            idleSessions.push_back(ssl);
        else
            SSL_free(ssl);
        idleSockets.push_back(fd);
    }
    std::printf("held: %zu slow-sending sockets, %zu idle TLS sockets (%zu past the handshake)\n",
        slowSockets.size(), idleSockets.size(), idleSessions.size());

    std::atomic<bool> sending { true };
    std::thread trickle([&] {
        const std::string request = "GET /healthcheck HTTP/1.1\r\nHost: slow\r\nX-Padding: ";
        // Each round sends one byte per socket. The text is 50 bytes long, so it lasts 25 seconds;
        // from n = 50 the index stays at 49 and the final space repeats. No blank line is ever
        // sent, so the request never completes.
        for (std::size_t n = 0; sending; ++n) {
            // MSG_NOSIGNAL keeps a connection closed by the server from ending the process with
            // SIGPIPE, and MSG_DONTWAIT keeps one full send buffer from delaying the other
            // sockets.
            for (int fd : slowSockets)
                send(fd, &request[std::min(n, request.size() - 1)], 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    });
    std::vector<double> plainMs;
    std::vector<double> tlsMs;
    // The plain probe runs beside the TLS probe on the main thread. plainMs belongs to this thread
    // until the join.
    std::thread plainProbe([&] {
        httplib::Client client("127.0.0.1", plainPort);
        plainMs = Probe(client, seconds);
    });
    httplib::SSLClient tlsClient("127.0.0.1", tlsPort);
    tlsClient.enable_server_certificate_verification(false);
    tlsMs = Probe(tlsClient, seconds);
    plainProbe.join();
    // Cleared only after both probes end, so the slow senders cover the whole measurement. The
    // join must come before the sockets are closed, since the thread still uses them.
    sending = false;
    trickle.join();
    Report("healthcheck_plain_while_held", plainMs);
    Report("healthcheck_tls_while_held", tlsMs);
    for (SSL* ssl : idleSessions)
        SSL_free(ssl);
    SSL_CTX_free(ctx);
    for (int fd : slowSockets)
        close(fd);
    for (int fd : idleSockets)
        close(fd);
    // One probe of 100 ms or more fails the run, and so does a failed probe, recorded as 1000 ms.
    // A list without probes fails too, which also guards the dereference of max_element.
    const bool ok = !plainMs.empty() && !tlsMs.empty()
        && *std::max_element(plainMs.begin(), plainMs.end()) < 100
        && *std::max_element(tlsMs.begin(), tlsMs.end()) < 100;
    return ok ? 0 : 1;
}
