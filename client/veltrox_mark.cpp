#include "client/veltrox_mark.h"
#include "client/veltrox_http.h"
#include "client/veltrox_pool.h"
#include "platform/platform_thread.h"

#include <curl/curl.h>
#include <time.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace {

enum thread_role { ROLE_PLAIN, ROLE_POLLS, ROLE_NEVER_WAITS };

thread_local thread_role role = ROLE_PLAIN;
thread_local bool unanswered = false;

/* A marked server: the fault its time-out left, which every call refused in
 * its place repeats, and when it was last left unanswered or tried again. */
struct mark {
    std::string fault;
    long long since_ms;
};

std::mutex marks_lock;
std::map<std::string, mark> marks;
std::atomic<int> mark_count{0}; /* lets calls skip the lock while none is marked */

std::atomic<int> call_timeout_ms{0};
std::atomic<int> expiry_ms{0};
std::atomic<long long> close_deadline_ms{0};

long long monotonic_ms(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

/* "HOST:PORT" of "http://HOST:PORT/RPC2". */
std::string server_of(const char *url)
{
    std::string s = url ? url : "";
    size_t begin = s.find("://");
    begin = begin == std::string::npos ? 0 : begin + 3;
    size_t end = s.find('/', begin);
    return s.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

bool marked(const std::string &server)
{
    if (!mark_count.load())
        return false;
    std::lock_guard<std::mutex> guard(marks_lock);
    return marks.find(server) != marks.end();
}

/* True, with the fault of the server's time-out, when a call to the marked
 * server must fail at once: always while closing, else until the mark
 * expires. The call that finds it expired is tried, and the mark's clock
 * starts again, so one call per interval waits on a server still hung. */
bool refused_by_mark(const std::string &server, bool closing, std::string *fault)
{
    if (!mark_count.load())
        return false;
    std::lock_guard<std::mutex> guard(marks_lock);
    auto it = marks.find(server);
    if (it == marks.end())
        return false;
    long long now = monotonic_ms();
    int expiry = expiry_ms.load();
    if (!closing && now - it->second.since_ms >= (expiry ? expiry : VELTROX_MARK_EXPIRY_MS)) {
        it->second.since_ms = now;
        return false;
    }
    *fault = it->second.fault;
    return true;
}

} // namespace

void veltrox_thread_polls(void)
{
    role = ROLE_POLLS;
}

void veltrox_thread_calls(void)
{
    role = ROLE_PLAIN;
}

void veltrox_thread_never_waits(void)
{
    role = ROLE_NEVER_WAITS;
}

int veltrox_unanswered(void)
{
    return unanswered;
}

void veltrox_unanswered_carry(int word)
{
    unanswered = word != 0;
}

int veltrox_server_answering(const char *url)
{
    return !marked(server_of(url));
}

void veltrox_closing(int grace_ms)
{
    long long deadline = monotonic_ms() + grace_ms;
    close_deadline_ms.store(deadline);
    veltrox_http_cut_at(deadline);
}

void veltrox_call_timeout_set(int timeout_ms)
{
    call_timeout_ms.store(timeout_ms > 0 ? timeout_ms : 0);
}

void veltrox_mark_expiry_set(int ms)
{
    expiry_ms.store(ms > 0 ? ms : 0);
}

void veltrox_marks_clear(void)
{
    std::lock_guard<std::mutex> guard(marks_lock);
    marks.clear();
    mark_count.store(0);
    close_deadline_ms.store(0);
    veltrox_http_cut_at(0);
}

int veltrox_mark_refuses(xmlrpc_env *envP, const char *url, int *timeout_ms)
{
    unanswered = false;
    long long deadline = close_deadline_ms.load();
    std::string fault;
    bool never_waits = role == ROLE_NEVER_WAITS || platform_thread_window_is_current();
    if (role != ROLE_POLLS && (never_waits || deadline) &&
        refused_by_mark(server_of(url), deadline != 0, &fault)) {
        unanswered = true;
        xmlrpc_env_set_fault(envP, XMLRPC_NETWORK_ERROR, fault.c_str());
        return 1;
    }

    int ms = role == ROLE_POLLS ? VELTROX_POLL_TIMEOUT_MS : call_timeout_ms.load();
    if (!ms)
        ms = VELTROX_CALL_TIMEOUT_MS;
    if (deadline) {
        long long left = deadline - monotonic_ms();
        if (left < ms)
            ms = left > 1 ? (int)left : 1;
    }
    *timeout_ms = ms;
    return 0;
}

void veltrox_mark_note(const char *url, int transport_failure, const xmlrpc_env *envP)
{
    unanswered = transport_failure != 0;
    if (transport_failure == CURLE_OPERATION_TIMEDOUT) {
        std::lock_guard<std::mutex> guard(marks_lock);
        marks[server_of(url)] = {envP->fault_occurred ? envP->fault_string : "", monotonic_ms()};
        mark_count.store((int)marks.size());
    } else if (!transport_failure && marked(server_of(url))) {
        std::lock_guard<std::mutex> guard(marks_lock);
        marks.erase(server_of(url));
        mark_count.store((int)marks.size());
    }
}
