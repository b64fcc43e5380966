#ifndef VELTROX_TEST_HTTP_SERVER_H
#define VELTROX_TEST_HTTP_SERVER_H

/* A scripted HTTP server on 127.0.0.1 for tests of HTTP clients: every
 * request gets the same answer (status, body, and a delay before it), and
 * its request line is recorded.
 *
 *     http_server http;
 *     ASSERT_TRUE(http.start());
 *     http.respond(200, "a\tb\n");
 *     ... GET http.base_url() + "/q?id=x" ...
 *     EXPECT_EQ(http.request_lines()[0], "GET /q?id=x HTTP/1.1");
 */

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class http_server {
public:
    http_server() = default;
    ~http_server(); /* stops */
    http_server(const http_server &) = delete;
    http_server &operator=(const http_server &) = delete;

    /* Listens on a free port of 127.0.0.1 and starts serving. */
    bool start();
    /* Stops serving; cuts a pending delay short. */
    void stop();

    int port() const { return port_; }
    std::string base_url() const; /* "http://127.0.0.1:PORT" */

    /* The answer to every following request; delay_ms passes before the
     * answer starts (stop() cuts it short). The default is 200 with no body. */
    void respond(int status, const std::string &body, int delay_ms = 0);
    /* The answer to every following request: a body without an end, sent
     * until the client closes the connection (or stop()). */
    void respond_endless(int status);

    /* The request lines received, in order, without their line ends. */
    std::vector<std::string> request_lines() const;
    /* The whole heads received (request line and header lines), in order. */
    std::vector<std::string> request_heads() const;
    /* Waits until n requests have arrived; false after timeout_ms. */
    bool wait_requests(size_t n, int timeout_ms) const;

private:
    void serve();
    void answer(int fd);

    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    int status_ = 200;
    std::shared_ptr<const std::string> body_ = std::make_shared<const std::string>();
    int delay_ms_ = 0;
    bool endless_ = false;
    std::vector<std::string> requests_;
    std::vector<std::string> heads_;

    std::atomic<bool> stopping_{false};
    int listen_fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

#endif
