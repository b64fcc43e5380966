/*
 * A loopback HTTP server for tests that answers one connection at a time on its own thread. serve
 * polls the listening socket every 50 ms so that stop is noticed, and hands each connection to
 * answer. answer records the request line and head under lock_, wakes wait_requests, waits the set
 * delay, then sends either a sized body or an endless stream. respond and respond_endless change
 * the reply for later requests.
 */
#include "tests/support/http_server.h"

#include "tests/support/test_time.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <initializer_list>

/* How long a connection may take to send its request head. */
static const int request_timeout_ms = 2000;

http_server::~http_server() { stop(); }

bool http_server::start()
{
    // Calling start while the server is already running fails instead of opening a second socket.
    if (listen_fd_ >= 0)
        return false;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The zeroed port lets the kernel choose a free one, which getsockname then reads back into
    // port_.
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    if (bind(fd, (sockaddr *)&addr, sizeof(addr)) < 0 || listen(fd, 16) < 0 ||
        getsockname(fd, (sockaddr *)&addr, &len) < 0) {
        close(fd);
        return false;
    }
    listen_fd_ = fd;
    port_ = ntohs(addr.sin_port);
    // Reset here so a server that was stopped earlier can serve again.
    stopping_ = false;
    thread_ = std::thread([this] { serve(); });
    return true;
}

void http_server::stop()
{
    if (listen_fd_ < 0)
        return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Set under lock_ so that a waiter in answer or wait_requests cannot miss the notify
        // between checking its predicate and sleeping.
        stopping_ = true;
    }
    changed_.notify_all();
    // The thread is joined before the socket is closed, so serve never polls a closed descriptor.
    thread_.join();
    close(listen_fd_);
    listen_fd_ = -1;
}

std::string http_server::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void http_server::respond(int status, const std::string &body, int delay_ms)
{
    std::lock_guard<std::mutex> guard(lock_);
    status_ = status;
    // A fresh string, so a connection that already holds the old body keeps sending it unchanged.
    body_ = std::make_shared<const std::string>(body);
    delay_ms_ = delay_ms;
    endless_ = false;
}

void http_server::respond_endless(int status)
{
    std::lock_guard<std::mutex> guard(lock_);
    status_ = status;
    body_ = std::make_shared<const std::string>();
    delay_ms_ = 0;
    endless_ = true;
}

std::vector<std::string> http_server::request_lines() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

std::vector<std::string> http_server::request_heads() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return heads_;
}

bool http_server::wait_requests(size_t n, int timeout_ms) const
{
    std::unique_lock<std::mutex> guard(lock_);
    // n counts every request recorded since construction, because requests_ is never cleared. stop
    // also wakes this wait, but the predicate decides the result.
    return changed_.wait_for(guard, std::chrono::milliseconds(test_ms(timeout_ms)),
                             [&] { return requests_.size() >= n; });
}

void http_server::serve()
{
    while (!stopping_) {
        pollfd p = {listen_fd_, POLLIN, 0};
        if (poll(&p, 1, 50) != 1)
            continue;
        int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Answering on this thread means a delayed or endless reply holds back every later
        // connection.
        answer(fd);
        close(fd);
    }
}

static const char *reason_of(int status)
{
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // Any other code gets the generic reason phrase, with the number still sent.
    default: return "Status";
    }
}

void http_server::answer(int fd)
{
    /* The request head, up to its empty line. */
    std::string head;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(request_timeout_ms);
    // Reading stops at the blank line, so body bytes after it are left unread.
    while (head.find("\r\n\r\n") == std::string::npos && !stopping_) {
        int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(
                       deadline - std::chrono::steady_clock::now()).count();
        pollfd p = {fd, POLLIN, 0};
        // Each poll waits at most 50 ms so that stopping_ is rechecked, while the deadline caps
        // the whole head at request_timeout_ms.
        if (left <= 0 || poll(&p, 1, left < 50 ? left : 50) < 0)
            return;
        // POLLHUP is accepted so that a closed peer reaches recv, which returns 0 and ends the
        // answer.
        if (!(p.revents & (POLLIN | POLLHUP)))
            continue;
        char buf[1024];
        ssize_t n = recv(fd, buf, sizeof(buf), 0);
        if (n <= 0)
            return;
        head.append(buf, (size_t)n);
    }
    if (head.find("\r\n\r\n") == std::string::npos)
        return;

    std::unique_lock<std::mutex> guard(lock_);
    // The request line alone, for example "GET /x HTTP/1.1".
    requests_.push_back(head.substr(0, head.find("\r\n")));
    // The stored head keeps its last line's CRLF but not the empty line after it.
    heads_.push_back(head.substr(0, head.find("\r\n\r\n") + 2));
    changed_.notify_all();
    int status = status_;
    std::shared_ptr<const std::string> body = body_; /* large ones are not copied */
    bool endless = endless_;
    // The reply was copied before this wait, so a respond during the delay affects only later
    // requests. stop cuts the delay short through changed_.
    changed_.wait_for(guard, std::chrono::milliseconds(delay_ms_), [this] { return stopping_.load(); });
    guard.unlock();
    if (stopping_)
        return;

    if (endless) {
        std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason_of(status) +
                           "\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n";
        // The stream has no length, so the client sees 64 KiB blocks until it hangs up or the
        // server stops.
        std::string chunk(64 * 1024, 'x');
        if (send(fd, head.data(), head.size(), MSG_NOSIGNAL) <= 0)
            return;
        while (!stopping_) {
            pollfd p = {fd, POLLOUT, 0};
            // A hang-up or error on the client's side ends the stream.
            if (poll(&p, 1, 50) < 0 || (p.revents & (POLLERR | POLLHUP)))
                return;
            if ((p.revents & POLLOUT) && send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) <= 0)
                return;
        }
        return;
    }

    std::string reply_head = "HTTP/1.1 " + std::to_string(status) + " " + reason_of(status) +
                             "\r\nContent-Type: text/plain\r\nContent-Length: " +
                             std::to_string(body->size()) + "\r\nConnection: close\r\n\r\n";
    // The head and then the body, each sent in a loop because send may write only part of its
    // buffer.
    for (const std::string *part : {(const std::string *)&reply_head, body.get()})
        for (size_t sent = 0; sent < part->size();) {
            ssize_t n = send(fd, part->data() + sent, part->size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += (size_t)n;
        }
}
