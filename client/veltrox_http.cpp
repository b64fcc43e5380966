#include "client/veltrox_http.h"
#include "client/veltrox_reply_screen.h"

#include <curl/curl.h>
#include <stdio.h>
#include <string.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <string>

struct veltrox_http {
    CURL *curl = nullptr;
    struct curl_slist *headers = nullptr;
    std::string url;   /* the URL the handle holds */
    std::string reply; /* the last reply's body */
    size_t reply_limit = 0; /* longest body the next calls take */
    char error[CURL_ERROR_SIZE] = "";
    int timeout_ms = 0;
    CURLcode last = CURLE_OK; /* the last exchange's transport result */
};

namespace {

/* A reply far above a status reply is not kept for the client's life. */
const size_t reply_keep_max = 1024 * 1024;

/* The body is kept up to one byte past the call's reply limit and no
 * further: a peer that sends more fails the call there (curl stops the
 * transfer) instead of filling memory. */
size_t collect(char *data, size_t size, size_t count, void *cookie)
{
    veltrox_http *http = static_cast<veltrox_http *>(cookie);
    std::string *reply = &http->reply;
    size_t n = size * count, limit = http->reply_limit;
    bool over = reply->size() + n > limit;
    try {
        if (over) {
            reply->reserve(limit + 1); /* no doubling past the limit */
            reply->append(data, limit + 1 - reply->size());
            return 0; /* curl fails the transfer */
        }
        if (reply->empty()) {
            /* A declared length (never over the limit: curl refused that)
             * is taken at once, with no copies on the way. */
            curl_off_t declared = -1;
            if (curl_easy_getinfo(http->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) ==
                    CURLE_OK &&
                declared > 0 && (size_t)declared <= limit)
                reply->reserve((size_t)declared);
        }
        if (reply->size() + n > reply->capacity()) /* doubling, never past the limit */
            reply->reserve(std::min(std::max(reply->capacity() * 2, reply->size() + n), limit));
        reply->append(data, n);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    return n;
}

std::atomic<long long> cut_deadline_ms{0};

long long monotonic_ms(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

/* Called by curl about once a second while a call waits: a non-zero answer
 * ends the exchange, as the closing program asks. */
int progress(void *, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    long long deadline = cut_deadline_ms.load();
    return deadline && monotonic_ms() >= deadline;
}

/* The User-Agent header xmlrpc-c's transport sent. */
std::string user_agent_header(void)
{
    unsigned major = 0, minor = 0, point = 0;
    xmlrpc_version(&major, &minor, &point);
    unsigned curl = curl_version_info(CURLVERSION_NOW)->version_num;
    char text[80];
    snprintf(text, sizeof(text), "User-Agent: Xmlrpc-c/%u.%u.%u Curl/%u.%u.%u", major, minor,
             point, (curl >> 16) & 0xff, (curl >> 8) & 0xff, curl & 0xff);
    return text;
}

bool set_up(veltrox_http *http, int timeout_ms)
{
    std::string agent = user_agent_header();
    struct curl_slist *list = curl_slist_append(NULL, "Content-Type: text/xml");
    if (!list)
        return false;
    http->headers = list;
    list = curl_slist_append(list, agent.c_str());
    /* Big calls go at once, never waiting for a "100 Continue". */
    if (list)
        list = curl_slist_append(list, "Expect:");
    if (!list)
        return false;

    CURL *c = http->curl;
    return curl_easy_setopt(c, CURLOPT_POST, 1L) == CURLE_OK &&
           curl_easy_setopt(c, CURLOPT_HTTPHEADER, http->headers) == CURLE_OK &&
           curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect) == CURLE_OK &&
           curl_easy_setopt(c, CURLOPT_WRITEDATA, http) == CURLE_OK &&
           curl_easy_setopt(c, CURLOPT_ERRORBUFFER, http->error) == CURLE_OK &&
           /* Threads call at once: no signals for time-outs. */
           curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
           curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress) == CURLE_OK &&
           curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
           curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, (long)timeout_ms) == CURLE_OK;
}

void network_fault(xmlrpc_env *envP, veltrox_http *http, CURLcode code)
{
    xmlrpc_env_set_fault_formatted(
        envP, XMLRPC_NETWORK_ERROR,
        "libcurl failed to execute the HTTP POST transaction, explaining:  %s",
        http->error[0] ? http->error : curl_easy_strerror(code));
}

} // namespace

veltrox_http_t *veltrox_http_create(xmlrpc_env *envP, int timeout_ms)
{
    veltrox_http *http = new (std::nothrow) veltrox_http;
    if (http)
        http->curl = curl_easy_init();
    if (http)
        http->timeout_ms = timeout_ms;
    if (!http || !http->curl || !set_up(http, timeout_ms)) {
        veltrox_http_destroy(http);
        xmlrpc_faultf(envP, "Could not set up a curl session for the XML-RPC client");
        return NULL;
    }
    veltrox_http_set_reply_limit(http, veltrox_reply_bounds_max()->bytes);
    return http;
}

void veltrox_http_destroy(veltrox_http_t *http)
{
    if (!http)
        return;
    if (http->curl)
        curl_easy_cleanup(http->curl);
    curl_slist_free_all(http->headers);
    delete http;
}

void veltrox_http_post(xmlrpc_env *envP, veltrox_http_t *http, const char *url,
                       const char *body, size_t body_len, const char **reply,
                       size_t *reply_len)
{
    *reply = NULL;
    *reply_len = 0;
    http->error[0] = '\0';
    if (http->reply.capacity() > reply_keep_max)
        std::string().swap(http->reply);
    http->reply.clear();

    CURLcode r = CURLE_OK;
    if (!url)
        url = "";
    if (http->url != url) {
        /* Forgotten first: a failure below leaves it to be set again. */
        http->url.clear();
        r = curl_easy_setopt(http->curl, CURLOPT_URL, url);
        try {
            if (r == CURLE_OK)
                http->url = url;
        } catch (const std::bad_alloc &) {
            r = CURLE_OUT_OF_MEMORY;
        }
    }
    if (r == CURLE_OK)
        r = curl_easy_setopt(http->curl, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)body_len);
    if (r == CURLE_OK)
        r = curl_easy_setopt(http->curl, CURLOPT_POSTFIELDS, body);
    if (r == CURLE_OK)
        r = curl_easy_perform(http->curl);
    /* A declared length over the limit ends the transfer before its body. */
    size_t limit = http->reply_limit;
    bool over = (r == CURLE_WRITE_ERROR && http->reply.size() > limit) ||
                r == CURLE_FILESIZE_EXCEEDED;
    if (over) {
        std::string().swap(http->reply); /* not kept for the client's life */
        r = CURLE_OK;
    }
    http->last = r;
    if (r != CURLE_OK) {
        network_fault(envP, http, r);
        return;
    }

    long status = 0;
    curl_easy_getinfo(http->curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        xmlrpc_env_set_fault_formatted(envP, XMLRPC_NETWORK_ERROR,
                                       "HTTP response code is %ld, not 200", status);
        return;
    }
    if (over) {
        veltrox_reply_too_long(envP, limit, limit + 1);
        return;
    }
    *reply = http->reply.data();
    *reply_len = http->reply.size();
}

void veltrox_http_set_timeout(veltrox_http_t *http, int timeout_ms)
{
    if (http->timeout_ms == timeout_ms)
        return;
    if (curl_easy_setopt(http->curl, CURLOPT_TIMEOUT_MS, (long)timeout_ms) == CURLE_OK)
        http->timeout_ms = timeout_ms;
}

void veltrox_http_set_reply_limit(veltrox_http_t *http, size_t bytes)
{
    if (http->reply_limit == bytes)
        return;
    http->reply_limit = bytes;
    /* Only a negative size is refused. */
    curl_easy_setopt(http->curl, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t)bytes);
}

int veltrox_http_last_failure(const veltrox_http_t *http)
{
    return (int)http->last;
}

void veltrox_http_cut_at(long long deadline_ms)
{
    cut_deadline_ms.store(deadline_ms);
}
