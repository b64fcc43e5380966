/*
 * Serves XML-RPC over HTTP/1.1 on one socket. reader gathers bytes, and sim_http_serve cuts each
 * request into head and body, hands the body to the xmlrpc-c registry and writes the reply. A
 * method may set the thread-local raw answer while its call is processed, and that body then
 * replaces the registry's output. Keep-alive requests loop for the next request, while a framing
 * error, a 404 or a fault ends the connection.
 */
#include "tests/sim/sim_http.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

/* Requests past these sizes are refused rather than buffered. */
const size_t head_limit = 64 * 1024;
const size_t body_limit = 64u * 1024 * 1024;

// Loops because send may take only part of the data. EINTR retries, and 0 or an error returns
// false. MSG_NOSIGNAL makes a closed peer come back as an error return rather than a SIGPIPE.
bool send_all(int fd, const std::string &data)
{
    for (size_t sent = 0; sent < data.size();) {
        ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += (size_t)n;
    }
    return true;
}

/* Bytes received so far and not yet taken by a request. */
struct reader {
    int fd;
    std::string buf;

    // Takes a single recv of up to 16 KiB onto buf and retries only on EINTR. It returns false at
    // end of stream or on error, so callers loop until buf holds what they need.
    bool fill()
    {
        char chunk[16 * 1024];
        for (;;) {
            ssize_t n = recv(fd, chunk, sizeof(chunk), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            buf.append(chunk, (size_t)n);
            return true;
        }
    }
};

/* The value of header `name` in head (case-insensitive name), or "". */
std::string header(const std::string &head, const char *name)
{
    size_t len = strlen(name);
    // Each match starts after a CRLF, so the request line is never taken for a header. The name
    // must be followed at once by ':', so "Content-Length2:" does not match "Content-Length". The
    // first match wins, and only leading blanks are stripped.
    for (size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
        const char *line = head.c_str() + at + 2;
        if (strncasecmp(line, name, len) != 0 || line[len] != ':')
            continue;
        size_t begin = at + 2 + len + 1, end = head.find("\r\n", begin);
        // For the last header line no CRLF follows, end is npos, and substr takes the rest of the
        // head.
        std::string value = head.substr(begin, end == std::string::npos ? end : end - begin);
        value.erase(0, value.find_first_not_of(" \t"));
        return value;
    }
    return "";
}

// The length is passed apart from the body, so the raw path can send this head and then the shared
// body without joining them into one string.
std::string response_head(int code, const char *reason, const std::string &type, size_t length,
                          bool close)
{
    return "HTTP/1.1 " + std::to_string(code) + " " + reason + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(length) +
           (close ? "\r\nConnection: close" : "") + "\r\n\r\n";
}

std::string response(int code, const char *reason, const std::string &type,
                     const std::string &body, bool close)
{
    return response_head(code, reason, type, body.size(), close) + body;
}

/* The raw answer of the call being processed on this thread. */
thread_local std::shared_ptr<const std::string> raw_answer;

} // namespace

void sim_http_answer_raw(std::shared_ptr<const std::string> body)
{
    // Thread-local, so each serving thread sees only the answer set by the call it is processing.
    raw_answer = std::move(body);
}

void sim_http_serve(int fd, xmlrpc_registry *registry)
{
    reader in{fd, {}};
    for (;;) {
        size_t head_end;
        // The head ends at the first blank line. Bytes past it stay in buf as the body and any
        // pipelined requests.
        while ((head_end = in.buf.find("\r\n\r\n")) == std::string::npos) {
            // The limit is checked before each fill, so buf grows at most one chunk past
            // head_limit before the connection is dropped.
            if (in.buf.size() > head_limit || !in.fill())
                return;
        }
        std::string head = in.buf.substr(0, head_end);
        in.buf.erase(0, head_end + 4);

        std::string request_line = head.substr(0, head.find("\r\n"));
        bool http11 = request_line.size() >= 8 &&
                 request_line.compare(request_line.size() - 8, 8, "HTTP/1.1") == 0;
        std::string connection = header(head, "Connection");
        // A request line not ending in "HTTP/1.1" (HTTP/1.0, for one) or a "Connection: close"
        // header ends the connection after the reply.
        bool close = !http11 || strcasecmp(connection.c_str(), "close") == 0;

        // Only POST to /RPC2 is served. Anything else gets a 404 and the connection ends, with any
        // body left unread.
        if (request_line.compare(0, 11, "POST /RPC2 ") != 0) {
            send_all(fd, response(404, "Not Found", "text/plain", "no such resource\n", true));
            return;
        }
        std::string length_text = header(head, "Content-Length");
        char *end = NULL;
        unsigned long long length = strtoull(length_text.c_str(), &end, 10);
        // Refuses an empty value, trailing text ("12abc" leaves end on 'a'), or a size above
        // body_limit. "-1" parses to ULLONG_MAX and so fails the limit.
        if (length_text.empty() || *end || length > body_limit) {
            send_all(fd, response(411, "Length Required", "text/plain", "bad length\n", true));
            return;
        }
        // The interim 100 Continue goes out before the body is read, since a client waiting for it
        // would send nothing yet.
        if (strcasecmp(header(head, "Expect").c_str(), "100-continue") == 0 &&
            !send_all(fd, "HTTP/1.1 100 Continue\r\n\r\n"))
            return;
        while (in.buf.size() < length)
            if (!in.fill())
                return;
        std::string body = in.buf.substr(0, length);
        in.buf.erase(0, length);

        xmlrpc_env env;
        xmlrpc_env_init(&env);
        xmlrpc_mem_block *output = NULL;
        // Cleared before the call, so an answer left over from an earlier call cannot replace this
        // one.
        raw_answer.reset();
        xmlrpc_registry_process_call2(&env, registry, body.data(), body.size(), NULL, &output);
        std::shared_ptr<const std::string> raw = std::move(raw_answer);
        raw_answer.reset();
        std::string reply;
        // A raw answer counts only when the call did not fault. The registry's output is then
        // freed unsent, and the head and the shared body go out in two sends.
        if (raw && !env.fault_occurred) {
            /* Sent without a copy: hostile bodies are large. */
            XMLRPC_MEMBLOCK_FREE(char, output);
            xmlrpc_env_clean(&env);
            if (!send_all(fd, response_head(200, "OK", "text/xml", raw->size(), close)) ||
                !send_all(fd, *raw) || close)
                return;
            continue;
        }
        // A fault gives a 500 with the fault text and always closes the connection, whatever
        // keep-alive was asked for.
        if (env.fault_occurred) {
            reply = response(500, "Internal Server Error", "text/plain",
                             std::string(env.fault_string) + "\n", true);
            close = true;
        } else {
            reply = response(200, "OK", "text/xml",
                             std::string((const char *)XMLRPC_MEMBLOCK_CONTENTS(char, output),
                                         XMLRPC_MEMBLOCK_SIZE(char, output)),
                             close);
            XMLRPC_MEMBLOCK_FREE(char, output);
        }
        xmlrpc_env_clean(&env);
        if (!send_all(fd, reply) || close)
            return;
    }
}
