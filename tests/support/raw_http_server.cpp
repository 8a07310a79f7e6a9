/*
 * Serves HTTP on loopback over plain sockets, with one thread accepting and one more for each
 * connection. A connection's thread cuts requests out of the byte stream, records them under the
 * mutex, asks the handler for a reply, sends its bytes unchanged and then goes on as the reply's
 * `after` says. Handler calls of different connections can overlap, so a handler must cope with
 * concurrent calls. Waits for input are short polls with a look at stopping_ in between, which
 * lets the destructor set the flag and join the threads.
 */
#include "support/raw_http_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace bidmoor::test {

namespace {

constexpr int kPollMs = 20;

// The caller owns the returned socket. Port 0 below makes the kernel pick a free port, which
// getsockname then reports through `port`.
int ListenOnLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("socket failed");
    }
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 64) != 0) {
        ::close(fd);
        throw std::runtime_error("bind or listen failed");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// send() may take only part of the bytes, so the rest is sent until nothing is left. MSG_NOSIGNAL
// turns a closed connection into a false return, where SIGPIPE would by default end the whole test
// process.
bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

std::string HttpResponse(std::string_view body, std::string_view status) {
    return HttpResponseHead(body.size(), body, status);
}

// `length` is not checked against `body`: with 10 and "abc" the client is told of 10 bytes, gets 3
// and waits for 7 more.
std::string HttpResponseHead(std::size_t length, std::string_view body, std::string_view status) {
    std::string response = "HTTP/1.1 ";
    response += status;
    response += "\r\nContent-Type: text/plain\r\nContent-Length: ";
    response += std::to_string(length);
    response += "\r\n\r\n";
    response += body;
    return response;
}

std::string HttpResponseHeadUntilClose(std::string_view status) {
    std::string response = "HTTP/1.1 ";
    response += status;
    response += "\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n";
    return response;
}

RawHttpServer::RawHttpServer(Handler handler) : handler_(std::move(handler)) {
    // The listener must exist before the thread starts, because AcceptLoop polls it at once.
    listener_ = ListenOnLoopback(port_);
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

RawHttpServer::~RawHttpServer() {
    stopping_ = true;
    // The acceptor goes first: once it is joined, workers_ can no longer grow while the loop below
    // walks it.
    acceptor_.join();
    for (std::thread& worker : workers_) {
        worker.join();
    }
    ::close(listener_);
}

std::string RawHttpServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> RawHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void RawHttpServer::AcceptLoop() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0) {
            continue;
        }
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        ++connections_;
        // Only this thread touches workers_ until the destructor joins it.
        workers_.emplace_back([this, fd] { Serve(fd); });
    }
}

void RawHttpServer::Drip(int fd) {
    for (;;) {
        // The second between two bytes is slept in 20 ms slices, so that stopping does not have to
        // wait it out.
        const auto next = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < next) {
            if (stopping_) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        }
        if (!SendAll(fd, "x")) {
            return; // the client has gone
        }
    }
}

void RawHttpServer::Flood(int fd, std::size_t bytes) {
    // A client that stops reading without closing must not keep the server from stopping.
    const timeval patience{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    // The line is 64 bytes long, so 1024 of them fill the chunk to exactly 65536 bytes. A flood of
    // 100000 bytes is then one whole chunk and a piece of 34464.
    std::string chunk;
    while (chunk.size() < 64 * 1024) {
        chunk += "flood of filler text, line after line, with no length announced\n";
    }
    while (bytes > 0 && !stopping_) {
        const std::size_t n = std::min(bytes, chunk.size());
        if (!SendAll(fd, std::string_view(chunk).substr(0, n))) {
            return; // the client has stopped reading
        }
        bytes -= n;
    }
}

void RawHttpServer::Serve(int fd) {
    std::string buffer;
    bool open = true;
    while (open && !stopping_) {
        const auto end = buffer.find("\r\n\r\n");
        if (end == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, kPollMs) <= 0) {
                continue;
            }
            char chunk[4096];
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                break;
            }
            buffer.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        // A request ends with its blank line, and what follows stays in the buffer as the start of
        // the next one. For "GET / HTTP/1.1\r\n\r\n" `end` is 14 and the request takes 18 bytes.
        // Content-Length is not read, so requests are expected to carry no body.
        const std::string request = buffer.substr(0, end + 4);
        buffer.erase(0, end + 4);
        {
            // The lock covers only the recording. The handler runs without it, so a handler that
            // blocks holds up neither other connections nor Requests(), which already shows the
            // request.
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        const RawReply reply = handler_(request);
        if (!SendAll(fd, reply.bytes)) {
            break;
        }
        bool sent = true;
        for (const std::string& piece : reply.pieces) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            sent = sent && SendAll(fd, piece);
        }
        if (!sent) {
            break;
        }
        switch (reply.after) {
        case RawReply::After::KeepAlive:
            break;
        case RawReply::After::Close:
            open = false;
            break;
        case RawReply::After::Reset: {
            // Give the client a moment to read what was sent, then abort with RST.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // Lingering switched on with a timeout of zero makes the close() at the end of this
            // function drop the connection with RST instead of FIN.
            const linger abort{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            open = false;
            break;
        }
        case RawReply::After::Stall:
            while (!stopping_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
            }
            open = false;
            break;
        case RawReply::After::Drip:
            Drip(fd);
            open = false;
            break;
        case RawReply::After::Flood:
            Flood(fd, reply.floodBytes);
            open = false;
            break;
        }
    }
    ::close(fd);
}

} // namespace bidmoor::test
