#ifndef VELTROX_SIM_SERVER_H
#define VELTROX_SIM_SERVER_H

/* A loopback Veltrox server for tests: XML-RPC over HTTP on 127.0.0.1 (every
 * namespace on one port) and the transport datagrams on UDP at the same port
 * number. Every call is logged with its typed parameters; replies come from
 * a handler table keyed by method name and can be overridden per method.
 *
 *     sim::server srv;
 *     ASSERT_TRUE(srv.start());
 *     srv.fault("VeltroxIO.Play", 1, "boom");
 *     ... veltrox_play(srv.url().data()) ...
 *     auto calls = srv.calls("VeltroxIO.Play");
 *     srv.lock()->channel.status ...
 */

#include "tests/sim/sim_value.h"
#include "tests/sim/sim_world.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

/* One request as it reached the simulator. */
struct call {
    std::string method;
    std::vector<value> params;
    bool udp = false;      /* a transport datagram rather than an XML-RPC call */
    std::string datagram;  /* the datagram's bytes as received, NUL included */
};

/* What a handler answers: a value, or a fault. */
struct reply {
    value result;
    /* When set, the HTTP body sent as it stands instead of the result. */
    std::shared_ptr<const std::string> raw;
    bool is_fault = false;
    int fault_code = 0;
    std::string fault_text;
    /* Sent this much later, as a busy server would (capped at max_delay_ms). */
    int delay_ms = 0;

    static reply ok(value v);
    static reply fault(int code, const std::string &text);
    /* {"result": code}: the status-only answer. */
    static reply status(int code);
    /* The fault for parameters of the wrong number or types. */
    static reply bad_params(const std::string &method);
};

/* Runs under the world lock. */
using handler = std::function<reply(world &w, const std::vector<value> &params)>;

/* Longest delay an override may impose; stop() cuts any delay short. */
constexpr int max_delay_ms = 10000;

class server {
public:
    /* Serves the default world: every family's handlers installed. */
    server();
    ~server(); /* stops */
    server(const server &) = delete;
    server &operator=(const server &) = delete;

    /* Binds 127.0.0.1:port (0: any free port) for HTTP and the same number
     * for UDP, and starts serving. */
    bool start(int port = 0);
    void stop();

    int port() const { return port_; }
    /* HTTP connections accepted since start: connections stay open for
     * further requests, as an HTTP/1.1 server keeps them. */
    size_t connections() const { return connections_; }
    std::string hostport() const; /* "127.0.0.1:PORT" */
    std::string url() const;      /* "http://127.0.0.1:PORT/RPC2" */

    /* The world under its lock, held while the returned object lives. */
    class locked_world {
    public:
        locked_world(std::mutex &m, world &w) : lock_(m), w_(&w) {}
        world *operator->() { return w_; }
        world &operator*() { return *w_; }

    private:
        std::unique_lock<std::mutex> lock_;
        world *w_;
    };
    locked_world lock() { return locked_world(mutex_, world_); }

    /* Moves every clock of the world on by `frames` (the wall clock at the
     * world's `fps`). */
    void advance(double frames);

    /* Handler table. A method without a handler answers fault -501. */
    void handle(const std::string &method, handler h);
    bool handles(const std::string &method) const;
    /* The handler installed for `method` (empty when none), for a test's
     * own handler to carry a call out as the simulator does. */
    handler handler_of(const std::string &method) const;

    /* Per-method overrides, applied to the handler's answer. */
    void reply_with(const std::string &method, value v);   /* every call */
    void queue_reply(const std::string &method, value v);  /* the next call only, in order */
    void drop_member(const std::string &method, const std::string &member);
    void set_member(const std::string &method, const std::string &member, value v);
    void fault(const std::string &method, int code, const std::string &text);
    /* Every call of `method` is answered with `body` as the HTTP body, as it
     * stands (a hostile or broken server, e.g. sim::deep_reply). */
    void raw_reply(const std::string &method, std::shared_ptr<const std::string> body);
    void delay(const std::string &method, int ms); /* capped at max_delay_ms */
    /* Answers of `method` wait, once logged, until release() (or stop()):
     * a test sees what a client does while those answers are outstanding. */
    void hold(const std::string &method);
    void release(const std::string &method);
    size_t held(const std::string &method) const; /* calls waiting now */
    void clear_overrides(const std::string &method);
    void clear_overrides();

    /* A hung server: connections are still taken and requests read, but
     * nothing is answered or carried out (commands are only logged) until
     * resume(). A request left waiting is then dropped unanswered. */
    void hang();
    void resume();
    bool hung() const { return hung_; }
    /* The next call of `method` is carried out, then the server hangs as
     * hang() does, that call's answer included: a command done whose answer
     * is lost. on false disarms it. */
    void hang_after(const std::string &method, bool on = true);

    /* A server restarted: every connection is dropped and the port closed,
     * then served again by a channel that plays `own` (channel::restart).
     * False when the port could not be taken again. */
    bool restart(std::vector<clip> own);

    /* The call log. */
    std::vector<call> calls() const;
    std::vector<call> calls(const std::string &method) const;
    void clear_calls();
    /* Waits until `method` has been seen `n` times; false after timeout_ms. */
    bool wait_calls(const std::string &method, size_t n, int timeout_ms) const;

    /* Also hands every call to `f` as it is logged, in arrival order, under
     * the server's lock (veltrox-sim's --log). */
    void observe(std::function<void(const call &)> f);

    /* Logs one call and answers it: overrides first, then the handler.
     * Both transports end here; a test may call it directly. */
    reply dispatch(call c);

private:
    struct overrides {
        bool has_result = false;
        value result;
        std::deque<value> queued;
        std::vector<std::string> drop;
        std::map<std::string, value> set;
        std::shared_ptr<const std::string> raw;
        bool has_fault = false;
        int fault_code = 0;
        std::string fault_text;
        int delay_ms = 0;
        bool hang_after = false;
        bool hold = false;
        size_t waiting = 0;
    };
    struct transport; /* the HTTP server with its connections, the datagram socket */

    static void reset_override(overrides &o);
    void wait_while_held(const std::string &method);
    void sleep_for(int ms);
    void accept_loop();
    void udp_loop();

    mutable std::mutex mutex_; /* world, handlers, overrides, call log */
    mutable std::condition_variable changed_;
    world world_;
    std::map<std::string, handler> handlers_;
    std::map<std::string, overrides> overrides_;
    std::vector<call> log_;
    std::function<void(const call &)> observer_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> hung_{false};
    std::atomic<size_t> connections_{0};

    int port_ = 0;
    std::unique_ptr<transport> transport_;
    std::thread http_thread_;
    std::thread udp_thread_;
};

} // namespace sim

#endif
