#pragma once
// A small HTTP/1.1 server over plain sockets: one thread per connection, keep-alive, and
// deliberately broken answers (reset, stalled or missing) that a library server cannot give.

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bidmoor::sample {

struct HttpRequest {
    std::string method;
    std::string target; // as sent: path and query
    std::string path;   // the target up to "?"
    std::string host;   // Host header, lower case, without ":port"
};

struct HttpReply {
    // How the reply goes out on the wire.
    enum class Delivery {
        Whole,
        ResetMidBody, // headers and part of the body, then a connection reset
        StallBody,    // headers and part of the body, then silence until the server stops
        NoAnswer,     // nothing at all until the server stops
    };
    int status = 200;
    std::string contentType = "text/html";
    std::string body;
    Delivery delivery = Delivery::Whole;
    // Header lines beyond the usual ones, e.g. "Retry-After: 5".
    std::vector<std::string> extraHeaders;
};

class HttpServer {
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;

    explicit HttpServer(Handler handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens; port 0 takes a free port. Connections wait until Serve.
    bool Listen(const std::string& bindAddress, int port);
    void Serve();
    int Port() const { return port_; }
    // Ends every connection, stalled ones included, and joins their threads.
    void Stop();

private:
    struct Connection {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void AcceptLoop();
    void Serve(int fd);
    void ReapFinished();

    Handler handler_;
    int listenFd_ = -1;
    int stopPipe_[2] = {-1, -1};
    int port_ = 0;
    std::thread acceptThread_;
    std::mutex mutex_;
    std::list<std::unique_ptr<Connection>> connections_;
};

std::string_view StatusText(int status);

} // namespace bidmoor::sample
