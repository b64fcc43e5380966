/*
 * Simulates the server's graphics-template methods over the template store, the font list and the
 * render counter kept in world::templates. Each handler first checks the wire types of its
 * parameters and answers bad params on a mismatch, before it touches any state. It then answers
 * either a bare status or a struct with a result and a list. list_reply and names_reply build the
 * list replies. one_name and two_names wrap handlers whose only work is a status-returning change
 * to the store. PlaylistInsertTemplate turns its parameters into a clip on the channel, and
 * LibTemplateBuild only numbers a file name.
 */
#include "tests/sim/sim_templates.h"
#include "tests/sim/sim_server.h"

namespace sim {

namespace {

using params = std::vector<value>;

/* {"result": r, "list": [[item], ...]} */
reply list_reply(int result, const std::vector<value> &items)
{
    // Each item is wrapped in an array of its own. Two names "a" and "b" give list [["a"],["b"]],
    // with the result code sent as an i4 beside it.
    std::vector<value> list;
    for (const value &v : items)
        list.push_back(arr({v}));
    return reply::ok(st({{"result", i4(result)}, {"list", arr(std::move(list))}}));
}

reply names_reply(int result, const std::vector<std::string> &names)
{
    std::vector<value> items;
    for (const std::string &n : names)
        items.push_back(str(n));
    return list_reply(result, items);
}

/* The asset array and the variable struct must carry strings only. */
bool strings_only(const value &assets, const value &vars)
{
    // The loops read whichever container the value carries. The handlers call this only after
    // params_match has made p[4] an array and p[5] a struct, so an empty array or struct passes.
    for (const value &a : assets.items)
        if (a.kind != kind::string)
            return false;
    for (const auto &m : vars.members)
        if (m.second.kind != kind::string)
            return false;
    return true;
}

/* A handler of one name that answers a status. */
template <class F>
void one_name(server &srv, const std::string &method, F body)
{
    // method is captured by value so the bad-params reply can name it. The body gets the store and
    // the single string, and returns the status code (0, -2 or -17) that reply::status sends.
    srv.handle(method, [method, body](world &w, const params &p) {
        if (!params_match(p, "s"))
            return reply::bad_params(method);
        return reply::status(body(w.templates.store, p[0].s));
    });
}

/* A handler of two names that answers a status. */
template <class F>
void two_names(server &srv, const std::string &method, F body)
{
    // Same shape as one_name, but for a source and a destination name passed in that order.
    srv.handle(method, [method, body](world &w, const params &p) {
        if (!params_match(p, "ss"))
            return reply::bad_params(method);
        return reply::status(body(w.templates.store, p[0].s, p[1].s));
    });
}

using store_t = std::map<std::string, tmpl>;

} // namespace

void templates_install(server &srv)
{
    srv.handle("VeltroxLib.LibListTemplates", [](world &w, const params &p) {
        if (!p.empty())
            return reply::bad_params("VeltroxLib.LibListTemplates");
        std::vector<std::string> names;
        // std::map iterates in key order, so the names go out sorted whatever order they were
        // added in.
        for (const auto &t : w.templates.store)
            names.push_back(t.first);
        return names_reply(0, names);
    });
    srv.handle("VeltroxLib.LibListTemplateVars", [](world &w, const params &p) {
        if (!params_match(p, "s"))
            return reply::bad_params("VeltroxLib.LibListTemplateVars");
        auto t = w.templates.store.find(p[0].s);
        // An unknown name still answers a list reply, with result -2 and an empty list rather than
        // a fault.
        if (t == w.templates.store.end())
            return names_reply(-2, {});
        return names_reply(0, t->second.vars);
    });

    srv.handle("VeltroxLib.LibTemplateGet", [](world &w, const params &p) {
        if (!params_match(p, "s"))
            return reply::bad_params("VeltroxLib.LibTemplateGet");
        auto t = w.templates.store.find(p[0].s);
        if (t == w.templates.store.end())
            return list_reply(-2, {});
        std::vector<value> layers;
        for (size_t k = 0; k < t->second.layers.size(); k++) {
            const std::string &text = t->second.layers[k];
            // plain_layers holds positions. Layer k goes out as a plain string when k is in the
            // set, and as base64 bytes otherwise, each in its own one-element array.
            layers.push_back(t->second.plain_layers.count(k) ? str(text) : b64(text));
        }
        return list_reply(0, layers);
    });
    srv.handle("VeltroxLib.LibTemplateSet", [](world &w, const params &p) {
        if (!params_match(p, "sA"))
            return reply::bad_params("VeltroxLib.LibTemplateSet");
        std::vector<std::string> layers;
        // Every layer is checked before the name is looked up. A layer that is not exactly
        // [base64] therefore gives bad params even for an unknown template.
        for (const value &layer : p[1].items) {
            if (layer.kind != kind::array || layer.items.size() != 1 ||
                layer.items[0].kind != kind::base64)
                return reply::bad_params("VeltroxLib.LibTemplateSet");
            layers.push_back(layer.items[0].s);
        }
        auto t = w.templates.store.find(p[0].s);
        if (t == w.templates.store.end())
            return reply::status(-2);
        // Only the layers are replaced; vars and plain_layers stay as they were. An empty array
        // leaves the template with no layers.
        t->second.layers = std::move(layers);
        return reply::status(0);
    });

    one_name(srv, "VeltroxLib.LibTemplateAdd", [](store_t &store, const std::string &name) {
        // emplace never overwrites. A taken name keeps its contents and the call answers -17.
        return store.emplace(name, tmpl{}).second ? 0 : -17;
    });
    one_name(srv, "VeltroxLib.LibTemplateDel", [](store_t &store, const std::string &name) {
        // erase returns how many entries went: 1 gives 0, and 0 gives -2.
        return store.erase(name) ? 0 : -2;
    });
    two_names(srv, "VeltroxLib.LibTemplateRename",
              [](store_t &store, const std::string &src, const std::string &dst) {
                  auto t = store.find(src);
                  if (t == store.end())
                      return -2;
                  // When src equals dst, src is found and dst counts as taken, so the call answers
                  // -17 and nothing moves.
                  if (store.count(dst))
                      return -17;
                  // The template is moved out before erase, because erase invalidates t. It is
                  // then stored under dst.
                  tmpl moved = std::move(t->second);
                  store.erase(t);
                  store[dst] = std::move(moved);
                  return 0;
              });
    two_names(srv, "VeltroxLib.LibTemplateClone",
              [](store_t &store, const std::string &src, const std::string &dst) {
                  auto t = store.find(src);
                  if (t == store.end())
                      return -2;
                  // The clone is a full copy, independent of src. Cloning onto an existing name,
                  // src itself included, answers -17.
                  return store.emplace(dst, t->second).second ? 0 : -17;
              });
    two_names(srv, "VeltroxLib.LibTemplateReplace",
              [](store_t &store, const std::string &src, const std::string &dst) {
                  if (!store.count(src) || !store.count(dst))
                      return -2;
                  // dst is copied over src and dst stays unchanged. With src equal to dst this
                  // copies a template onto itself and answers 0.
                  store[src] = store[dst];
                  return 0;
              });

    // Both method names get the same handler. The name is kept as a std::string so each bad-params
    // reply names the one that was called. Fonts go out as family/style structs, not wrapped in
    // one-element arrays as list_reply does.
    for (const char *method : {"VeltroxLib.LibTemplateFonts", "VeltroxLib.LibTemplateFonts2"}) {
        std::string name = method;
        srv.handle(name, [name](world &w, const params &p) {
            if (!p.empty())
                return reply::bad_params(name);
            std::vector<value> list;
            for (const auto &f : w.templates.fonts)
                list.push_back(st({{"family", str(f.first)}, {"style", str(f.second)}}));
            return reply::ok(st({{"result", i4(0)}, {"list", arr(std::move(list))}}));
        });
    }

    srv.handle("VeltroxIO.PlaylistInsertTemplate", [](world &w, const params &p) {
        // The letters stand for index, template name, in, out, the asset array, the variable
        // struct and the cookie.
        if (!params_match(p, "isiiASs") ||
            !strings_only(p[4], p[5]))
            return reply::bad_params("VeltroxIO.PlaylistInsertTemplate");
        int in = (int)p[2].i, out = (int)p[3].i;
        if (out < in)
            return reply::status(-22);
        clip c;
        c.name = p[1].s;
        c.in = in;
        // Both in and out are included. In 10 and out 14 give dur 5 and length 15, the frame count
        // up to and including out.
        c.dur = out - in + 1;
        c.length = out + 1;
        c.cookie = p[6].s;
        for (const value &a : p[4].items)
            c.assets.push_back(a.s);
        for (const auto &m : p[5].members)
            c.vars[m.first] = m.second.s;
        // Any negative index appends, not only -1. For other indexes, channel.insert decides the
        // status.
        int at = p[0].i < 0 ? w.channel.count() : (int)p[0].i; /* -1: at the end */
        return reply::status(w.channel.insert(at, std::move(c)));
    });

    srv.handle("VeltroxLib.LibTemplateBuild", [](world &w, const params &p) {
        if (!params_match(p, "ssiiAS") ||
            !strings_only(p[4], p[5]))
            return reply::bad_params("VeltroxLib.LibTemplateBuild");
        // The range is checked before the counter moves, so a rejected build takes no number.
        if (p[3].i < p[2].i)
            return reply::status(-22);
        // Pre-increment makes the first build render-1.mxf and the next render-2.mxf. The counter
        // lives in the world, so it runs across all calls to one server.
        std::string file = "render-" + std::to_string(++w.templates.renders) + ".mxf";
        return reply::ok(st({{"result", i4(0)}, {"value", str(file)}}));
    });
}

} // namespace sim
