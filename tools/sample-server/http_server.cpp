/*
 * Serves HTTP over IPv4 with one accept thread and one thread per connection. Listen opens the
 * socket and a stop pipe, Serve starts the accept thread, and Stop ends and joins all threads
 * before closing the descriptors. A connection thread reads a request head, discards the body,
 * calls the handler and sends its reply, repeating while the connection is kept alive. The
 * handler's reply can also ask for a broken delivery: a reset, a stall or silence. Every wait
 * polls the stop pipe as well, so idle connections do not hold up Stop.
 */
#include "http_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace bidmoor::sample {

namespace {

// Checked before each read, so the buffer can pass the limit by up to one 16384-byte chunk before
// the connection is closed without a reply.
constexpr std::size_t kMaxHead = 64 * 1024;
// Applies to a single wait, not to a whole request: any arriving data starts the two minutes
// afresh.
constexpr int kIdleMs = 120 * 1000;
// Room for a burst of hundreds of connections at once (a search's pages); the kernel caps it.
constexpr int kBacklog = 4096;
// Time for the client to read the part of a body sent before a reset; a reset discards what is
// still queued.
constexpr int kResetPauseMs = 150;

enum class Wait { Ready, Stopped, TimedOut, Failed };

// Waits for `events` on fd or for the stop pipe; a timeout of -1 waits without limit. Ready also
// covers an error or hang-up on fd, which the caller then learns from its own send or recv. A
// signal restarts the wait with the full timeout.
Wait WaitFor(int fd, short events, int stopFd, int timeoutMs) {
    pollfd fds[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        const int n = poll(fds, 2, timeoutMs);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return Wait::Failed;
        }
        if (n == 0) {
            return Wait::TimedOut;
        }
        // The stop pipe is tested first, so stopping wins when both descriptors are ready.
        if (fds[1].revents != 0) {
            return Wait::Stopped;
        }
        return Wait::Ready;
    }
}

// Sends everything or returns false; empty data succeeds at once. The stop pipe is looked at only
// when the socket is full, so a short reply can still go out during Stop.
bool SendAll(int fd, std::string_view data, int stopFd) {
    while (!data.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE could end the whole process.
        const ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            // A send may take just part of the data, so the loop goes on with the remainder.
            data.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (WaitFor(fd, POLLOUT, stopFd, kIdleMs) != Wait::Ready) {
                return false;
            }
            continue;
        }
        return false;
    }
    return true;
}

// Reads more bytes into `buffer`; false when the peer closed, the server stops or time runs out.
bool ReceiveMore(int fd, std::string& buffer, int stopFd) {
    for (;;) {
        if (WaitFor(fd, POLLIN, stopFd, kIdleMs) != Wait::Ready) {
            return false;
        }
        char chunk[16384];
        const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
        if (got > 0) {
            buffer.append(chunk, static_cast<std::size_t>(got));
            return true;
        }
        // Readiness reported by poll is no guarantee on a non-blocking socket, so an empty read
        // goes back to waiting.
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            continue;
        }
        return false;
    }
}

// Keeps the connection open, reading and dropping whatever arrives, until the peer goes away or
// the server stops.
void HoldOpen(int fd, int stopFd) {
    for (;;) {
        if (WaitFor(fd, POLLIN, stopFd, -1) != Wait::Ready) {
            return;
        }
        char chunk[4096];
        const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
        // A recv of 0 means that the peer closed its side. Interrupted or empty reads keep the
        // connection open.
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
            return;
        }
    }
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // plain char can hold for bytes above 127.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Lowercases the host and drops the port: "Shop.localhost:8080" becomes "shop.localhost". A
// bracketed IPv6 address is cut after the bracket, since it contains colons itself: "[::1]:8080"
// becomes "[::1]".
std::string HostWithoutPort(std::string_view host) {
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        return Lower(host.substr(0, close == std::string_view::npos ? host.size() : close + 1));
    }
    return Lower(host.substr(0, host.find(':')));
}

// valid starts as false, so returning early from ParseHead is enough to have the request refused.
struct ParsedHead {
    HttpRequest request;
    bool keepAlive = true;
    long contentLength = 0;
    bool chunked = false;
    bool valid = false;
};

// Takes the head without its closing blank line. For "GET /a?b=1 HTTP/1.1" the first space is at 3
// and the last at 10, which gives the six-character target "/a?b=1" and the path "/a".
ParsedHead ParseHead(std::string_view head) {
    ParsedHead parsed;
    const auto lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);
    const auto sp1 = requestLine.find(' ');
    const auto sp2 = requestLine.rfind(' ');
    // With no space, or just one, there is no separate version and the line is rejected.
    if (sp1 == std::string_view::npos || sp2 == sp1) {
        return parsed;
    }
    parsed.request.method = std::string(requestLine.substr(0, sp1));
    std::string target(requestLine.substr(sp1 + 1, sp2 - sp1 - 1));
    const std::string_view version = requestLine.substr(sp2 + 1);
    // Sets the default by version; a Connection header further down can override it either way.
    parsed.keepAlive = version != "HTTP/1.0";

    std::string_view rest = lineEnd == std::string_view::npos ? "" : head.substr(lineEnd + 2);
    while (!rest.empty()) {
        const auto end = rest.find("\r\n");
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? "" : rest.substr(end + 2);
        const auto colon = line.find(':');
        // Lines without a colon are skipped and do not make the request invalid.
        if (colon == std::string_view::npos) {
            continue;
        }
        const std::string name = Lower(Trim(line.substr(0, colon)));
        const std::string_view value = Trim(line.substr(colon + 1));
        if (name == "host") {
            parsed.request.host = HostWithoutPort(value);
        } else if (name == "connection") {
            const std::string token = Lower(value);
            // If both words appear in the value, close wins.
            if (token.find("close") != std::string::npos) {
                parsed.keepAlive = false;
            } else if (token.find("keep-alive") != std::string::npos) {
                parsed.keepAlive = true;
            }
        } else if (name == "content-length") {
            // Text that does not start with a number counts as 0. A negative length is caught by
            // the valid check at the end.
            parsed.contentLength = std::atol(std::string(value).c_str());
        } else if (name == "transfer-encoding") {
            parsed.chunked = Lower(value).find("chunked") != std::string::npos;
        }
    }
    // An absolute-form target names the host itself.
    if (const auto scheme = target.find("://");
        target.rfind("http", 0) == 0 && scheme != std::string::npos) {
        const auto pathStart = target.find('/', scheme + 3);
        parsed.request.host = HostWithoutPort(
            target.substr(scheme + 3, pathStart == std::string::npos ? std::string::npos
                                                                     : pathStart - scheme - 3));
        target = pathStart == std::string::npos ? "/" : target.substr(pathStart);
    }
    parsed.request.target = target;
    parsed.request.path = target.substr(0, target.find('?'));
    // The length must not be negative because Serve converts it to an unsigned size.
    parsed.valid = !parsed.request.method.empty() && !target.empty() && parsed.contentLength >= 0;
    return parsed;
}

// Content-Length is always the size of the full body, even when the caller sends half of it or
// none. That is how a client can tell that a body was cut short.
std::string Head(const HttpReply& reply, bool keepAlive) {
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                       std::string(StatusText(reply.status)) + "\r\n";
    head += "Server: bidmoor-sample\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    for (const std::string& line : reply.extraHeaders) {
        // Extra headers are given without a line end; it is added here.
        head += line + "\r\n";
    }
    head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    head += "\r\n";
    return head;
}

} // namespace

std::string_view StatusText(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 408:
        return "Request Timeout";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        // An unlisted code still gets a word, so the status line keeps its three parts.
        return "Status";
    }
}

HttpServer::HttpServer(Handler handler) : handler_(std::move(handler)) {}

HttpServer::~HttpServer() {
    // Threads must be joined before the members go away, because destroying a joinable std::thread
    // terminates the program.
    Stop();
}

// Fails if already listening. On failure listenFd_ stays negative, so the call can be repeated
// with another address or port.
bool HttpServer::Listen(const std::string& bindAddress, int port) {
    if (listenFd_ >= 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    // Accepts numeric IPv4 addresses; a host name fails here.
    if (inet_pton(AF_INET, bindAddress.c_str(), &address.sin_addr) != 1) {
        return false;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const int on = 1;
    // Lets a restarted server bind its port again while old connections are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    socklen_t length = sizeof address;
    // getsockname overwrites the port in `address`, so that port 0 ends up as the one the kernel
    // picked. The pipe is created last, so a failure in an earlier step leaves no pipe to close.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, kBacklog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe2(stopPipe_, O_CLOEXEC) != 0) {
        close(fd);
        return false;
    }
    listenFd_ = fd;
    port_ = ntohs(address.sin_port);
    return true;
}

void HttpServer::Serve() {
    // Does nothing before Listen or when the accept thread is already running.
    if (listenFd_ >= 0 && !acceptThread_.joinable()) {
        acceptThread_ = std::thread([this] { AcceptLoop(); });
    }
}

// Must not be called from the handler: that runs on a connection thread, which would then have to
// join itself. It returns once handlers in progress have returned.
void HttpServer::Stop() {
    if (listenFd_ < 0) {
        return;
    }
    // The pipe is never drained, so every waiting thread sees it from now on.
    const char wake = 's';
    [[maybe_unused]] const ssize_t written = write(stopPipe_[1], &wake, 1);
    if (acceptThread_.joinable()) {
        // The accept thread goes first, so no connection can be added after the list is taken
        // below.
        acceptThread_.join();
    }
    std::list<std::unique_ptr<Connection>> connections;
    {
        std::lock_guard lock(mutex_);
        connections.swap(connections_);
    }
    for (auto& connection : connections) {
        connection->thread.join();
    }
    // The descriptors are closed after all the joins, because the threads poll them until they
    // end.
    close(listenFd_);
    close(stopPipe_[0]);
    close(stopPipe_[1]);
    listenFd_ = -1;
    stopPipe_[0] = stopPipe_[1] = -1;
}

void HttpServer::AcceptLoop() {
    for (;;) {
        if (WaitFor(listenFd_, POLLIN, stopPipe_[0], -1) != Wait::Ready) {
            return;
        }
        // Connections are non-blocking so that a slow client makes send return instead of hanging,
        // and the thread can then notice the stop pipe.
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            continue;
        }
        const int on = 1;
        // Head and body go out in separate sends; without this option the body could be held back
        // until the head is acknowledged.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // Finished threads are collected at each new connection. The call locks mutex_ itself, so
        // it comes before the lock taken here.
        ReapFinished();
        std::lock_guard lock(mutex_);
        auto& connection = connections_.emplace_back(std::make_unique<Connection>());
        // The Connection lives on the heap, so this pointer stays valid when its unique_ptr moves
        // to another list.
        Connection* raw = connection.get();
        raw->thread = std::thread([this, fd, raw] {
            Serve(fd);
            // Set as the thread's last step, so a join after seeing it waits hardly at all.
            raw->done = true;
        });
    }
}

// Moves finished connections out under the lock and joins them after releasing it, which keeps the
// lock short.
void HttpServer::ReapFinished() {
    std::list<std::unique_ptr<Connection>> finished;
    {
        std::lock_guard lock(mutex_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            if ((*it)->done) {
                finished.push_back(std::move(*it));
                it = connections_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& connection : finished) {
        connection->thread.join();
    }
}

// Owns fd and closes it on every return path.
void HttpServer::Serve(int fd) {
    const int stopFd = stopPipe_[0];
    std::string buffer;
    for (;;) {
        std::size_t headEnd;
        // Bytes left from the previous round are searched first, since a client may send its next
        // request without waiting for the reply.
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (buffer.size() > kMaxHead || !ReceiveMore(fd, buffer, stopFd)) {
                close(fd);
                return;
            }
        }
        ParsedHead parsed = ParseHead(std::string_view(buffer).substr(0, headEnd));
        buffer.erase(0, headEnd + 4);
        // Chunked bodies are not decoded, so the start of the next request could not be found.
        // Both refusals therefore close the connection.
        if (!parsed.valid || parsed.chunked) {
            HttpReply bad;
            bad.status = parsed.chunked ? 501 : 400;
            bad.body =
                "<html><body><h1>" + std::string(StatusText(bad.status)) + "</h1></body></html>\n";
            SendAll(fd, Head(bad, false) + bad.body, stopFd);
            close(fd);
            return;
        }
        // The body is read in full but not passed on; it has to be removed so that the buffer
        // begins with the next request.
        while (buffer.size() < static_cast<std::size_t>(parsed.contentLength)) {
            if (!ReceiveMore(fd, buffer, stopFd)) {
                close(fd);
                return;
            }
        }
        buffer.erase(0, static_cast<std::size_t>(parsed.contentLength));

        // Called on the connection's own thread, so the handler must cope with several calls at
        // once.
        HttpReply reply = handler_(parsed.request);
        // A HEAD reply keeps the Content-Length of the body it leaves out.
        const bool withBody = parsed.request.method != "HEAD";
        switch (reply.delivery) {
        case HttpReply::Delivery::Whole:
            if (!SendAll(fd, Head(reply, parsed.keepAlive), stopFd) ||
                (withBody && !SendAll(fd, reply.body, stopFd))) {
                close(fd);
                return;
            }
            break;
        case HttpReply::Delivery::ResetMidBody: {
            SendAll(fd, Head(reply, parsed.keepAlive), stopFd);
            // Half is rounded down: for a body of 5 bytes the head announces 5 and 2 are sent.
            SendAll(fd, std::string_view(reply.body).substr(0, reply.body.size() / 2), stopFd);
            // Passing the stop pipe as both descriptors makes this a plain pause that Stop can cut
            // short.
            WaitFor(stopFd, POLLIN, stopFd, kResetPauseMs);
            // Lingering switched on with zero seconds makes close send a reset instead of an
            // orderly end.
            const linger abort{1, 0};
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            close(fd);
            return;
        }
        case HttpReply::Delivery::StallBody:
            SendAll(fd, Head(reply, parsed.keepAlive), stopFd);
            SendAll(fd, std::string_view(reply.body).substr(0, reply.body.size() / 2), stopFd);
            // The client has half of the body and an open connection, so it waits until it gives
            // up or the server stops.
            HoldOpen(fd, stopFd);
            close(fd);
            return;
        case HttpReply::Delivery::NoAnswer:
            HoldOpen(fd, stopFd);
            close(fd);
            return;
        }
        // Only a completely sent reply gets this far; the other deliveries have already closed the
        // connection.
        if (!parsed.keepAlive) {
            close(fd);
            return;
        }
    }
}

} // namespace bidmoor::sample
