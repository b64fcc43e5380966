/*
 * Runs the simulator's two transports and routes every request to one dispatcher. start() binds a
 * loopback TCP listener and a UDP socket with the same port number, and registers one xmlrpc-c
 * default method. It then starts accept_loop and udp_loop threads, and each accepted connection
 * gets its own thread running sim_http_serve. Both paths end in dispatch(), which logs the call
 * under mutex_, takes an answer from the overrides or else the handler table, and applies hangs,
 * holds and delays. stop() sets stopping_, writes to the wake pipe so both poll loops exit, shuts
 * down open connections and joins every thread before the transport is freed.
 */
#include "tests/sim/sim_server.h"

#include "tests/sim/sim_http.h"

#include <xmlrpc-c/server.h>

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <list>

namespace sim {

/* Thumbnails and folder listings are large; match the client's limit. */
static const size_t xml_size_limit = 64u * 1024 * 1024;

reply reply::ok(value v)
{
    reply r;
    r.result = std::move(v);
    return r;
}

reply reply::fault(int code, const std::string &text)
{
    reply r;
    r.is_fault = true;
    r.fault_code = code;
    r.fault_text = text;
    return r;
}

// Wraps the code in a one-member struct: status(-22) gives {"result": -22}.
reply reply::status(int code) { return ok(st({{"result", i4(code)}})); }

reply reply::bad_params(const std::string &method)
{
    // The fault text names the method, e.g. "VeltroxIO.Play: wrong parameters".
    return fault(XMLRPC_TYPE_ERROR, method + ": wrong parameters");
}

/* One HTTP connection, served on its own thread. */
struct connection {
    std::thread thread;
    // Set by the connection's own thread as its last step, so join_finished(false) can join it
    // without waiting on a live request.
    std::atomic<bool> done{false};
    std::mutex fd_mutex; /* fd is shut down by stop() only while still open */
    int fd = -1;

    /* Ends a wait for the next request on a kept-alive connection. */
    void shut()
    {
        // Taking fd_mutex keeps shutdown from racing close_fd, so it never reaches a descriptor
        // number that has been closed and reused.
        std::lock_guard<std::mutex> g(fd_mutex);
        if (fd >= 0)
            shutdown(fd, SHUT_RDWR);
    }
    // Run by the connection thread once sim_http_serve returns; resetting fd to -1 under the lock
    // turns any later shut() into a no-op.
    void close_fd()
    {
        std::lock_guard<std::mutex> g(fd_mutex);
        close(fd);
        fd = -1;
    }
};

/* Our own accept loop serves each connection on its own thread; stop()
 * shuts the open ones down and joins them all at once. */
struct server::transport {
    xmlrpc_registry *registry = nullptr;
    int tcp_fd = -1;
    int udp_fd = -1;
    int wake[2] = {-1, -1}; /* written by stop() to end both loops; never read */
    std::mutex conns_mutex;
    // The thread lambdas hold raw pointers into these objects, so an entry is erased only after
    // its thread has been joined.
    std::list<std::unique_ptr<connection>> conns;

    ~transport()
    {
        if (registry)
            xmlrpc_registry_free(registry);
        for (int fd : {tcp_fd, udp_fd, wake[0], wake[1]})
            if (fd >= 0)
                close(fd);
    }

    // With all false, only threads that have set done are joined and erased. With all true, every
    // socket is shut first so threads blocked reading return, and then all are joined. Runs under
    // conns_mutex.
    void join_finished(bool all)
    {
        std::lock_guard<std::mutex> g(conns_mutex);
        if (all)
            for (auto &c : conns)
                c->shut();
        for (auto it = conns.begin(); it != conns.end();) {
            if (all || (*it)->done) {
                (*it)->thread.join();
                it = conns.erase(it);
            } else {
                ++it;
            }
        }
    }
};

static void global_init()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The xmlrpc-c size limit and the SIGPIPE disposition are process-wide, so call_once
        // applies them once for every server in the process.
        xmlrpc_limit_set(XMLRPC_XML_SIZE_LIMIT_ID, xml_size_limit);
        /* A client that hangs up mid-reply must not end the test process. */
        signal(SIGPIPE, SIG_IGN);
    });
}

// Returns the bound descriptor, or -1 when socket or bind fails; port 0 lets the kernel choose.
static int bind_loopback(int type, int port)
{
    int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int on = 1;
    // SO_REUSEADDR lets restart() bind the same port again while earlier TCP connections still
    // linger in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));

    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons((uint16_t)port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, (sockaddr *)&addr, sizeof(addr)) < 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads back the port actually bound, which differs from a requested 0; -1 when getsockname fails.
static int bound_port(int fd)
{
    sockaddr_in addr = {};
    socklen_t len = sizeof(addr);
    if (getsockname(fd, (sockaddr *)&addr, &len) < 0)
        return -1;
    return ntohs(addr.sin_port);
}

/* Every method name reaches this one entry; the server's table does the rest.
 * Nothing may be thrown back into xmlrpc-c. */
static xmlrpc_value *default_method(xmlrpc_env *envP, const char *, const char *method_name,
                                    xmlrpc_value *params, void *server_info)
{
    // server_info is the server that start() passed when registering this method.
    auto *srv = static_cast<server *>(server_info);
    try {
        value args = from_xmlrpc(envP, params);
        // A failed conversion has already set the fault in envP, which xmlrpc-c answers with.
        if (envP->fault_occurred)
            return nullptr;
        // false marks an HTTP call; only datagrams fill the datagram field.
        reply r = srv->dispatch(call{method_name, args.items, false, {}});
        if (r.raw) {
            sim_http_answer_raw(std::move(r.raw));
            return xmlrpc_nil_new(envP); /* replaced by the raw body */
        }
        if (r.is_fault) {
            xmlrpc_env_set_fault(envP, r.fault_code, r.fault_text.c_str());
            return nullptr;
        }
        return to_xmlrpc(envP, r.result);
    } catch (const std::exception &e) {
        // Any std::exception from conversion or a handler becomes an internal-error fault instead
        // of unwinding into the C library.
        xmlrpc_env_set_fault(envP, XMLRPC_INTERNAL_ERROR, e.what());
        return nullptr;
    }
}

server::server()
{
    // Each install registers its family through handle(); a name registered twice keeps the later
    // handler.
    channel_install(*this);
    templates_install(*this);
    settings_install(*this);
    library_install(*this);
    box_install(*this);
    schedule_install(*this);
    queues_install(*this);
}

server::~server() { stop(); }

std::string server::hostport() const { return "127.0.0.1:" + std::to_string(port_); }

std::string server::url() const { return "http://" + hostport() + "/RPC2"; }

bool server::start(int port)
{
    // Calling start on a running server returns false and leaves it running.
    if (transport_)
        return false;
    global_init();

    auto t = std::make_unique<transport>();
    /* The datagram port must carry the HTTP port's number; with a free port
     * asked for, another process may hold that number for UDP, so try again. */
    for (int attempt = 0; attempt < 20 && t->udp_fd < 0; attempt++) {
        // Each retry closes the previous TCP socket so the next bind gets a fresh free port. A
        // fixed port breaks out after one try, and port 0 gets up to 20 tries.
        if (t->tcp_fd >= 0)
            close(t->tcp_fd);
        // A failed TCP bind ends start at once; t's destructor closes whatever is already open.
        t->tcp_fd = bind_loopback(SOCK_STREAM, port);
        if (t->tcp_fd < 0)
            return false;
        // With port 0 the kernel picks, say, 41234 for TCP; the UDP bind then fails if 41234 is
        // already taken for UDP, and the loop tries again.
        t->udp_fd = bind_loopback(SOCK_DGRAM, bound_port(t->tcp_fd));
        if (port)
            break;
    }
    if (t->udp_fd < 0)
        return false;

    // The wake pipe is created here; both loops poll its read end.
    if (listen(t->tcp_fd, 64) < 0 || pipe2(t->wake, O_CLOEXEC) < 0)
        return false;

    xmlrpc_env env;
    xmlrpc_env_init(&env);
    t->registry = xmlrpc_registry_new(&env);
    if (!env.fault_occurred)
        xmlrpc_registry_set_default_method(&env, t->registry, default_method, this);
    bool ok = !env.fault_occurred;
    if (!ok)
        fprintf(stderr, "sim: cannot start the server: %s\n", env.fault_string);
    xmlrpc_env_clean(&env);
    if (!ok)
        return false;

    // port_ keeps the number actually bound, which restart() asks for again.
    port_ = bound_port(t->tcp_fd);
    connections_ = 0;
    // transport_ must be set before the threads start because both loops dereference it; clearing
    // stopping_ keeps a restarted server's delays from being cut short.
    transport_ = std::move(t);
    stopping_ = false;

    http_thread_ = std::thread([this] { accept_loop(); });
    udp_thread_ = std::thread([this] { udp_loop(); });
    return true;
}

void server::stop()
{
    // A server that never started, or already stopped, returns here; the destructor relies on
    // this.
    if (!transport_)
        return;
    {
        std::lock_guard<std::mutex> g(mutex_);
        // stopping_ is set under mutex_ so a waiter cannot test its predicate and then miss the
        // notify.
        stopping_ = true;
    }
    changed_.notify_all(); /* cuts delays short */

    // The byte is never read, so wake[0] stays readable and both loops see it.
    if (write(transport_->wake[1], "x", 1) != 1)
        perror("sim: waking the server loops");
    // The accept loop is joined first so no connection can be added while join_finished(true)
    // shuts and joins them all. The sockets and registry are freed last, once no thread uses them.
    http_thread_.join();
    transport_->join_finished(true);
    udp_thread_.join();
    transport_.reset();
}

void server::accept_loop()
{
    transport &t = *transport_;
    for (;;) {
        pollfd p[2] = {{t.tcp_fd, POLLIN, 0}, {t.wake[0], POLLIN, 0}};
        // EINTR just polls again; any other poll error ends the loop.
        if (poll(p, 2, -1) < 0 && errno != EINTR)
            break;
        if (p[1].revents)
            break;
        if (!(p[0].revents & POLLIN))
            continue;
        // A failed accept only returns to polling.
        int fd = accept4(t.tcp_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Finished connection threads are reaped on every new accept, so the list holds only live
        // ones plus those not yet reaped.
        t.join_finished(false);
        connections_++;

        auto conn = std::make_unique<connection>();
        connection *c = conn.get();
        c->fd = fd;
        std::lock_guard<std::mutex> g(t.conns_mutex);
        // t is captured by reference and c by value; c stays valid because its entry is erased
        // only after this thread is joined.
        c->thread = std::thread([&t, c, fd] {
            sim_http_serve(fd, t.registry);
            c->close_fd();
            c->done = true;
        });
        t.conns.push_back(std::move(conn));
    }
}

void server::udp_loop()
{
    const int fd = transport_->udp_fd;
    for (;;) {
        pollfd p[2] = {{fd, POLLIN, 0}, {transport_->wake[0], POLLIN, 0}};
        if (poll(p, 2, -1) < 0 && errno != EINTR)
            break;
        if (p[1].revents)
            break;
        if (!(p[0].revents & POLLIN))
            continue;
        char buf[512];
        // recv truncates a datagram longer than 512 bytes to its first 512.
        ssize_t n = recv(fd, buf, sizeof(buf), 0);
        if (n <= 0)
            continue;
        std::string datagram(buf, (size_t)n);
        /* A command is its method name with one terminating NUL; anything
         * else is only logged. */
        if (datagram.back() == '\0' && datagram.find('\0') == datagram.size() - 1) {
            // The method is the bytes before the NUL: "Play\0" gives "Play". "Play" without a NUL,
            // or "a\0b\0", goes to the else branch.
            dispatch(call{datagram.substr(0, datagram.size() - 1), {}, true, datagram});
        } else {
            std::lock_guard<std::mutex> g(mutex_);
            // Only logged, with the whole datagram as its method name; no override or handler
            // runs, but wait_calls and other waiters are woken.
            log_.push_back(call{datagram, {}, true, datagram});
            changed_.notify_all();
        }
    }
}

void server::sleep_for(int ms)
{
    // A zero or negative delay returns without taking the lock.
    if (ms <= 0)
        return;
    std::unique_lock<std::mutex> g(mutex_);
    // Waiting on changed_ with the stopping_ predicate lets stop() end the delay early; other
    // notifications only recheck the predicate.
    changed_.wait_for(g, std::chrono::milliseconds(ms), [this] { return stopping_.load(); });
}

bool server::restart(std::vector<clip> own)
{
    // start(port) binds the same number again and returns false if another socket has taken it.
    int port = port_;
    stop();
    // The channel is restarted while nothing is being served, under the world lock.
    lock()->channel.restart(std::move(own));
    return start(port);
}

void server::hang()
{
    std::lock_guard<std::mutex> g(mutex_);
    hung_ = true;
}

void server::hang_after(const std::string &method, bool on)
{
    std::lock_guard<std::mutex> g(mutex_);
    overrides_[method].hang_after = on;
}

void server::resume()
{
    {
        std::lock_guard<std::mutex> g(mutex_);
        hung_ = false;
    }
    changed_.notify_all();
}

reply server::dispatch(call c)
{
    reply r;
    int delay_ms = 0;
    {
        std::unique_lock<std::mutex> g(mutex_);
        // The call is logged and observed before any hang or override, so a test sees even calls
        // that are never answered.
        log_.push_back(c);
        if (observer_)
            observer_(c);
        changed_.notify_all();
        // A datagram returns at once because udp_loop must keep receiving; its fault is discarded.
        // An HTTP call blocks until resume() or stop().
        if (hung_) {
            /* The caller has long given up by the time this ends. */
            if (!c.udp)
                changed_.wait(g, [this] { return !hung_ || stopping_.load(); });
            return reply::fault(XMLRPC_INTERNAL_ERROR, "hung: the request was not served");
        }
        const std::string &method = c.method;
        const std::vector<value> &params = c.params;

        // Precedence: raw body, fault, queued replies, fixed result, handler, then the
        // unknown-method fault. With both queue_reply and reply_with set, queued values are served
        // first and the fixed result follows.
        auto o = overrides_.find(method);
        overrides *ov = o == overrides_.end() ? nullptr : &o->second;
        auto h = handlers_.find(method);
        if (ov && ov->raw) {
            r.raw = ov->raw;
        } else if (ov && ov->has_fault) {
            r = reply::fault(ov->fault_code, ov->fault_text);
        } else if (ov && !ov->queued.empty()) {
            r = reply::ok(ov->queued.front());
            ov->queued.pop_front();
        } else if (ov && ov->has_result) {
            r = reply::ok(ov->result);
        } else if (h != handlers_.end()) {
            // The handler runs with mutex_ held, which is the world lock.
            r = h->second(world_, params);
        } else {
            r = reply::fault(XMLRPC_NO_SUCH_METHOD_ERROR, "Unknown method: " + method);
        }
        // Only successful struct answers are edited, whatever their source. Drops run before sets,
        // so a member both dropped and set ends up set.
        if (ov && !r.is_fault && r.result.kind == kind::strukt) {
            for (const auto &name : ov->drop)
                r.result.members.erase(name);
            for (const auto &m : ov->set)
                r.result.members[m.first] = m.second;
        }
        if (ov)
            delay_ms = ov->delay_ms;
        // The answer was already computed, and the handler may already have changed the world.
        // Disarming and setting hung_ makes later HTTP calls block as after hang().
        if (ov && ov->hang_after && !c.udp) {
            ov->hang_after = false;
            hung_ = true;
            changed_.wait(g, [this] { return !hung_ || stopping_.load(); });
            return reply::fault(XMLRPC_INTERNAL_ERROR, "hung: the request was not answered");
        }
        // The handler's own delay wins only when longer, capped: an override of 100 and a
        // handler's 20000 give 10000.
        if (r.delay_ms > delay_ms)
            delay_ms = r.delay_ms > max_delay_ms ? max_delay_ms : r.delay_ms;
    }
    // Holding and sleeping happen after the lock is released, so other calls and the test keep
    // running meanwhile.
    wait_while_held(c.method);
    sleep_for(delay_ms);
    return r;
}

void server::wait_while_held(const std::string &method)
{
    std::unique_lock<std::mutex> g(mutex_);
    auto o = overrides_.find(method);
    if (o == overrides_.end() || !o->second.hold)
        return;
    // waiting is what held() reports. It is incremented and decremented under the lock, and each
    // change is notified so a test polling held() sees it.
    o->second.waiting++;
    changed_.notify_all();
    // Ends on release(), a clear_overrides that resets hold, or stop(). Map entries stay put, so
    // the entry looked up again after each wake is the same one.
    changed_.wait(g, [&] { return stopping_.load() || !overrides_[method].hold; });
    overrides_[method].waiting--;
    changed_.notify_all();
}

void server::hold(const std::string &method)
{
    std::lock_guard<std::mutex> g(mutex_);
    overrides_[method].hold = true;
}

void server::release(const std::string &method)
{
    {
        std::lock_guard<std::mutex> g(mutex_);
        auto o = overrides_.find(method);
        if (o != overrides_.end())
            o->second.hold = false;
    }
    changed_.notify_all();
}

size_t server::held(const std::string &method) const
{
    std::lock_guard<std::mutex> g(mutex_);
    auto o = overrides_.find(method);
    return o == overrides_.end() ? 0 : o->second.waiting;
}

void server::advance(double frames)
{
    std::lock_guard<std::mutex> g(mutex_);
    channel_advance(world_, frames);
    // Frames become seconds at the world's rate: 50 frames at 25 fps add 2 seconds.
    double seconds = frames / world_.fps;
    world_.seconds += seconds;
    // The schedule and queues advance after the clock, so they see the new now().
    world_.schedule.advance(world_.now());
    world_.queues.advance(seconds, world_.now());
}

void server::observe(std::function<void(const call &)> f)
{
    std::lock_guard<std::mutex> g(mutex_);
    observer_ = std::move(f);
}

void server::handle(const std::string &method, handler h)
{
    std::lock_guard<std::mutex> g(mutex_);
    handlers_[method] = std::move(h);
}

handler server::handler_of(const std::string &method) const
{
    std::lock_guard<std::mutex> g(mutex_);
    auto h = handlers_.find(method);
    // A copy of the handler, or an empty one when none is installed.
    return h == handlers_.end() ? handler() : h->second;
}

bool server::handles(const std::string &method) const
{
    std::lock_guard<std::mutex> g(mutex_);
    return handlers_.count(method) != 0;
}

void server::reply_with(const std::string &method, value v)
{
    std::lock_guard<std::mutex> g(mutex_);
    // Queued values still take precedence over this fixed result until they run out.
    overrides_[method].has_result = true;
    overrides_[method].result = std::move(v);
}

void server::queue_reply(const std::string &method, value v)
{
    std::lock_guard<std::mutex> g(mutex_);
    // Each later call takes one queued value from the front.
    overrides_[method].queued.push_back(std::move(v));
}

void server::drop_member(const std::string &method, const std::string &member)
{
    std::lock_guard<std::mutex> g(mutex_);
    overrides_[method].drop.push_back(member);
}

void server::set_member(const std::string &method, const std::string &member, value v)
{
    std::lock_guard<std::mutex> g(mutex_);
    // Setting the same member again replaces its earlier value.
    overrides_[method].set[member] = std::move(v);
}

void server::fault(const std::string &method, int code, const std::string &text)
{
    std::lock_guard<std::mutex> g(mutex_);
    overrides &o = overrides_[method];
    o.has_fault = true;
    o.fault_code = code;
    o.fault_text = text;
}

void server::raw_reply(const std::string &method, std::shared_ptr<const std::string> body)
{
    std::lock_guard<std::mutex> g(mutex_);
    overrides_[method].raw = std::move(body);
}

void server::delay(const std::string &method, int ms)
{
    std::lock_guard<std::mutex> g(mutex_);
    // Clamped into range: -5 gives 0 and 20000 gives max_delay_ms.
    overrides_[method].delay_ms = ms < 0 ? 0 : ms > max_delay_ms ? max_delay_ms : ms;
}

/* A cleared method lets its held calls go; their count stays with it until
 * they have. */
void server::reset_override(overrides &o)
{
    // Callers still held will decrement waiting when they wake, so zeroing it here would wrap it
    // below zero.
    size_t waiting = o.waiting;
    o = overrides();
    o.waiting = waiting;
}

void server::clear_overrides(const std::string &method)
{
    {
        std::lock_guard<std::mutex> g(mutex_);
        auto o = overrides_.find(method);
        if (o != overrides_.end())
            reset_override(o->second);
    }
    // Wakes held callers, since the reset turned hold off.
    changed_.notify_all();
}

void server::clear_overrides()
{
    {
        std::lock_guard<std::mutex> g(mutex_);
        for (auto &o : overrides_)
            reset_override(o.second);
    }
    changed_.notify_all();
}

std::vector<call> server::calls() const
{
    std::lock_guard<std::mutex> g(mutex_);
    // Returns a copy, which the caller reads without the lock.
    return log_;
}

std::vector<call> server::calls(const std::string &method) const
{
    std::lock_guard<std::mutex> g(mutex_);
    std::vector<call> out;
    for (const auto &c : log_)
        if (c.method == method)
            out.push_back(c);
    return out;
}

void server::clear_calls()
{
    std::lock_guard<std::mutex> g(mutex_);
    log_.clear();
}

bool server::wait_calls(const std::string &method, size_t n, int timeout_ms) const
{
    std::unique_lock<std::mutex> g(mutex_);
    auto seen = [&] {
        size_t k = 0;
        for (const auto &c : log_)
            k += c.method == method;
        return k >= n;
    };
    // Counts every logged call of the method since the last clear_calls, and rechecks on each
    // notify; after the timeout the predicate's last result is returned.
    return changed_.wait_for(g, std::chrono::milliseconds(timeout_ms), seen);
}

} // namespace sim
