/*
 * Client calls for the file-transfer and transcoder queue services over XML-RPC. Each public call
 * sends one method through queue_call or veltrox_method_status, and a decode function turns the
 * reply into the caller's records. The list replies share queue_list_decode, which clears each
 * record and hands it to a per-type element decoder. Strings taken out of the reply are owned by
 * heap_text once a decompose succeeds, so they are freed however the function ends.
 */
#include "client/veltrox_private.h"

#include <stdlib.h>

#include <memory>

namespace {

/* Strings taken out of a reply belong to us only after a decompose that
 * succeeded; from then on this frees them on every path. */
using heap_text = std::unique_ptr<char, decltype(&free)>;

// The returned owner is a temporary, so in own(x).get() the string is freed at the end of the full
// expression, after strlcpy_utf8 has copied it.
heap_text own(char *s) { return heap_text(s, free); }

/* Fills one cleared record from one list element; a failure leaves a fault. */
using element_decoder = void (*)(xmlrpc_env *envP, xmlrpc_value *element, void *record);

// The trailing "*" in the format lets the element carry members not named here. Each string is
// copied into its fixed buffer with the buffer's sizeof as the bound.
void target_decode(xmlrpc_env *envP, xmlrpc_value *element, void *record)
{
    veltrox_filetransfer_target_t *t = (veltrox_filetransfer_target_t *)record;
    char *id = NULL, *type = NULL, *title = NULL, *host = NULL, *port = NULL, *path = NULL,
         *login = NULL, *passw = NULL;

    // No string is owned or freed before this call succeeds, which is why every pointer starts as
    // NULL and the copies come only after the fault check.
    xmlrpc_decompose_value(envP, element, "{s:s,s:s,s:s,s:s,s:s,s:s,s:s,s:s,*}", "id", &id,
                           "type", &type, "title", &title, "host", &host, "port", &port, "path",
                           &path, "login", &login, "passw", &passw);
    if (envP->fault_occurred)
        return;
    strlcpy_utf8(t->id, own(id).get(), sizeof(t->id));
    strlcpy_utf8(t->type, own(type).get(), sizeof(t->type));
    strlcpy_utf8(t->title, own(title).get(), sizeof(t->title));
    strlcpy_utf8(t->host, own(host).get(), sizeof(t->host));
    strlcpy_utf8(t->port, own(port).get(), sizeof(t->port));
    strlcpy_utf8(t->path, own(path).get(), sizeof(t->path));
    strlcpy_utf8(t->login, own(login).get(), sizeof(t->login));
    strlcpy_utf8(t->passw, own(passw).get(), sizeof(t->passw));
}

// Relies on the caller having cleared the record, since the integer members are written straight
// into it by the decompose.
void transfer_request_decode(xmlrpc_env *envP, xmlrpc_value *element, void *record)
{
    veltrox_filetransfer_request_t *r = (veltrox_filetransfer_request_t *)record;
    char *target = NULL, *local = NULL, *remote = NULL, *error = NULL;
    xmlrpc_int64 updated = 0, created = 0;

    // The "I" members come in as xmlrpc_int64 locals and are stored only after the decompose
    // succeeds. The "i" members go directly into the record.
    xmlrpc_decompose_value(envP, element, "{s:i,s:s,s:i,s:i,s:s,s:s,s:i,s:i,s:s,s:I,s:I,*}",
                           "id", &r->id, "target", &target, "f_delete", &r->f_delete, "f_import",
                           &r->f_import, "object_local", &local, "object_remote", &remote,
                           "progress", &r->progress, "state", &r->state, "error", &error,
                           "updated", &updated, "created", &created);
    if (envP->fault_occurred)
        return;
    r->updated = updated;
    r->created = created;
    strlcpy_utf8(r->target, own(target).get(), sizeof(r->target));
    strlcpy_utf8(r->object_local, own(local).get(), sizeof(r->object_local));
    strlcpy_utf8(r->object_remote, own(remote).get(), sizeof(r->object_remote));
    strlcpy_utf8(r->error, own(error).get(), sizeof(r->error));
}

/* Two steps; the texts of the first are ours once it worked, and are freed
 * whether or not the second works. */
void transcoder_request_decode(xmlrpc_env *envP, xmlrpc_value *element, void *record)
{
    // The first decompose takes fifteen members and the second takes six. Both read from the same
    // element.
    veltrox_filetranscoder_request_t *r = (veltrox_filetranscoder_request_t *)record;
    char *src_object = NULL, *src_local = NULL, *dst_object = NULL, *dst_local = NULL;
    char *in = NULL, *dur = NULL, *factory = NULL, *profile = NULL, *error = NULL;
    xmlrpc_int64 updated = 0, created = 0;

    xmlrpc_decompose_value(
        envP, element, "{s:i,s:I,s:I,s:i,s:s,s:s,s:s,s:s,s:s,s:s,s:s,s:s,s:i,s:i,s:s,*}", "id",
        &r->id, "updated", &updated, "created", &created, "f_delete", &r->f_delete, "src_object",
        &src_object, "src_local", &src_local, "dst_object", &dst_object, "dst_local", &dst_local,
        "in", &in, "dur", &dur, "factory", &factory, "profile", &profile, "progress",
        &r->progress, "state", &r->state, "error", &error);
    if (envP->fault_occurred)
        return;
    r->updated = updated;
    r->created = created;
    // From here on, if the second decompose faults, returning destroys this array and frees all
    // nine strings from the first step.
    heap_text first[] = {own(src_object), own(src_local), own(dst_object), own(dst_local),
                         own(in),         own(dur),       own(factory),    own(profile),
                         own(error)};

    char *audio_map = NULL, *timecode = NULL, *osd = NULL, *transfer_target = NULL;
    // Only four of these members are strings. audio_conf and transfer_f_delete go directly into
    // the record.
    xmlrpc_decompose_value(envP, element, "{s:s,s:i,s:s,s:s,s:s,s:i,*}", "audio_map",
                           &audio_map, "audio_conf", &r->audio_conf, "timecode", &timecode,
                           "osd", &osd, "transfer_target", &transfer_target,
                           "transfer_f_delete", &r->transfer_f_delete);
    if (envP->fault_occurred)
        return;
    heap_text second[] = {own(audio_map), own(timecode), own(osd), own(transfer_target)};

    strlcpy_utf8(r->src.object, first[0].get(), sizeof(r->src.object));
    strlcpy_utf8(r->src.local, first[1].get(), sizeof(r->src.local));
    strlcpy_utf8(r->dst.object, first[2].get(), sizeof(r->dst.object));
    strlcpy_utf8(r->dst.local, first[3].get(), sizeof(r->dst.local));
    strlcpy_utf8(r->in, first[4].get(), sizeof(r->in));
    strlcpy_utf8(r->dur, first[5].get(), sizeof(r->dur));
    strlcpy_utf8(r->factory, first[6].get(), sizeof(r->factory));
    strlcpy_utf8(r->profile, first[7].get(), sizeof(r->profile));
    strlcpy_utf8(r->error, first[8].get(), sizeof(r->error));
    strlcpy_utf8(r->audio_map, second[0].get(), sizeof(r->audio_map));
    strlcpy_utf8(r->timecode, second[1].get(), sizeof(r->timecode));
    strlcpy_utf8(r->osd, second[2].get(), sizeof(r->osd));
    strlcpy_utf8(r->transfer_target, second[3].get(), sizeof(r->transfer_target));
}

/* The shape of the three list replies: "result", then up to `limit` elements
 * of "list", each into the next record of the caller's array, cleared first.
 * An element that fails ends the walk with the server's result, at most
 * the number of records written. */
int queue_list_decode(const char *func, const char *method, xmlrpc_env *envP,
                      xmlrpc_value *reply, int limit, void *records, size_t record_size,
                      element_decoder decode)
{
    // The guards release the list and each element when they leave scope. veltrox_reply_list
    // checks "result" and sets cnt to the length of "list".
    xmlrpc_value_guard list;
    int cnt = 0;
    int result = veltrox_reply_list(func, method, envP, reply, &list, &cnt);
    // A negative server result is passed on unchanged, and no record is touched.
    if (result < 0)
        return result;

    int taken = 0;
    // Walks min(limit, cnt) elements. A limit of 0 or less writes nothing and returns 0. For
    // example, with limit 10 and a list of 3, three records are written and 3 is returned.
    while (taken < limit && taken < cnt) {
        xmlrpc_value_guard element;
        xmlrpc_array_read_item(envP, list.get(), taken, element.out());
        if (envP->fault_occurred) {
            // No element was produced on this fault, so the guard is emptied and releases nothing.
            element.value = NULL;
            VELTROX_LOG_READ_ITEM_FAILED(func, envP);
            return -14;
        }
        // Indexes the caller's array by byte size, because the record type is known only to
        // decode.
        void *record = (char *)records + (size_t)taken * record_size;
        // Clearing first means a record that fails partway holds nothing from an earlier reply.
        memset(record, 0, record_size);
        decode(envP, element.get(), record);
        if (envP->fault_occurred) {
            VELTROX_LOG_ITEM_DECODE_FAILED(func, envP);
            /* Never more than the records written (the failed one cleared
             * first), whatever the server claims. */
            return result < taken + 1 ? result : taken + 1;
        }
        taken++;
    }
    return taken;
}

/* One call whose reply goes to `decode`; a failed call gives -14 with its
 * line. */
template <class Decode, class... Args>
int queue_call(const char *func, char *url, const char *method, const char *format,
               Decode decode, Args... args)
{
    xmlrpc_env_guard env;
    // The arguments are passed as C varargs, so their number and types must match `format`
    // exactly. The reply guard frees the reply after decode has used it.
    xmlrpc_value_guard reply(xmlrpc_client_callX(&env, url, method, format, args...));
    if (env.failed()) {
        VELTROX_LOG_CALL_FAILED(func, url, method, &env.env);
        return -14;
    }
    // Decode sees the same env, and its result is the call's result. A fault it leaves in env is
    // not reported any other way.
    return decode(&env.env, reply.get());
}

} // namespace

// Each of these three wrappers names the calling function and method so that log lines point to
// the public entry point.
int veltrox_filetransfer_targets_decode(xmlrpc_env *envP, xmlrpc_value *reply, int limit,
                                        veltrox_filetransfer_target_t *trg)
{
    return queue_list_decode("veltrox_filetransfer_targets_list",
                             "VeltroxFileTransfer.TargetsList", envP, reply, limit, trg,
                             sizeof(*trg), target_decode);
}

int veltrox_filetransfer_requests_decode(xmlrpc_env *envP, xmlrpc_value *reply, int limit,
                                         veltrox_filetransfer_request_t *req)
{
    return queue_list_decode("veltrox_filetransfer_requests_list",
                             "VeltroxFileTransfer.RequestsList", envP, reply, limit, req,
                             sizeof(*req), transfer_request_decode);
}

int veltrox_filetranscoder_requests_decode(xmlrpc_env *envP, xmlrpc_value *reply, int limit,
                                           veltrox_filetranscoder_request_t *req)
{
    return queue_list_decode("veltrox_filetranscoder_requests_list",
                             "VeltroxFileTranscoder.RequestsList", envP, reply, limit, req,
                             sizeof(*req), transcoder_request_decode);
}

int veltrox_filetransfer_request_get_decode(xmlrpc_env *envP, xmlrpc_value *reply,
                                            veltrox_filetransfer_request_t *req)
{
    static const char func[] = "veltrox_filetransfer_request_get";

    // Cleared before anything else, so every early return leaves an empty record.
    memset(req, 0, sizeof(*req));
    int result = 0;
    // Reads only "result". The "*" lets "item" and any other members pass here.
    xmlrpc_decompose_value(envP, reply, "{s:i,*}", "result", &result);
    if (envP->fault_occurred) {
        VELTROX_LOG_DECODE_FAILED(func, envP);
        return -14;
    }
    if (result < 0) {
        VELTROX_LOG_RETURN(func, "VeltroxFileTransfer.RequestGet", result);
        return result;
    }

    xmlrpc_value_guard item;
    // "S" takes the struct as a value held by the item guard, which releases it on return.
    xmlrpc_decompose_value(envP, reply, "{s:S,*}", "item", item.out());
    if (envP->fault_occurred) {
        item.value = NULL;
        fprintf(stderr, "%s: decompose value failed: %s (%d) [%s:%d]\n", func, envP->fault_string,
                envP->fault_code, __FILE__, __LINE__);
        return -14;
    }
    // An item that fails to decode is logged, but the non-negative result is still returned. The
    // fields written before the failure stay in req.
    transfer_request_decode(envP, item.get(), req);
    if (envP->fault_occurred)
        VELTROX_LOG_ITEM_DECODE_FAILED(func, envP);
    return result;
}

/* Appends one name of a remote listing; anything but a string faults. */
static int veltrox_filetransfer_list_iter(xmlrpc_env *envP, xmlrpc_value *xitem, void *cookie,
                                          int i, int cnt)
{
    const char *name = NULL;

    // A non-string item leaves a fault in env. The iterator returns 0 either way, and the caller
    // sees the fault through envP.
    xmlrpc_read_string(envP, xitem, &name);
    if (envP->fault_occurred) {
        VELTROX_LOG_READ_ITEM_FAILED("veltrox_filetransfer_list_iter", envP);
        return 0;
    }
    // The cookie is the list tail opened by veltrox_filetransfer_list_decode, so names are
    // appended in reply order.
    veltrox_list_append(envP, (veltrox_list_tail *)cookie, (char *)name);
    return 0;
}

int veltrox_filetransfer_list_decode(xmlrpc_env *envP, xmlrpc_value *reply, char ***plist)
{
    static const char func[] = "veltrox_filetransfer_list";

    veltrox_list_tail tail;
    // A failure to open the list is reported as -12 before the reply is looked at.
    if (veltrox_list_open(plist, &tail))
        return -12;

    /* Taken to check the reply's shape; its value is not looked at. */
    int result = 0;
    xmlrpc_decompose_value(envP, reply, "{s:i,*}", "result", &result);
    if (envP->fault_occurred) {
        VELTROX_LOG_STATUS_DECODE_FAILED(func, "VeltroxFileTransfer.ListRemote", envP);
        return -14;
    }
    // Each element of "list" goes to veltrox_filetransfer_list_iter with the tail as its cookie.
    int appended = parse_custom_list(func, envP, reply, "list", veltrox_filetransfer_list_iter,
                                     &tail);
    // A fault from any item turns the whole result into -14, even when some names were appended
    // already.
    return envP->fault_occurred ? -14 : appended;
}

int veltrox_filetransfer_targets_list(char *url, int offset, int limit,
                                      veltrox_filetransfer_target_t *trg)
{
    // The lambda captures limit and trg by reference, and both are still alive during the call.
    // offset and limit are the two "i" parameters.
    return queue_call(__func__, url, "VeltroxFileTransfer.TargetsList", "(ii)",
                      [&](xmlrpc_env *envP, xmlrpc_value *reply) {
                          return veltrox_filetransfer_targets_decode(envP, reply, limit, trg);
                      },
                      offset, limit);
}

int veltrox_filetransfer_requests_list(char *url, int type, int offset, int limit,
                                       veltrox_filetransfer_request_t *req)
{
    // type, offset and limit fill "(iii)" in that order.
    return queue_call(__func__, url, "VeltroxFileTransfer.RequestsList", "(iii)",
                      [&](xmlrpc_env *envP, xmlrpc_value *reply) {
                          return veltrox_filetransfer_requests_decode(envP, reply, limit, req);
                      },
                      type, offset, limit);
}

int veltrox_filetransfer_request_get(char *url, int id, veltrox_filetransfer_request_t *req)
{
    // Clearing here too means a call that fails before decode still leaves req empty.
    memset(req, 0, sizeof(*req));
    return queue_call(__func__, url, "VeltroxFileTransfer.RequestGet", "(i)",
                      [&](xmlrpc_env *envP, xmlrpc_value *reply) {
                          return veltrox_filetransfer_request_get_decode(envP, reply, req);
                      },
                      id);
}

int veltrox_filetransfer_request_add(char *url, veltrox_filetransfer_request_t *req)
{
    // The order of the arguments must follow "(siiss)": target, then f_import before f_delete,
    // then the two object paths.
    return veltrox_method_status(__func__, url, "VeltroxFileTransfer.RequestAdd", "(siiss)",
                                 req->target, req->f_import, req->f_delete, req->object_local,
                                 req->object_remote);
}

int veltrox_filetransfer_request_del(char *url, int id)
{
    return veltrox_method_status(__func__, url, "VeltroxFileTransfer.RequestDel", "(i)", id);
}

int veltrox_filetransfer_request_cancel(char *url, int id)
{
    return veltrox_method_status(__func__, url, "VeltroxFileTransfer.RequestCancel", "(i)", id);
}

int veltrox_filetransfer_request_restart(char *url, int id)
{
    return veltrox_method_status(__func__, url, "VeltroxFileTransfer.RequestRestart", "(i)", id);
}

int veltrox_filetransfer_probe(char *url, char *target, char *object)
{
    return veltrox_method_status(__func__, url, "VeltroxFileTransfer.ProbeRemote", "(ss)",
                                 target, object);
}

// veltrox_filetransfer_list_decode opens the list again on the same *plist after the call.
int veltrox_filetransfer_list(char *url, char *target, char *object, char ***plist)
{
    /* Started before the call, so the caller holds a list whatever happens. */
    veltrox_list_tail tail;
    if (veltrox_list_open(plist, &tail))
        return -12;
    // A failed call returns -14 without touching the list opened above.
    return queue_call(__func__, url, "VeltroxFileTransfer.ListRemote", "(ss)",
                      [&](xmlrpc_env *envP, xmlrpc_value *reply) {
                          return veltrox_filetransfer_list_decode(envP, reply, plist);
                      },
                      target, object);
}

int veltrox_filetranscoder_requests_list(char *url, int type, int offset, int limit,
                                         veltrox_filetranscoder_request_t *req)
{
    return queue_call(__func__, url, "VeltroxFileTranscoder.RequestsList", "(iii)",
                      [&](xmlrpc_env *envP, xmlrpc_value *reply) {
                          return veltrox_filetranscoder_requests_decode(envP, reply, limit, req);
                      },
                      type, offset, limit);
}

int veltrox_filetranscoder_request_add(char *url, veltrox_filetranscoder_request_t *req)
{
    // Thirteen arguments for "(ssssssisisssi)". The "i" positions are f_delete, audio_conf and
    // transfer_f_delete. Reordering a field means changing the format with it.
    return veltrox_method_status(__func__, url, "VeltroxFileTranscoder.RequestAdd",
                                 "(ssssssisisssi)", req->src.object, req->in, req->dur,
                                 req->dst.object, req->factory, req->profile, req->f_delete,
                                 req->audio_map, req->audio_conf, req->timecode, req->osd,
                                 req->transfer_target, req->transfer_f_delete);
}

int veltrox_filetranscoder_request_del(char *url, int id)
{
    return veltrox_method_status(__func__, url, "VeltroxFileTranscoder.RequestDel", "(i)", id);
}

int veltrox_filetranscoder_request_cancel(char *url, int id)
{
    return veltrox_method_status(__func__, url, "VeltroxFileTranscoder.RequestCancel", "(i)", id);
}

int veltrox_filetranscoder_request_restart(char *url, int id)
{
    return veltrox_method_status(__func__, url, "VeltroxFileTranscoder.RequestRestart", "(i)",
                                 id);
}
