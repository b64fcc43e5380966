#include "events/veltroxbox_whois.h"
#include "client/strl.h"

#include <curl/curl.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

/* A lookup runs on the GTK thread while a block is cued: a slow, silent or
 * overlong answer must cost the operator seconds, not the window. */
#define WHOIS_CONNECT_TIMEOUT_MS 3000L
#define WHOIS_TIMEOUT_MS 5000L
#define WHOIS_BODY_LIMIT (1024 * 1024)

#define WHOIS_URL_SIZE 260

int veltroxbox_whois_init(veltroxbox_whois_meta_t *w) { return 0; }

int veltroxbox_whois_release(veltroxbox_whois_meta_t *w) { return 0; }

/* Percent-encodes a value for the URL, so that ids holding "&", "?", "#",
 * "%" or blanks cannot change the query. "/" stays: ids are library paths,
 * and a template may place them in the URL's path. */
static void whois_url_encode(std::string &out, const char *value)
{
    static const char hex[] = "0123456789ABCDEF";

    for (const unsigned char *p = (const unsigned char *)value; *p; p++) {
        unsigned char c = *p;
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += (char)c;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
}

/* Replaces the first `mark` of `url` with `value`, percent-encoded. */
static void whois_url_replace(std::string &url, const char *mark, const char *value)
{
    size_t at = url.find(mark);
    if (at == std::string::npos)
        return;
    std::string encoded;
    whois_url_encode(encoded, value);
    url.replace(at, strlen(mark), encoded);
}

/* Fills the first "<MEDIA_ID>" and, with a tag, the first "<TAG>" of the
 * template. 0, or -22 when a placeholder is left or the result does not
 * fit: such a URL would ask the service a different question. */
static int whois_url_fill(const char *tmpl, const char *media_id, const char *tag, char *url)
{
    static const char id_mark[] = "<MEDIA_ID>";
    static const char tag_mark[] = "<TAG>";
    std::string filled = tmpl;

    whois_url_replace(filled, id_mark, media_id);
    if (tag)
        whois_url_replace(filled, tag_mark, tag);
    /* Encoded values hold no "<", so any mark found now is a leftover. */
    if (filled.find(id_mark) != std::string::npos || filled.find(tag_mark) != std::string::npos)
        return -22;
    if (filled.size() >= WHOIS_URL_SIZE)
        return -22;
    strlcpy(url, filled.c_str(), WHOIS_URL_SIZE);
    return 0;
}

static size_t whois0_meta_write(char *ptr, size_t size, size_t nmemb, void *userdata)
{
    whois0_meta_t *body = (whois0_meta_t *)userdata;
    size_t n = size * nmemb;

    /* Returning less than given ends the transfer with a write error. */
    if (n > (size_t)(WHOIS_BODY_LIMIT - body->length))
        return 0;
    char *grown = (char *)realloc(body->data, (size_t)body->length + n + 1);
    if (!grown)
        return 0;
    memcpy(grown + body->length, ptr, n);
    body->data = grown;
    body->length += (int)n;
    body->data[body->length] = 0;
    return n;
}

typedef std::vector<std::pair<std::string, std::string>> whois_pairs;

/* Key, TAB, value lines; a line beginning with a TAB continues the value
 * before it on a new line. Lines end at LF or CR. */
static void whois_parse(const char *data, whois_pairs &pairs)
{
    for (const char *p = data; *p;) {
        size_t len = strcspn(p, "\r\n");
        std::string line(p, len);
        p += len;
        if (*p)
            p++;

        size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        if (tab == 0) {
            if (!pairs.empty())
                pairs.back().second += "\n" + line.substr(1);
            continue;
        }
        pairs.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
}

/* The pairs as key, value, ..., NULL in heap strings; NULL without memory. */
static char **whois_list(const whois_pairs &pairs)
{
    char **list = (char **)calloc(pairs.size() * 2 + 1, sizeof(char *));
    size_t n = 0;

    for (size_t i = 0; list && i < pairs.size(); i++) {
        if (!(list[n++] = strdup(pairs[i].first.c_str())) ||
            !(list[n++] = strdup(pairs[i].second.c_str()))) {
            for (size_t k = 0; k < n; k++)
                free(list[k]);
            free(list);
            return NULL;
        }
    }
    return list;
}

/* One HTTP GET of the filled URL into `body`: 0, -12 or -14. */
static int whois_get(const char *func, const char *url, whois0_meta_t *body)
{
    char error[CURL_ERROR_SIZE] = "";
    CURL *curl = curl_easy_init();

    if (!curl)
        return -12;
    curl_easy_setopt(curl, CURLOPT_URL, url);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, whois0_meta_write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, WHOIS_CONNECT_TIMEOUT_MS);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, WHOIS_TIMEOUT_MS);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE, (long)WHOIS_BODY_LIMIT);

    fprintf(stderr, "%s: querying %s\n", func, url);
    CURLcode rc = curl_easy_perform(curl);
    if (rc != CURLE_OK) {
        fprintf(stderr, "%s: curl failed: %s\n", func, *error ? error : curl_easy_strerror(rc));
        curl_easy_cleanup(curl);
        return -14;
    }

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    fprintf(stderr, "%s: done, responce=%d, size=%ld\n", func, (int)status, (long)body->length);
    curl_easy_cleanup(curl);
    return 0;
}

static int whois_method_0(veltroxbox_whois_meta_t *w, const char *media_id, const char *tag,
                          char ***list)
{
    static const char func[] = "whois_method_0";

    std::string id = media_id ? media_id : "";
    if (!id.empty() && id.back() == '#')
        id.pop_back();

    char tmpl[WHOIS_URL_SIZE];
    char url[WHOIS_URL_SIZE];
    strlcpy(tmpl, w->args[0], sizeof(tmpl));
    if (whois_url_fill(tmpl, id.c_str(), tag, url)) {
        fprintf(stderr, "%s: url does not fit or keeps a placeholder: %s\n", func, tmpl);
        return -22;
    }

    whois0_meta_t body = {NULL, 0};
    int r = whois_get(func, url, &body);
    if (r == 0 && body.length == 0) {
        fprintf(stderr, "%s: no data returned\n", func);
        r = -122;
    }

    if (r == 0)
        r = veltroxbox_whois_parse_reply(body.data, list);
    free(body.data);
    return r;
}

int veltroxbox_whois_parse_reply(const char *data, char ***list)
{
    *list = NULL;
    whois_pairs pairs;
    whois_parse(data, pairs);
    if (pairs.empty())
        return -2;
    *list = whois_list(pairs);
    return *list ? (int)pairs.size() : -12;
}

int veltroxbox_whois_req(veltroxbox_whois_meta_t *w, const char *media_id, const char *tag,
                         char ***list)
{
    *list = NULL;
    if (w->method != 0)
        return -2;
    return whois_method_0(w, media_id, tag, list);
}
