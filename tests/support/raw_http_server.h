#pragma once
// A loopback HTTP server for fetcher tests that answers with scripted raw bytes and records every
// raw request it receives, so tests control and see exactly what goes over the wire.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace bidmoor::test {

struct RawReply {
    enum class After {
        KeepAlive, // wait for the next request on the same connection
        Close,     // close the connection normally
        Reset,     // abort the connection with a TCP reset
        Stall,     // keep the connection open and send nothing more
        Drip,      // send one more byte ("x") every second, never ending
        Flood,     // send `floodBytes` of filler lines as fast as they are read, then close
    };
    std::string bytes; // sent as they are; empty sends nothing
    After after = After::KeepAlive;
    std::size_t floodBytes = 0;
    // Sent after `bytes`, each after a pause, so that the client receives them as blocks of
    // their own.
    std::vector<std::string> pieces = {};
};

// "HTTP/1.1 <status>" with a Content-Length for `body`, then the body.
std::string HttpResponse(std::string_view body, std::string_view status = "200 OK");
// The head of a response that announces `length` bytes, followed by `body` (possibly fewer).
std::string HttpResponseHead(std::size_t length, std::string_view body,
                             std::string_view status = "200 OK");
// The head of a response without a length, whose body ends when the connection closes.
std::string HttpResponseHeadUntilClose(std::string_view status = "200 OK");

class RawHttpServer {
public:
    // Called for every request, with its raw bytes up to and including the blank line.
    using Handler = std::function<RawReply(const std::string& request)>;

    explicit RawHttpServer(Handler handler);
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    int Port() const { return port_; }
    // "http://127.0.0.1:<port>" + path
    std::string Url(std::string_view path) const;
    std::vector<std::string> Requests() const;
    int Connections() const { return connections_; }

private:
    void AcceptLoop();
    void Serve(int fd);
    void Drip(int fd);
    void Flood(int fd, std::size_t bytes);

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

} // namespace bidmoor::test
